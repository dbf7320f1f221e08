// Turns a colour reference into pixels of a bitmap's own format, as a background or fill colour.
#pragma once

#include <cstdint>

#include "runtime/status.h"

namespace zokap {

// Writes `count` pixels. At 1, 2 and 4 bits it fills the last byte to its end; other depths keep the bits behind the
// last pixel. A depth that no bitmap has writes nothing. Always answers STATUS_OK.
Status cmatchFillRow(const BitmapRecord* bitmap, uint32_t reference, uint8_t* pixels, uint32_t count);

}  // namespace zokap

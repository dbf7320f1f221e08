// Turns a bitmap of any depth into a grey one.
#pragma once

#include <cstdint>

#include "runtime/status.h"

namespace zokap {

// Replaces the bitmap by a grey one of 8, 12 or 16 bits in plain memory and reports progress. Any failure leaves it as
// it was. ERR_BAD_ARGUMENT also stands for an empty bit range and for a grey table that does not cover the range.
Status grayChangeDepth(BitmapRecord* bitmap, int32_t bits);

}  // namespace zokap

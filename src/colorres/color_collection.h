// Finds the distinct colours of a bitmap, within its region when the host's hooks describe one.
#pragma once

#include <cstdint>

#include "runtime/pixel_types.h"
#include "runtime/status.h"

namespace zokap {

// Counts the colours, reporting progress. With a palette it also stores them, in the order met, and `count` comes in
// as the room there; a bitmap with more colours than that ends the walk and is answered with the room plus 1.
Status opalCollectColors(BitmapRecord* bitmap, uint32_t* count, RGBQUAD* palette);

}  // namespace zokap

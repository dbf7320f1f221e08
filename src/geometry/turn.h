// Turns a bitmap by right angles, without resampling. Progress runs from `progressStart` to `progressEnd`, and the
// host's hook is told of the finished turn.
#pragma once

#include <cstdint>

#include "runtime/status.h"

namespace zokap {

// Replaces the bitmap by one whose displayed image is turned by a quarter. It lies in plain memory, unless the source
// is compressed and very large. A failure leaves the bitmap as it was.
Status geoTurn90(BitmapRecord* bitmap, bool clockwise, uint32_t progressStart, uint32_t progressEnd);

// Works in place, so a turn that is stopped stays partly done.
Status geoTurn180(BitmapRecord* bitmap, uint32_t progressStart, uint32_t progressEnd);

// The quarter turn from run to run, into a blank packed bitmap with width and height exchanged.
Status geoTurnPacked90(BitmapRecord* source, BitmapRecord* target, bool clockwise, uint32_t progressStart,
                       uint32_t progressEnd);

}  // namespace zokap

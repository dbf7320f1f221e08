// The two ways of saying where a picture's first row and column belong: TIFF's Orientation tag and the bitmap's view
// perspective.
#pragma once

#include <cstdint>

namespace zokap {

// An Orientation that TIFF does not define counts as top-left.
int32_t tifOrientationToView(uint32_t orientation);

// `rowsFlipped`: the rows of a bottom-up bitmap are being written top-down.
uint16_t tifViewToOrientation(int32_t view, bool rowsFlipped);

}  // namespace zokap

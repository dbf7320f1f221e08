// Reverses the pixels of one stored row in place.
#pragma once

#include <cstdint>

namespace zokap {

// The bits behind the last pixel in its byte become 0 at 1, 2 and 4 bits and keep their values at other depths.
// A depth that no bitmap has leaves the row alone.
void geoMirrorRow(uint8_t* row, uint32_t width, int32_t bits);

}  // namespace zokap

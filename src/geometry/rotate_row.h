// Builds one row of a rotated bitmap by walking a straight line through the source and sampling it at every step.
#pragma once

#include <cstdint>

#include "geometry/trigonometry.h"
#include "runtime/status.h"

namespace zokap {

enum class Interpolation : uint8_t { Nearest, Linear, Cubic };

// A position on one axis: a pixel, and the fixed-point way from its centre.
struct Coordinate {
  int64_t pixel;
  int32_t fraction;

  // Moves by at most one pixel, and on to the neighbour when that is now the nearer one.
  void advance(int32_t step) {
    fraction += step;
    const int32_t carry = (fraction >= FIXED_ONE / 2 ? 1 : 0) - (fraction <= -FIXED_ONE / 2 ? 1 : 0);
    pixel += carry;
    fraction -= carry * FIXED_ONE;
  }
};

struct SourceWalk {
  BitmapRecord* source;         // locked
  Coordinate x, y;              // where the row begins
  int32_t cosine, sine;         // the step of each from one target pixel to the next
  Interpolation interpolation;  // below 8 bits the nearest pixel is taken whatever this says
  uint8_t fill[8];              // a row of one pixel, which stands for everything outside the source
};

// Writes `width` pixels of the source's depth. Fails when the source cannot be read.
Status geoRotateRow(uint8_t* row, uint32_t width, const SourceWalk& walk);

}  // namespace zokap

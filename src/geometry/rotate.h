// Rotates a bitmap about its centre by any angle. Right angles are turned exactly; for all others each pixel of a new
// bitmap is sampled at the source position that rotates onto it.
#pragma once

#include <cstdint>

#include "bitmap/progress.h"
#include "runtime/status.h"

namespace zokap {

inline constexpr uint32_t ROT_RESIZE = 1;  // make room for the whole image, in place of cutting off its corners
inline constexpr uint32_t ROT_LINEAR = 2;  // interpolate, where pixel values are levels rather than indexes
inline constexpr uint32_t ROT_CUBIC = 4;   // likewise, by a spline; wins over ROT_LINEAR

// Turns the displayed image clockwise by hundredths of a degree. `fillColor` is the colour reference of the pixels
// that the source does not cover. Resampling that fails keeps the source image, in plain storage if it was compressed.
Status geoRotateEx(BitmapRecord* bitmap, int32_t angle, uint32_t flags, uint32_t fillColor, uint32_t progressStart,
                   uint32_t progressEnd);

inline Status geoRotate(BitmapRecord* bitmap, int32_t angle, uint32_t flags, uint32_t fillColor) {
  return geoRotateEx(bitmap, angle, flags, fillColor, 0, PROGRESS_DONE);
}

}  // namespace zokap

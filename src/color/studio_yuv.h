// One pixel between RGB and BT.601 studio-range YUV, with coefficients in 1/1024 units. All YUV layouts share these.
#pragma once

#include "color/rows.h"

namespace zokap {

struct Yuv {
  int y;
  int u;
  int v;
};

inline constexpr int YUV_FRACTION_BITS = 10;
inline constexpr int YUV_HALF = 1 << (YUV_FRACTION_BITS - 1);
inline constexpr Yuv YUV_BLACK = {16, 128, 128};

// Each channel counts half a level less. That cancels out of U and V, and puts black at Y = 15.
constexpr Yuv yuvFromRgb(Rgb rgb) {
  constexpr int HALF_LEVEL_OF_LUMA = 440;
  const auto [r, g, b] = rgb;
  return {YUV_BLACK.y + ((263 * r + 516 * g + 100 * b - HALF_LEVEL_OF_LUMA) >> YUV_FRACTION_BITS),
          YUV_BLACK.u + ((-152 * r - 298 * g + 450 * b) >> YUV_FRACTION_BITS),
          YUV_BLACK.v + ((450 * r - 377 * g - 73 * b) >> YUV_FRACTION_BITS)};
}

// `black` is what the samples hold for black; `rounding` is added before the fraction is dropped.
constexpr Rgb rgbFromYuv(Yuv pixel, Yuv black = YUV_BLACK, int rounding = YUV_HALF) {
  const int luma = 1192 * (pixel.y - black.y) + rounding;
  const int u = pixel.u - black.u;
  const int v = pixel.v - black.v;
  return {clampToByte((luma + 1634 * v) >> YUV_FRACTION_BITS),
          clampToByte((luma - 400 * u - 833 * v) >> YUV_FRACTION_BITS),
          clampToByte((luma + 2066 * u) >> YUV_FRACTION_BITS)};
}

}  // namespace zokap

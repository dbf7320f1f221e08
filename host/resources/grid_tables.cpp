/*
 * Builds lookup tables by converting the colour at regular grid points. gridPixels lists the input
 * pixels, sample sends them all through one Little CMS transform, and the exported makers pick
 * profiles, pixel formats and step. A failure in sample reaches the caller as an empty vector.
 */
#include "grid_tables.h"

#include <algorithm>
#include <cstddef>

#include "profiles.h"

namespace zokap::host {
namespace {

constexpr size_t ENTRY_BYTES = 3;
constexpr size_t CMYK_STEP = 16;
constexpr size_t LAB_STEP = 8;

// The pixels at all grid points. The last level of an axis stands for 256 and takes the value of 255.
std::vector<uint8_t> gridPixels(size_t axes, size_t step) {
  // A step of 16 gives 17 levels, hence 83,521 points on four axes; a step of 8 gives 33.
  const size_t levels = 256 / step + 1;
  size_t points = 1;
  for (size_t axis = 0; axis < axes; ++axis) points *= levels;

  std::vector<uint8_t> pixels(points * axes);
  for (size_t point = 0; point < points; ++point) {
    size_t rest = point;
    // Takes the point number apart in base `levels`, last axis first: with four axes of 17 levels,
    // point 18 becomes 0, 0, 16, 16.
    for (size_t axis = axes; axis-- > 0; rest /= levels) {
      pixels[point * axes + axis] = static_cast<uint8_t>(std::min<size_t>(rest % levels * step, UINT8_MAX));
    }
  }
  return pixels;
}

std::vector<uint8_t> sample(const Profile& from, cmsUInt32Number inFormat, const Profile& to, cmsUInt32Number outFormat,
                            size_t step) {
  if (!from || !to) return {};
  // Unoptimised, so that the points go through the profiles' own stages, not through a grid that
  // the library resampled first.
  cmsHTRANSFORM transform =
      cmsCreateTransform(from.get(), inFormat, to.get(), outFormat, INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE);
  if (transform == nullptr) return {};
  const std::vector<uint8_t> pixels = gridPixels(T_CHANNELS(inFormat), step);
  const size_t points = pixels.size() / T_CHANNELS(inFormat);
  std::vector<uint8_t> table(points * ENTRY_BYTES);
  cmsDoTransform(transform, pixels.data(), table.data(), static_cast<cmsUInt32Number>(points));
  cmsDeleteTransform(transform);
  return table;
}

}  // namespace

std::vector<uint8_t> makeCmykToRgbTable() {
  return sample(makeInkProfile(cmsSigCmykData), TYPE_CMYK_8, makeRgbProfile(), TYPE_RGB_8, CMYK_STEP);
}

// The axes are L, a + 128 and b + 128, which is how ICC codes CIELab in bytes.
std::vector<uint8_t> makeLabToRgbTable() {
  return sample(makeLabProfile(), TYPE_Lab_8, makeRgbProfile(), TYPE_RGB_8, LAB_STEP);
}

std::vector<uint8_t> makeRgbToLabTable() {
  constexpr uint8_t ICC_CHROMA_ZERO = 128;
  std::vector<uint8_t> table = sample(makeRgbProfile(), TYPE_RGB_8, makeLabProfile(), TYPE_Lab_8, LAB_STEP);
  // The subtraction wraps: 128 becomes 0, and 127 becomes 255, which is -1 as a signed byte. L
  // keeps its value.
  for (size_t entry = 0; entry < table.size(); entry += ENTRY_BYTES) {
    table[entry + 1] -= ICC_CHROMA_ZERO;
    table[entry + 2] -= ICC_CHROMA_ZERO;
  }
  return table;
}

}  // namespace zokap::host

// The rows of uncompressed Exif thumbnails, and their conversion between RGB and YCbCr 4:2:2 (TIFF 6.0 section 21).
// A YCbCr row is made of units Y0 Y1 Cb Cr, each of which stands for two pixels.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/checked.h"

namespace zokap {

inline constexpr int32_t THUMBNAIL_BITS = 24;
inline constexpr uint32_t THUMBNAIL_SAMPLES = 3;
inline constexpr uint32_t YCC_UNIT_PIXELS = 2;
inline constexpr uint32_t YCC_UNIT_BYTES = 4;

constexpr CheckedSize thumbRowBytes(CheckedSize width, bool ycc) {
  return ycc ? width.dividedUp(YCC_UNIT_PIXELS) * YCC_UNIT_BYTES : width * THUMBNAIL_SAMPLES;
}

// The code of black, or of no colour, and that of the greatest value; `low` is below `high`.
struct SampleRange {
  int64_t low, high;
};

// The shares of the primaries in the luma, as parts of their sum; green's is never 0.
struct LumaShares {
  int64_t red = 299, green = 587, blue = 114;

  constexpr int64_t sum() const { return red + green + blue; }
};

struct YccEncoding {
  SampleRange y{0, 255}, cb{128, 255}, cr{128, 255};
  LumaShares luma;
};

// Wide entries, because a file may state its shares in billionths.
struct YccTables {
  std::array<int64_t, 256> yTable, crToR, cbToB, yToG, bToG, rToG;
};

void thumbBuildYccTables(const YccEncoding& encoding, YccTables& tables);

// Both convert in place. The row has room for either form, and for the RGB of whole units when that is the result.
void thumbYccToRgb(uint8_t* row, uint32_t width, const YccTables& tables);
void thumbRgbToYcc422(uint8_t* row, uint32_t width);

}  // namespace zokap

/*
 * Converts thumbnail rows between RGB and YCbCr 4:2:2 in integer arithmetic. Towards RGB, the
 * caller first builds tables for the file's ranges and luma shares, and each row is then looked up
 * in them; towards YCbCr, the default shares and full ranges apply and no tables are needed.
 * Divisions truncate, so a round trip is close but not exact.
 */
#include "metadata/exif/thumbnail_ycc.h"

#include "runtime/bytes.h"
#include "runtime/levels.h"

namespace zokap {
namespace {

constexpr int64_t MAX_CHROMA = 127;
constexpr int64_t NEUTRAL_CHROMA = 128;

struct Rgb {
  uint8_t red, green, blue;
};

struct YccUnit {
  uint8_t y0, y1, cb, cr;
};

int64_t scaled(int64_t code, SampleRange range, int64_t greatest) {
  // Codes below `low` give negative results, which chroma relies on: in the range 128 to 255 with
  // 127 as greatest, 0 becomes -128 and 255 becomes 127.
  return (code - range.low) * greatest / (range.high - range.low);
}

// Green is what the luma leaves over once red and blue have been clamped.
Rgb toRgb(uint8_t y, const YccUnit& unit, const YccTables& tables) {
  const uint8_t red = clampToByte(tables.yTable[y] + tables.crToR[unit.cr]);
  const uint8_t blue = clampToByte(tables.yTable[y] + tables.cbToB[unit.cb]);
  // With the default encoding, Y 76, Cb 86, Cr 255 give red 76 + 178 = 254, blue 76 - 74 = 2 and
  // green 129 - 129 - 0 = 0.
  return {red, clampToByte(tables.yToG[y] - tables.rToG[red] - tables.bToG[blue]), blue};
}

// A pixel as a unit of its own. Each of the luma's three terms is rounded down by itself.
YccUnit toYcc(Rgb pixel) {
  constexpr LumaShares LUMA;
  constexpr int64_t SUM = LUMA.sum();
  // White therefore gets 76 + 149 + 29 = 254, not 255.
  const int64_t y = pixel.red * LUMA.red / SUM + pixel.green * LUMA.green / SUM + pixel.blue * LUMA.blue / SUM;
  const auto chroma = [y](int64_t level, int64_t share) {
    return clampToByte(NEUTRAL_CHROMA + (level - y) * SUM / (2 * (SUM - share)));
  };
  return {static_cast<uint8_t>(y), 0, chroma(pixel.blue, LUMA.blue), chroma(pixel.red, LUMA.red)};
}

YccUnit joined(YccUnit left, YccUnit right) {
  // Each half is truncated, so two chroma codes of 255 average to 254.
  const auto mean = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a / 2 + b / 2); };
  return {left.y0, right.y0, mean(left.cb, right.cb), mean(left.cr, right.cr)};
}

}  // namespace

void thumbBuildYccTables(const YccEncoding& encoding, YccTables& tables) {
  const LumaShares& luma = encoding.luma;
  for (int code = 0; code <= BYTE_MAX; ++code) {
    tables.yTable[code] = scaled(code, encoding.y, BYTE_MAX);
    tables.cbToB[code] = scaled(code, encoding.cb, MAX_CHROMA) * (luma.red + luma.green) * 2 / luma.sum();
    tables.crToR[code] = scaled(code, encoding.cr, MAX_CHROMA) * (luma.green + luma.blue) * 2 / luma.sum();
    tables.yToG[code] = tables.yTable[code] * luma.sum() / luma.green;
    tables.bToG[code] = code * luma.blue / luma.green;
    tables.rToG[code] = code * luma.red / luma.green;
  }
}

void thumbYccToRgb(uint8_t* row, uint32_t width, const YccTables& tables) {
  // From the back, since the row grows.
  for (size_t index = divideUp(width, YCC_UNIT_PIXELS); index-- > 0;) {
    // The unit is copied out before its pixels are stored, because the first units overlap their
    // own pixels. Pixels of unit 1 fill bytes 6 to 11, clear of unit 0 in bytes 0 to 3.
    const auto unit = load<YccUnit>(row + index * sizeof(YccUnit));
    uint8_t* pixels = row + index * YCC_UNIT_PIXELS * sizeof(Rgb);
    store<Rgb>(pixels, toRgb(unit.y0, unit, tables));
    store<Rgb>(pixels + sizeof(Rgb), toRgb(unit.y1, unit, tables));
  }
}

void thumbRgbToYcc422(uint8_t* row, uint32_t width) {
  for (size_t x = 0; x < width; x += YCC_UNIT_PIXELS) {
    YccUnit unit = toYcc(load<Rgb>(row + x * sizeof(Rgb)));
    // The last pixel of an odd width stays alone in its unit, with its own chroma and a second
    // luma of 0.
    if (x + 1 < width) unit = joined(unit, toYcc(load<Rgb>(row + (x + 1) * sizeof(Rgb))));
    store<YccUnit>(row + x / YCC_UNIT_PIXELS * sizeof(YccUnit), unit);
  }
}

}  // namespace zokap

/*
 * Converts between RGB and CIELab bytes in a coding given by LabOptions, with integer arithmetic
 * for the pixels. Floating point is confined to the builders, which must fill a table set before
 * the matching conversion reads it. Towards RGB, the terms for L, a and b are added up, cubed by
 * clrLabFinv, put through a matrix and encoded by a search among thresholds. Towards CIELab, light
 * is summed from products, curved by clrTableInterp, and a and b are pulled into range before they
 * become bytes.
 */
#include "color/lab_fixed.h"

#include <cmath>

#include "color/colorimetry.h"

namespace zokap {
namespace {

constexpr int FRACTION_BITS = 16;
constexpr int32_t ONE = 1 << FRACTION_BITS;  // 16.16
constexpr int32_t HALF = ONE / 2;
constexpr int32_t FULL_LIGHT = 1 << 28;  // 4.28
constexpr int32_t LIGHT_PER_CELL = FULL_LIGHT / LabToRgbTables::LIGHT_CELLS;
constexpr int CURVE_STEP_BITS = 4;
static_assert(RgbToLabTables::CURVE_STEPS << CURVE_STEP_BITS == ONE);

constexpr double LINEARIZING_EXPONENT = 100.0 / LAB_GAMMA;

// A factor in 16.16 leaves the other factor's format unchanged. Halves of the last place go
// upwards, for negative products too.
constexpr int64_t wideMul(int64_t a, int64_t b) { return (a * b + HALF) >> FRACTION_BITS; }
constexpr int32_t clrFixMul(int32_t a, int32_t b) { return static_cast<int32_t>(wideMul(a, b)); }

// Drops the digits that a float cannot hold. The table entries depend on it, so leaving it out can
// shift some by a unit.
constexpr double singlePrecision(double value) { return static_cast<float>(value); }

// Halves away from zero. Beyond the range of 32 bits every colour is out of gamut anyway.
int32_t nearest(double value) {
  return static_cast<int32_t>(std::clamp<double>(std::round(value), -INT32_MAX, INT32_MAX));
}

// The L byte at which (L* + 16) / 116 would be 0, in 16.16.
double lightnessOffset(const LabOptions& coding) {
  // With lMin 0 and lMax 100 this is -40.8, or -2673869 in 16.16.
  return std::round((coding.lMin - BYTE_MAX * LAB_L_BIAS / coding.lMax) * ONE);
}

// --- CIELab to RGB ---

// `zero` is the byte that stands for 0, in 16.16.
void buildTerms(ByteTable<int64_t>& terms, double zero, int32_t range, double gain) {
  constexpr double LIMIT = 0x1p60;  // two terms still add up within 64 bits
  // The step of one byte in 4.28. For L with a range of 100 and a gain of 116 it is 907490, and
  // byte 255 comes to about 1.0. A range of 0 makes the terms 0.
  const double scale = std::round(static_cast<double>(range) * FULL_LIGHT / (BYTE_MAX * gain));
  for (size_t byte = 0; byte < terms.size(); ++byte) {
    const double term = std::floor(((static_cast<double>(byte) * ONE - zero) * scale + HALF) / ONE);
    terms[byte] = static_cast<int64_t>(std::clamp(term, -LIMIT, LIMIT));
  }
}

void buildEncodingCurve(LabToRgbTables& tables) {
  for (size_t byte = 0; byte < BYTE_MAX; ++byte) {
    // Halfway to the next byte: the entry for 127 lies at an encoded level of 0.5, and light from
    // there on is byte 128 or more.
    const double boundary = (static_cast<double>(byte) + 0.5) / BYTE_MAX;
    tables.thresholds[byte] = nearest(std::pow(boundary, LINEARIZING_EXPONENT) * FULL_LIGHT);
  }
  // A sentinel above FULL_LIGHT, so that the searches stop at byte 255 at the latest.
  tables.thresholds[BYTE_MAX] = INT32_MAX;

  uint8_t byte = 0;
  for (size_t cell = 0; cell < tables.firstByte.size(); ++cell) {
    while (static_cast<int32_t>(cell) * LIGHT_PER_CELL >= tables.thresholds[byte]) ++byte;
    tables.firstByte[cell] = byte;
  }
}

// The inverse of the CIELab curve, from 4.28 to 4.28, kept within 0..1.
int32_t clrLabFinv(int64_t cubeRoot) {
  constexpr int32_t KNEE = 55536612;         // 6/29
  constexpr int32_t INTERCEPT = 37025548;    // 4/29
  constexpr int32_t INVERSE_SLOPE = 538650;  // 1/7.787 in 10.22
  // Below the intercept the result is 0 and above 1.0 it is 1.0. Clamping in 64 bits also makes
  // the narrowing lossless.
  const auto t = static_cast<int32_t>(std::clamp<int64_t>(cubeRoot, INTERCEPT, FULL_LIGHT));
  // Both factors have 22 fraction bits, and 22 + 22 - 16 gives 28 again.
  if (t < KNEE) return clrFixMul((t - INTERCEPT) >> 6, INVERSE_SLOPE);
  const int32_t root = (t + 128) >> 8;  // 12.20
  // The fraction bits run 20 + 20 - 16 = 24, then 24 + 20 - 16 = 28.
  return clrFixMul(root, clrFixMul(root, root));
}

// The number of thresholds at or below `light`. Only the darkest cells hold more than one.
uint8_t clrTableSearch(int32_t light, const LabToRgbTables& tables) {
  // Colours out of gamut give light below 0 or above 1.0, which would index outside firstByte.
  light = std::clamp(light, 0, FULL_LIGHT);
  size_t byte = tables.firstByte[static_cast<size_t>(light / LIGHT_PER_CELL)];
  byte += static_cast<size_t>(light >= tables.thresholds[byte]);
  while (light >= tables.thresholds[byte]) ++byte;
  return static_cast<uint8_t>(byte);
}

Rgb labToRgb(const LabToRgbTables& tables, Triple lab) {
  const int64_t fy = tables.lTerms[lab[0]];
  const int32_t x = clrLabFinv(fy + tables.aTerms[lab[1]]);
  const int32_t y = clrLabFinv(fy);
  const int32_t z = clrLabFinv(fy - tables.bTerms[lab[2]]);
  const auto channel = [&](const std::array<int32_t, 3>& row) {
    return clrTableSearch(clrFixMul(row[0], x) + clrFixMul(row[1], y) + clrFixMul(row[2], z), tables);
  };
  return {channel(tables.matrix16[0]), channel(tables.matrix16[1]), channel(tables.matrix16[2])};
}

// --- RGB to CIELab ---

Status buildChromaCoding(LabChromaCoding& chroma, int32_t offset, int32_t range, double gain) {
  if (range == 0) return ERR_BAD_ARGUMENT;
  const double bytesPerUnit = BYTE_MAX * gain / range;
  const auto valueOf = [&](double byte) { return nearest((byte - offset) / singlePrecision(bytesPerUnit) * ONE); };
  chroma = {valueOf(0), valueOf(BYTE_MAX), std::llround(bytesPerUnit * ONE), offset};
  // Neutral grey needs a byte strictly inside the range, so an offset of 0 or 255 is refused, and
  // a negative range too.
  return chroma.min < 0 && chroma.max > 0 ? STATUS_OK : ERR_BAD_ARGUMENT;
}

void buildProducts(RgbToLabTables& tables) {
  for (size_t byte = 0; byte <= BYTE_MAX; ++byte) {
    const double level = static_cast<double>(byte) * singlePrecision(UNIT_PER_BYTE);
    const double light = singlePrecision(std::pow(level, LINEARIZING_EXPONENT));
    for (size_t axis = 0; axis < 3; ++axis) {
      const double toWhite = singlePrecision(D65_WHITE[1] / D65_WHITE[axis]);
      for (size_t channel = 0; channel < 3; ++channel) {
        // The division by the white is already in the products, so adding three entries per axis
        // gives what the curve needs.
        tables.products[channel][byte][axis] = nearest(light * RGB_TO_XYZ[axis][channel] * toWhite * ONE);
      }
    }
  }
}

void buildLabCurve(RgbToLabTables& tables) {
  for (size_t step = 0; step < tables.fTable.size(); ++step) {
    // Entries past the end of the curve repeat 1.0, since clrTableInterp reads entry[1] even for a
    // value of ONE.
    const double t = std::min(static_cast<double>(step) / RgbToLabTables::CURVE_STEPS, 1.0);
    const double line = singlePrecision(LAB_SLOPE) * t + singlePrecision(LAB_INTERCEPT);
    tables.fTable[step] = nearest((t > LAB_KNEE ? std::cbrt(t) : line) * ONE);
  }
}

int32_t clrTableInterp(int32_t value, const RgbToLabTables& tables) {
  constexpr int32_t STEP = 1 << CURVE_STEP_BITS;
  value = std::min(value, ONE);
  const int32_t* entry = &tables.fTable[static_cast<size_t>(value >> CURVE_STEP_BITS)];
  // The value 40 takes entry 2 and goes 8 sixteenths of the way to entry 3.
  return entry[0] + (((entry[1] - entry[0]) * (value & (STEP - 1)) + STEP / 2) >> CURVE_STEP_BITS);
}

// The factor that brings `value` back to the limit it has passed; exactly 1 within the limits.
int32_t gamutFactor(int32_t value, const LabChromaCoding& chroma) {
  const int32_t limit = std::clamp(value, chroma.min, chroma.max);
  if (limit == value) return ONE;
  const int32_t quarter = value >> 2;  // 0 only beyond a limit that is itself nearly 0
  // Dividing both sides by 4 keeps the product within 32 bits. A value of 20000 against a limit of
  // 16646 gives 54545, about 0.83.
  return limit * (ONE / 4) / (quarter != 0 ? quarter : 1);
}

uint8_t chromaByte(int32_t value, const LabChromaCoding& chroma) {
  return clampToByte(chroma.offset + ((wideMul(value, chroma.invScale) + HALF) >> FRACTION_BITS));
}

Triple rgbToLab(const RgbToLabTables& tables, Rgb rgb) {
  const auto f = [&](size_t axis) {
    const auto& [red, green, blue] = tables.products;
    return clrTableInterp(red[rgb[0]][axis] + green[rgb[1]][axis] + blue[rgb[2]][axis], tables);
  };
  const int32_t fy = f(1);
  int32_t a = f(0) - fy;
  int32_t b = fy - f(2);

  // Clipping one of a and b alone would shift the hue, so each also gives way for the other.
  const int32_t aFactor = gamutFactor(a, tables.a);
  const int32_t bFactor = gamutFactor(b, tables.b);
  if (aFactor != ONE || bFactor != ONE) {
    // b gives way by half of what a does: factors of 0.8 for a and 1 for b become 0.8 and 0.9.
    a = clrFixMul(a, std::min(aFactor, 2 * bFactor - ONE));
    b = clrFixMul(b, std::min(bFactor, (aFactor + ONE) >> 1));
  }
  return {clampToByte((wideMul(fy, tables.lInvScale) + tables.lOffset + HALF) >> FRACTION_BITS),
          chromaByte(a, tables.a), chromaByte(b, tables.b)};
}

}  // namespace

void clrBuildLabToRgbTables(LabToRgbTables& tables, const LabOptions& coding) {
  buildTerms(tables.lTerms, singlePrecision(lightnessOffset(coding)), coding.lMax, LAB_L_GAIN);
  buildTerms(tables.aTerms, static_cast<double>(coding.aOffset) * ONE, coding.aRange, LAB_A_GAIN);
  buildTerms(tables.bTerms, static_cast<double>(coding.bOffset) * ONE, coding.bRange, LAB_B_GAIN);
  for (size_t channel = 0; channel < 3; ++channel) {
    for (size_t axis = 0; axis < 3; ++axis) {
      tables.matrix16[channel][axis] = nearest(XYZ_TO_RGB[channel][axis] * (D65_WHITE[axis] / D65_WHITE[1]) * ONE);
    }
  }
  buildEncodingCurve(tables);
}

Status clrBuildRgbToLabTables(RgbToLabTables& tables, const LabOptions& coding) {
  // The chroma codings can be refused, so they come first; after an error the tables are
  // incomplete and must not be used.
  TRY_OK(buildChromaCoding(tables.a, coding.aOffset, coding.aRange, LAB_A_GAIN));
  TRY_OK(buildChromaCoding(tables.b, coding.bOffset, coding.bRange, LAB_B_GAIN));
  tables.lInvScale = nearest(BYTE_MAX * LAB_L_GAIN / coding.lMax * ONE);
  tables.lOffset = std::llround(lightnessOffset(coding));
  buildProducts(tables);
  buildLabCurve(tables);
  return STATUS_OK;
}

Status clrLabToRgbFixed(const LabToRgbTables& tables, const RowBatch& rows, RgbOrder order) {
  return mapToRgb(rows, order, [&tables](Triple lab) { return labToRgb(tables, lab); });
}

Status clrRgbToLabFixed(const RgbToLabTables& tables, const RowBatch& rows, RgbOrder order) {
  return mapFromRgb(rows, order, [&tables](Rgb rgb) { return rgbToLab(tables, rgb); });
}

}  // namespace zokap

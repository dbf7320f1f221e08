/*
 * Checks the conversions between RGB bytes and Lab bytes against a reference computed in floating
 * point. A LabOptions value sets the coding: a component is stored as offset + value * 255 /
 * range, and read back as (byte - offset) * range / 255. toLab and toRgb run the converter,
 * exactLab and exactRgb compute the reference, and the helpers share no state. The tests compare
 * both over a sweep of colours, then pin exact bytes, refused options and extreme ranges.
 */
#include <lcms2.h>

#include <cmath>

#include "color/support.h"

namespace zokap::test {
namespace {

constexpr LabOptions T42;
constexpr LabOptions WIDE = {.aOffset = 128, .aRange = 255, .bOffset = 128, .bRange = 255};  // holds all of RGB
// lMax is a span counted from lMin, not an upper end: here L* = 100 is stored as 10 + 100 * 255 /
// 110 = 242.
constexpr LabOptions SHIFTED = {.lMin = 10, .lMax = 110, .aOffset = 120, .aRange = 230, .bOffset = 140, .bRange = 240};

Blob toLab(const Blob& rgb, const LabOptions& coding) { return convert(CS_RGB, CS_LAB, rgb, {.labOptions = &coding}); }
Blob toRgb(const Blob& lab, const LabOptions& coding) { return convert(CS_LAB, CS_RGB, lab, {.labOptions = &coding}); }

// The clamp must come before the cast, because 256 would otherwise turn into 0.
uint8_t rounded(double value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 255.0))); }

// The definition in floating point, with the CIE formulas left to Little CMS.
constexpr cmsCIEXYZ WHITE = {0.950166, 1, 1.08765};

cmsCIELab exactLab(const uint8_t* rgb) {
  const auto light = [](uint8_t byte) { return std::pow(byte / 255.0, 1 / 0.45); };
  const double r = light(rgb[0]), g = light(rgb[1]), b = light(rgb[2]);
  const cmsCIEXYZ xyz = {0.412453 * r + 0.357580 * g + 0.180423 * b, 0.212671 * r + 0.715160 * g + 0.072169 * b,
                         0.019334 * r + 0.119193 * g + 0.950227 * b};
  cmsCIELab lab;
  cmsXYZ2Lab(&WHITE, &lab, &xyz);
  return lab;
}

Blob exactRgb(const uint8_t* bytes, const LabOptions& coding) {
  // With SHIFTED, byte 120 reads as a* = 0 and byte 0 as -120 * 230 / 255 = -108.
  const cmsCIELab lab = {(bytes[0] - coding.lMin) * coding.lMax / 255.0,
                         (bytes[1] - coding.aOffset) * coding.aRange / 255.0,
                         (bytes[2] - coding.bOffset) * coding.bRange / 255.0};
  cmsCIEXYZ xyz;
  cmsLab2XYZ(&WHITE, &xyz, &lab);
  // Arbitrary Lab bytes can describe light that is negative or brighter than white. Limiting it
  // after the matrix instead would give other channel values.
  const double x = std::clamp(xyz.X, 0.0, WHITE.X), y = std::clamp(xyz.Y, 0.0, 1.0),
               z = std::clamp(xyz.Z, 0.0, WHITE.Z);
  // The matrix can still yield a negative channel, and pow() of a negative base with a fractional
  // exponent is NaN.
  const auto encoded = [](double light) { return rounded(255 * std::pow(std::max(light, 0.0), 0.45)); };
  return {encoded(3.240479 * x - 1.537150 * y - 0.498535 * z), encoded(-0.969256 * x + 1.875992 * y + 0.041556 * z),
          encoded(0.055648 * x - 0.204043 * y + 1.057311 * z)};
}

// The same bytes serve as RGB in one direction and as Lab in the other. T42 is left out because
// its ranges do not hold all of RGB, and there the converter reduces both chroma axes while this
// reference clamps each byte alone.
TEST(FixedPointLab, FollowsTheDefinition) {
  const Blob sweep = colorSweep();
  for (const LabOptions& coding : {WIDE, SHIFTED}) {
    Blob lab, rgb;
    for (size_t i = 0; i < sweep.size(); i += 3) {
      const auto [l, a, b] = exactLab(&sweep[i]);
      lab.insert(lab.end(),
                 {rounded(coding.lMin + l * 255 / coding.lMax), rounded(coding.aOffset + a * 255 / coding.aRange),
                  rounded(coding.bOffset + b * 255 / coding.bRange)});
      std::ranges::copy(exactRgb(&sweep[i], coding), std::back_inserter(rgb));
    }
    EXPECT_LE(largestDifference(toLab(sweep, coding), lab), 1);
    EXPECT_LE(largestDifference(toRgb(sweep, coding), rgb), 1);
  }
}

TEST(FixedPointLab, BlackAndWhiteAreExact) {
  const Blob rgb = {0, 0, 0, 255, 255, 255};
  const Blob lab = {0, 128, 96, 255, 128, 96};
  EXPECT_EQ(toLab(rgb, T42), lab);
  EXPECT_EQ(toRgb(lab, T42), rgb);
}

// Bytes are coarse where RGB is dark and steep, so the error is measured as a distance in CIELab.
TEST(CielabPairs, UndoEachOtherToTheEye) {
  const Blob colors = colorSweep();
  for (const auto& [coding, tolerance] : {std::pair{&WIDE, 1.5}, {nullptr, 5.0}}) {
    const ColorOptions options = {.labOptions = coding};
    const Blob back = convert(CS_LAB, CS_RGB, convert(CS_RGB, CS_LAB, colors, options), options);
    double largest = 0;
    for (size_t i = 0; i < colors.size(); i += 3) {
      const cmsCIELab before = exactLab(&colors[i]), after = exactLab(&back[i]);
      largest = std::max(largest, cmsDeltaE(&before, &after));
    }
    EXPECT_LE(largest, tolerance);
  }
}

// Pure blue has a* = 79 and b* = -108, of which only -75 can be coded. That is 0.7 of b, so a keeps 0.4.
TEST(FixedPointLab, AColorOutsideTheRangesLosesChromaOnBothAxes) {
  // The b byte ends at 0, the limit of its range, and the a byte at 175, which is 47 steps above
  // its neutral 128.
  EXPECT_EQ(toLab({0, 0, 255}, T42), (Blob{82, 175, 0}));
}

TEST(FixedPointLab, GrayMustBeCodableOnlyWhenCoding) {
  // As a neutral byte, 0 and 255 are refused for coding, while the extreme ranges below are coded
  // with 254 and 1.
  for (const LabOptions& coding : {LabOptions{.aOffset = 0}, {.bOffset = 255}, {.aRange = 0}, {.bRange = -200}}) {
    EXPECT_EQ(creationStatus(CS_RGB, CS_LAB, {.labOptions = &coding}), ERR_BAD_ARGUMENT);
    EXPECT_EQ(creationStatus(CS_LAB, CS_RGB, {.labOptions = &coding}), STATUS_OK);
  }
  const LabOptions noLightness = {.lMax = 0};
  EXPECT_EQ(creationStatus(CS_RGB, CS_LAB, {.labOptions = &noLightness}), ERR_BAD_ARGUMENT);
  EXPECT_EQ(creationStatus(CS_LAB, CS_RGB, {.labOptions = &noLightness}), ERR_BAD_ARGUMENT);
}

// Most results here are dropped, since convert() itself expects success. INT32_MAX is the largest
// range because its negative still fits in an int32_t.
TEST(FixedPointLab, ExtremeRangesSaturateInsteadOfWrapping) {
  const Blob sweep = colorSweep();
  for (const int32_t range : {1, 3, 65535, INT32_MAX}) {
    SCOPED_TRACE(range);
    for (const int32_t offset : {INT32_MIN, 0, INT32_MAX}) {
      for (const int32_t signedRange : {range, -range})
        toRgb(sweep, {32, 0, offset, signedRange, offset, range, offset, signedRange});
      toLab(sweep, {32, 0, offset, range, 254, range, 1, range});
    }
    // An lMax of at least 300 makes byte 255 mean L* = 300 or more, which has to end as plain
    // white.
    const LabOptions bright = {.lMax = std::max(range, 300)};
    EXPECT_EQ(toRgb({255, 128, 96}, bright), (Blob{255, 255, 255}));
  }
}

}  // namespace
}  // namespace zokap::test

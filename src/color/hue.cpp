/*
 * Turns RGB pixels into HSV, HLS or HSI bytes and back. The exported functions hand a per-pixel
 * function to mapFromRgb or mapToRgb, and no state is kept between pixels. HSV and HLS work in
 * integers and find the hue with placeOnHexagon; HSI takes it from trigonometry in doubles.
 * Divisions truncate in many places, so a round trip can come back a few levels off.
 */
#include "color/hue.h"

#include <cmath>
#include <numbers>

#include "runtime/checked.h"

namespace zokap {
namespace {

// 255 steps divide evenly by three, and a hue byte of 255 is a full turn, the same colour as 0.
constexpr int CIRCLE_STEPS = 255;
constexpr int THIRD_STEPS = CIRCLE_STEPS / 3;
constexpr int CIRCLE_DEGREES = 360;
constexpr int SECTORS = 6;
constexpr int SECTOR_DEGREES = CIRCLE_DEGREES / SECTORS;

// Narrows without clamping, so the arguments must already lie within 0..255.
constexpr Triple bytes(int first, int second, int third) {
  return {static_cast<uint8_t>(first), static_cast<uint8_t>(second), static_cast<uint8_t>(third)};
}

// Where a colour lies on the hexagon: the primary it is nearest to (0 red, 1 green, 2 blue), and how far it leans
// towards the next one.
struct HexagonPlace {
  int primary;
  int lean;
};

constexpr HexagonPlace placeOnHexagon(Rgb rgb) {
  const auto [r, g, b] = rgb;
  // Ties go to red, then green. Magenta (255, 0, 255) therefore counts as red with a lean of -255,
  // which is why the callers add a full circle to a negative hue.
  if (r >= g && r >= b) return {0, g - b};
  if (g >= b) return {1, b - r};
  return {2, r - g};
}

Triple clrHsvFromRgb(Rgb rgb) {
  const auto [least, most] = std::ranges::minmax(rgb);
  const int spread = most - least;
  // Grey leaves here, black included, so neither spread nor most is 0 in the divisions below.
  if (spread == 0) return bytes(0, 0, most);
  const auto [primary, lean] = placeOnHexagon(rgb);
  int degrees = primary * 2 * SECTOR_DEGREES + mulDiv(lean, SECTOR_DEGREES, spread);
  if (degrees < 0) degrees += CIRCLE_DEGREES;
  return bytes(degrees * CIRCLE_STEPS / CIRCLE_DEGREES, mulDiv(spread, BYTE_MAX, most), most);
}

Rgb clrHsvToRgbPixel(Triple hsv) {
  // Hue 255 comes to 360 degrees; without the remainder it would pick a seventh sector.
  const int degrees = hsv[0] * CIRCLE_DEGREES / CIRCLE_STEPS % CIRCLE_DEGREES;
  const int saturation = hsv[1];
  const int top = hsv[2];
  const auto faded = [=](int byDegrees) { return top - top * saturation * byDegrees / (BYTE_MAX * SECTOR_DEGREES); };
  const int bottom = faded(SECTOR_DEGREES);
  const int falling = faded(degrees % SECTOR_DEGREES);
  const int rising = faded(SECTOR_DEGREES - degrees % SECTOR_DEGREES);
  const std::array<Rgb, SECTORS> bySector = {bytes(top, rising, bottom), bytes(falling, top, bottom),
                                             bytes(bottom, top, rising), bytes(bottom, falling, top),
                                             bytes(rising, bottom, top), bytes(top, bottom, falling)};
  return bySector[static_cast<size_t>(degrees / SECTOR_DEGREES)];
}

// Both directions must split at the same lightness, since the two halves define saturation
// differently.
constexpr bool isDarkHalf(int lightness) { return lightness <= BYTE_MAX / 2; }

Triple rgbToHls(Rgb rgb) {
  const auto [least, most] = std::ranges::minmax(rgb);
  const int spread = most - least;
  const int sum = most + least;
  const int lightness = sum / 2;
  if (spread == 0) return bytes(0, lightness, 0);
  const auto [primary, lean] = placeOnHexagon(rgb);
  int hue = primary * THIRD_STEPS + CIRCLE_STEPS * lean / (SECTORS * spread);
  if (hue < 0) hue += CIRCLE_STEPS;
  // For (200, 100, 50) the sum is 250, so the lightness is 125 and the saturation 255 * 150 / 250
  // = 153. With the spread above 0, neither divisor can be 0.
  return bytes(hue, lightness, BYTE_MAX * spread / (isDarkHalf(lightness) ? sum : 2 * BYTE_MAX - sum));
}

// Around the circle a channel rises for a sixth, stays at the top for a third, falls for a sixth and rests.
int clrHlsChannel(int bottom, int top, int hue) {
  // One turn is enough, as hlsToRgb passes hues from -85 to 340.
  if (hue > CIRCLE_STEPS) hue -= CIRCLE_STEPS;
  if (hue < 0) hue += CIRCLE_STEPS;
  const auto ramp = [=](int steps) { return bottom + (top - bottom) * steps * SECTORS / CIRCLE_STEPS; };
  if (hue <= CIRCLE_STEPS / SECTORS) return ramp(hue);
  if (hue <= CIRCLE_STEPS / 2) return top;
  if (hue <= 2 * THIRD_STEPS) return ramp(2 * THIRD_STEPS - hue);
  return bottom;
}

Rgb hlsToRgb(Triple hls) {
  const auto [hue, lightness, saturation] = hls;
  const int top = isDarkHalf(lightness) ? (saturation + BYTE_MAX) * lightness / BYTE_MAX
                                        : lightness + saturation - lightness * saturation / BYTE_MAX;
  const int bottom = 2 * lightness - top;
  return bytes(clrHlsChannel(bottom, top, hue + THIRD_STEPS), clrHlsChannel(bottom, top, hue),
               clrHlsChannel(bottom, top, hue - THIRD_STEPS));
}

constexpr double RADIANS_PER_STEP = 2 * std::numbers::pi / CIRCLE_STEPS;

// Primaries and secondaries land exactly between two results, where the last bit of the C library's trigonometry
// would choose. This settles it the same way everywhere.
constexpr double TIE_BREAK = 1e-9;

// The angle from red, seen along the grey axis.
int hsiHue(Rgb rgb) {
  const auto [r, g, b] = rgb;
  const int squaredChroma = (r - g) * (r - g) + (r - b) * (g - b);
  if (squaredChroma == 0) return 0;
  // acos covers half a turn, so comparing b with g picks the side below. Pure blue has the cosine
  // -0.5 and 85 steps, which are mirrored to 170.
  const double angle = std::acos(0.5 * ((r - g) + (r - b)) / std::sqrt(squaredChroma));
  const int steps = clampToByte(angle / RADIANS_PER_STEP + 0.5 + TIE_BREAK);
  return b > g ? CIRCLE_STEPS - steps : steps;
}

Triple rgbToHsi(Rgb rgb) {
  const int intensity = (rgb[0] + rgb[1] + rgb[2]) / 3;
  // The least channel cannot exceed the truncated mean, so whiteness stays within 0..1.
  const double whiteness = intensity == 0 ? 1 : static_cast<double>(std::ranges::min(rgb)) / intensity;
  return bytes(intensity, hsiHue(rgb), clampToByte(BYTE_MAX * (1 - whiteness)));
}

// In each third of the circle one primary leads, the next follows and the last holds only the white.
Rgb hsiToRgb(Triple hsi) {
  const auto [intensity, hue, saturation] = hsi;
  const double angle = hue % THIRD_STEPS * RADIANS_PER_STEP;
  const double chroma = intensity * saturation * UNIT_PER_BYTE;
  const double last = intensity - chroma;
  // The angle stays below 120 degrees here, so the divisor does not reach 0. The result can pass
  // 255: intensity 200 at full saturation and hue 0 gives 600, which is clamped.
  const double leading = intensity + chroma * std::cos(angle) / std::cos(std::numbers::pi / 3 - angle);
  const double following = 3 * intensity - leading - last;

  Rgb rgb;
  // Hue 255 gives a third of 3, which the remainders below take back to red.
  const size_t third = hue / THIRD_STEPS;
  rgb[third % 3] = clampToByte(leading + TIE_BREAK);
  rgb[(third + 1) % 3] = clampToByte(following + TIE_BREAK);
  rgb[(third + 2) % 3] = clampToByte(last + TIE_BREAK);
  return rgb;
}

}  // namespace

Status clrRgbToHsv(const RowBatch& rows, RgbOrder order) { return mapFromRgb(rows, order, clrHsvFromRgb); }
Status clrHsvToRgb(const RowBatch& rows, RgbOrder order) { return mapToRgb(rows, order, clrHsvToRgbPixel); }

Status clrRgbToHls(const RowBatch& rows, RgbOrder order) { return mapFromRgb(rows, order, rgbToHls); }
Status clrHlsToRgb(const RowBatch& rows, RgbOrder order) { return mapToRgb(rows, order, hlsToRgb); }

Status clrRgbToHsi(const RowBatch& rows, RgbOrder order) { return mapFromRgb(rows, order, rgbToHsi); }
Status clrHsiToRgb(const RowBatch& rows, RgbOrder order) { return mapToRgb(rows, order, hsiToRgb); }

}  // namespace zokap

/*
 * Converts between RGB and the ink spaces by complementing bytes; only the way to CMYK does more,
 * as it also derives K and lowers the inks by part of their shared grey.
 */
#include "color/subtractive.h"

namespace zokap {
namespace {

constexpr double STRENGTH_PER_AMOUNT = 0.001;

Quad separate(Rgb rgb, double strength) {
  const auto [c, m, y] = complement(rgb);
  // Full red has inks 0, 255, 255: least is 0 and neutrality is 0, so K is 0 and no ink is
  // removed.
  const auto [least, most] = std::minmax({c, m, y});
  const double neutrality = (least - most + BYTE_MAX) * UNIT_PER_BYTE;
  const double removal = strength * strength * strength * strength * strength;
  const double underColor = neutrality * neutrality * (least * UNIT_PER_BYTE) * removal * BYTE_MAX;
  // Capped at the smallest ink, so that no subtraction below goes negative even when strength
  // exceeds 1.
  const uint8_t removed = std::min(clampToByte(underColor), least);
  return {clampToByte(c - removed), clampToByte(m - removed), clampToByte(y - removed), clampToByte(strength * least)};
}

}  // namespace

Status clrRgbToCmyk(const RowBatch& rows, int amount, RgbOrder order) {
  const double strength = amount * STRENGTH_PER_AMOUNT;
  return mapFromRgb(rows, order, [strength](Rgb rgb) { return separate(rgb, strength); });
}

Status clrCmykToRgb(const RowBatch& rows, RgbOrder order) {
  return mapToRgb<Quad>(rows, order, [](Quad cmyk) { return complement({cmyk[0], cmyk[1], cmyk[2]}); });
}

Status clrRgbToCmy(const RowBatch& rows, RgbOrder order) { return mapFromRgb(rows, order, complement); }

Status clrCmyToRgb(const RowBatch& rows, RgbOrder order) { return mapToRgb(rows, order, complement); }

Status clrSwapRgb(const RowBatch& rows) { return mapPixels<Triple>(rows, swapEnds); }

}  // namespace zokap

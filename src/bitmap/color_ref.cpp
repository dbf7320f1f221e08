/*
 * Re-expresses a colour reference taken from one bitmap so that it fits another. bmpResolveColor
 * picks a route by the mark in the reference, testing the grey flag before the kind. The other
 * routes fall back on resolveRgb, which keeps the colour on deep targets and takes the nearest
 * palette index on the rest.
 */
#include "bitmap/color_ref.h"

#include <span>

#include "bitmap/bit_range.h"
#include "bitmap/nearest.h"
#include "bitmap/palette.h"
#include "bitmap/pixels.h"
#include "platform/palettes.h"

namespace zokap {
namespace {

constexpr uint32_t BLACK = 0;

// Of a full 16-bit grey table, the last entry is never chosen.
constexpr uint32_t FULL_TABLE_LENGTH = 0x10000;

uint32_t resolveRgb(const BitmapRecord* target, uint32_t color) {
  if (target->bitsPerPixel > MAX_PALETTE_BITS) return color;
  return CREF_INDEX | platform::nearestPaletteIndex(target->palette, color);
}

// Example: 0x04008000 carries level 0x80, so a 24-bit colour target gets 0x00808080.
uint32_t resolveGray(const BitmapRecord* target, uint32_t reference) {
  const uint8_t level = crefGreen(reference);
  if (target->colorOrder != ORDER_GRAY) return resolveRgb(target, crefFromRgb(level, level, level));
  const std::span<const RGBQUAD> table = bmpGrayTable(target);
  if (!table.data()) return reference;

  const uint32_t length = target->grayTableLength - (target->grayTableLength == FULL_TABLE_LENGTH ? 1 : 0);
  return CREF_INDEX | static_cast<uint16_t>(cmatchNearest(table.data(), length, level, level, level));
}

// An index is kept only where both palettes show the same colour at it. Otherwise the source's
// colour is matched anew, and a source entry that cannot be read counts as black.
uint32_t resolveIndex(const BitmapRecord* target, const BitmapRecord* source, uint32_t reference) {
  const uint8_t index = crefRed(reference);
  RGBQUAD shown{};
  if (bmpGetPaletteQuads(source, index, 1, &shown) != STATUS_OK) return resolveRgb(target, BLACK);
  RGBQUAD own{};
  if (bmpGetPaletteQuads(target, index, 1, &own) == STATUS_OK && sameColor(own, shown)) return reference;
  return resolveRgb(target, crefFromRgb(shown.rgbRed, shown.rgbGreen, shown.rgbBlue));
}

}  // namespace

uint32_t bmpResolveColor(const BitmapRecord* target, const BitmapRecord* source, uint32_t reference) {
  if (!target) return reference;
  if (reference & CREF_GRAY) return resolveGray(target, reference);
  if (crefKind(reference) == CREF_INDEX) return resolveIndex(target, source, reference);
  return resolveRgb(target, reference);
}

}  // namespace zokap

#include "platform/palettes.h"

#include <algorithm>
#include <cstdlib>

#include "platform/ledger.h"

namespace zokap::platform {
namespace {

// The entries from `first` on, at most `count` of them.
std::span<PaletteEntry> entriesOf(Palette palette, uint32_t first, size_t count) {
  const uint32_t size = paletteSize(palette);
  if (first >= size) return {};
  auto* entries = reinterpret_cast<PaletteEntry*>(static_cast<ZokapPalette*>(palette) + 1);
  return {entries + first, std::min<size_t>(count, size - first)};
}

int squaredDistance(PaletteEntry entry, uint32_t color) {
  const int red = entry.red - static_cast<uint8_t>(color);
  const int green = entry.green - static_cast<uint8_t>(color >> 8);
  const int blue = entry.blue - static_cast<uint8_t>(color >> 16);
  return red * red + green * green + blue * blue;
}

}  // namespace

Palette createPalette(std::span<const PaletteEntry> entries) {
  const size_t bytes = sizeof(ZokapPalette) + entries.size_bytes();
  if (entries.empty() || entries.size() > UINT16_MAX || !admitAllocation(bytes)) return nullptr;
  auto* palette = static_cast<ZokapPalette*>(std::malloc(bytes));
  if (!palette) return nullptr;
  noteAcquired();
  palette->count = static_cast<uint32_t>(entries.size());
  setPaletteEntries(palette, 0, entries);
  return palette;
}

void deletePalette(Palette palette) {
  if (palette) noteReleased();
  std::free(palette);
}

uint32_t paletteSize(Palette palette) { return palette ? static_cast<const ZokapPalette*>(palette)->count : 0; }

uint32_t getPaletteEntries(Palette palette, uint32_t first, std::span<PaletteEntry> entries) {
  const auto stored = entriesOf(palette, first, entries.size());
  std::ranges::copy(stored, entries.begin());
  return static_cast<uint32_t>(stored.size());
}

uint32_t setPaletteEntries(Palette palette, uint32_t first, std::span<const PaletteEntry> entries) {
  const auto stored = entriesOf(palette, first, entries.size());
  std::ranges::copy(entries.first(stored.size()), stored.begin());
  return static_cast<uint32_t>(stored.size());
}

uint32_t nearestPaletteIndex(Palette palette, uint32_t color) {
  const auto entries = entriesOf(palette, 0, paletteSize(palette));
  if (entries.empty()) return NO_PALETTE_INDEX;
  const auto nearest = std::ranges::min_element(entries, {}, [color](auto e) { return squaredDistance(e, color); });
  return static_cast<uint32_t>(nearest - entries.begin());
}

}  // namespace zokap::platform

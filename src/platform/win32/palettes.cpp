#include "platform/palettes.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "platform/ledger.h"

namespace zokap::platform {
namespace {

static_assert(sizeof(PaletteEntry) == sizeof(PALETTEENTRY));

constexpr WORD LOGPALETTE_VERSION = 0x300;

HPALETTE handleOf(Palette palette) { return static_cast<HPALETTE>(palette); }

}  // namespace

Palette createPalette(std::span<const PaletteEntry> entries) {
  const size_t bytes = sizeof(LOGPALETTE) + entries.size_bytes();
  if (entries.empty() || entries.size() > UINT16_MAX || !admitAllocation(bytes)) return nullptr;
  auto* logical = static_cast<LOGPALETTE*>(std::malloc(bytes));
  if (!logical) return nullptr;
  logical->palVersion = LOGPALETTE_VERSION;
  logical->palNumEntries = static_cast<WORD>(entries.size());
  std::memcpy(logical->palPalEntry, entries.data(), entries.size_bytes());
  HPALETTE palette = CreatePalette(logical);
  std::free(logical);
  if (palette) noteAcquired();
  return palette;
}

void deletePalette(Palette palette) {
  if (palette && DeleteObject(palette)) noteReleased();
}

uint32_t paletteSize(Palette palette) {
  WORD count = 0;
  return palette && GetObjectA(palette, sizeof count, &count) ? count : 0;
}

uint32_t getPaletteEntries(Palette palette, uint32_t first, std::span<PaletteEntry> entries) {
  if (entries.empty() || first >= paletteSize(palette)) return 0;
  return GetPaletteEntries(handleOf(palette), first, entries.size(), reinterpret_cast<PALETTEENTRY*>(entries.data()));
}

uint32_t setPaletteEntries(Palette palette, uint32_t first, std::span<const PaletteEntry> entries) {
  if (entries.empty() || first >= paletteSize(palette)) return 0;
  const auto* source = reinterpret_cast<const PALETTEENTRY*>(entries.data());
  return SetPaletteEntries(handleOf(palette), first, entries.size(), source);
}

uint32_t nearestPaletteIndex(Palette palette, uint32_t color) {
  return palette ? GetNearestPaletteIndex(handleOf(palette), color) : NO_PALETTE_INDEX;
}

}  // namespace zokap::platform

// Palettes as a bitmap record holds them: GDI objects on Windows, and ZokapPalette blocks on POSIX systems.
// A null palette has no entries.
#pragma once

#include <zokap/filter.h>

#include <cstdint>
#include <span>

namespace zokap::platform {

using Palette = void*;
using PaletteEntry = ZokapPaletteEntry;

inline constexpr uint32_t NO_PALETTE_INDEX = 0xFFFFFFFF;

// Takes 1 to 65,535 entries; null on failure.
Palette createPalette(std::span<const PaletteEntry> entries);
void deletePalette(Palette palette);
// Any graphics object that a host has left in a record. They are all deleted as palettes are.
inline void deleteGraphicsObject(void* object) { deletePalette(object); }

uint32_t paletteSize(Palette palette);
// These answer how many entries they moved, which is fewer where the palette ends.
uint32_t getPaletteEntries(Palette palette, uint32_t first, std::span<PaletteEntry> entries);
uint32_t setPaletteEntries(Palette palette, uint32_t first, std::span<const PaletteEntry> entries);

// The first entry closest to a colour given as 0x00BBGGRR, or NO_PALETTE_INDEX.
uint32_t nearestPaletteIndex(Palette palette, uint32_t color);

}  // namespace zokap::platform

// Settles the palette of a conversion to 8 bits or less, and how pixels are matched to it.
#pragma once

#include <cstdint>

#include "colorres/conversion_flags.h"
#include "colorres/match_table.h"

namespace zokap {

struct PaletteRequest {
  uint32_t bits;
  uint32_t flags;
  RGBQUAD* quads;        // optional; optimized colours are written back into its free entries
  uint32_t colorCount;   // 0, or more than the depth has, for all entries
  PaletteHandle handle;  // optional, in place of `quads`

  // Whether the depth exists, and at most one palette is given.
  bool isValid() const;

  // The entries to use, for a destination that has a palette.
  uint32_t entryCount() const;
};

struct DestinationPalette {
  PaletteQuads entries{};
  uint32_t colorCount = 0;
  bool isExact = false;              // every colour of the source has its entry, so there is nothing to dither
  ColorMatchTable* table = nullptr;  // `ownTable`, the thread's cache, or none
  OwnedMatchTable ownTable;
};

Status crsChoosePalette(BitmapRecord& source, PaletteRequest request, DestinationPalette& palette);

}  // namespace zokap

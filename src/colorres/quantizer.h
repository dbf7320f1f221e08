// Chooses a palette for an image that has more colours than the palette has entries. Pixels are counted in a 15-bit
// histogram; colours that dominate it get entries of their own, and the rest is split where its variance is largest.
#pragma once

#include <cstdint>

#include "colorres/match_table.h"
#include "runtime/owners.h"

namespace zokap {

// A range of the colour list, which becomes one palette entry.
struct OptPaletteBox {
  uint32_t firstColor = 0;
  uint32_t colorCount = 0;
  KeyFields mean{};
  KeyFields variance{};

  uint32_t totalVariance() const { return variance[0] + variance[1] + variance[2]; }
};

struct OptPaletteContext {
  OwnedMatchTable histogram;       // the pixels of each key; its block becomes the match table
  HeapArray<uint16_t> colorList;   // the keys that occur, those of one box next to one another
  HeapArray<OptPaletteBox> boxes;  // one for each entry wanted
  uint32_t boxesUsed = 1;
};

// Prepares an empty histogram for a palette of `wantedCount` entries.
Status opalAllocContext(OptPaletteContext& context, uint32_t wantedCount);

// Adds every pixel of the bitmap to the histogram.
Status opalHistogram(OptPaletteContext& context, BitmapRecord& bitmap);

// Fills the entries wanted, ascending by red, green and blue; those that the image has no use for are zero.
// With `reserveOne`, dominant colours may take all entries but one.
void opalQuantize(OptPaletteContext& context, RGBQUAD* palette, bool reserveOne);

// Afterwards, turns the histogram into the table of the entry of every colour that was counted.
OwnedMatchTable opalWriteTable(OptPaletteContext& context);

}  // namespace zokap

// Converts every bitmap of a list in place, as a rule to one palette that all of them share.
#pragma once

#include <cstdint>

#include "bitmap/bitmap_list.h"
#include "colorres/conversion_flags.h"
#include "colorres/match_table.h"

namespace zokap {

// The arguments are those of crsConvertBitmap. Stops at the first failure: the items before it stay converted, and
// the others are unchanged.
Status crsConvertList(BitmapList list, int32_t bits, uint32_t flags, RGBQUAD* quads, PaletteHandle palette,
                      uint32_t colorCount);

// Writes the `colorCount` entries of a palette optimized for all items to `shared`, and its new colours also into the
// free entries of `quads`. The count shrinks when fewer are needed. Unless no entry was free, `table` receives a match
// table for that palette, to be freed with cmatchFreeTable.
Status crsListPalette(BitmapList list, RGBQUAD* quads, RGBQUAD* shared, ColorMatchTable** table, uint32_t* colorCount,
                      bool withSystemColors, PaletteHandle palette);

}  // namespace zokap

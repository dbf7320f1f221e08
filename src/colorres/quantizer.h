// Chooses a palette for an image that has more colours than the palette has entries. Pixels are
// counted in a 15-bit histogram; colours that dominate it get entries of their own, and the rest
// is split again and again where its variance is largest.
#pragma once

#include <cstdint>
#include <span>

#include "colorres/match_table.h"
#include "runtime/owners.h"

namespace zokap {

// A range of the quantiser's colour list, which becomes one palette entry.
struct OptPaletteBox {
  uint32_t firstColor = 0;
  uint32_t colorCount = 0;
  KeyFields mean{};
  KeyFields variance{};

  uint32_t totalVariance() const { return variance[0] + variance[1] + variance[2]; }
};

class OptPaletteContext {
 public:
  // Prepares an empty histogram for a palette of `wantedCount` entries.
  Status allocate(uint32_t wantedCount);

  // Adds every pixel of the bitmap to the histogram.
  Status addBitmap(BitmapRecord& bitmap);

  // Fills `wantedCount` entries, ascending by red, green and blue; entries that the image has no
  // use for are zero. With `reserveOne`, dominant colours may take all entries but one.
  void quantize(RGBQUAD* palette, bool reserveOne);

  // After quantize(): the entry of every colour that was counted. Ends the use of the context.
  OwnedMatchTable takeMatchTable();

 private:
  void countPixel(uint32_t key);
  void halveCounts();
  std::span<uint16_t> keysOf(const OptPaletteBox& box);
  std::span<OptPaletteBox> usedBoxes() { return {boxes_.data(), boxesUsed_}; }
  bool isolateDominantColor();
  void measure(OptPaletteBox& box);
  OptPaletteBox& pickBox();
  void split(OptPaletteBox& box);
  void sortBoxes();

  OwnedMatchTable histogram_;      // pixels per key; its block becomes the match table
  HeapArray<uint16_t> colorList_;  // the keys that occur, each box's next to one another
  HeapArray<OptPaletteBox> boxes_;
  uint32_t boxesUsed_ = 1;
};

}  // namespace zokap

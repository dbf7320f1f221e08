// Colours as 0xRRGGBB numbers, which compare and print well, and bitmaps seen as such colours.
#pragma once

#include <gmock/gmock.h>

#include <cstring>

#include "bitmap/support.h"
#include "colorres/bitmap_conversion.h"
#include "colorres/dither_tables.h"
#include "colorres/palette_sources.h"
#include "support/resources.h"

namespace zokap::test {

using testing::ElementsAre;
using Quads = std::vector<RGBQUAD>;
using Colors = std::vector<Pixel>;

// The reserved byte travels in the fourth byte of the number.
inline constexpr Pixel KEPT = Pixel{ENTRY_KEPT} << 24;
inline constexpr Pixel FREE = Pixel{ENTRY_FREE} << 24;

// An RGBQUAD begins with the blue byte, so on a little-endian machine the cast gives 0xRRGGBB with
// the reserved byte on top.
inline RGBQUAD quadOf(Pixel color) { return std::bit_cast<RGBQUAD>(static_cast<uint32_t>(color)); }
inline Pixel numberOf(RGBQUAD quad) { return std::bit_cast<uint32_t>(quad); }

inline Quads quadsOf(const Colors& colors) {
  Quads quads(colors.size());
  std::ranges::transform(colors, quads.begin(), quadOf);
  return quads;
}

inline Colors numbersOf(std::span<const RGBQUAD> quads) {
  Colors colors(quads.size());
  std::ranges::transform(quads, colors.begin(), numberOf);
  return colors;
}

// 24-bit values leave the reserved byte at 0.
inline Quads randomQuads(int count, uint32_t seed) { return quadsOf(randomPixels(count, 1, 24, seed)[0]); }

inline Colors entriesOf(const BitmapRecord* bitmap) {
  PaletteQuads quads;
  // A wrong colorCount fails the test, but the entries returned are those the palette itself
  // holds.
  EXPECT_EQ(palGetCount(bitmap->palette), bitmap->colorCount);
  return numbersOf({quads.data(), palGetQuads(bitmap->palette, 0, MAX_PALETTE_ENTRIES, quads.data())});
}

inline void setEntries(BitmapRecord* bitmap, const Colors& colors) {
  // The count is set first because palCreate takes it from the record. The new palette is in place
  // before the old one is deleted, so the record never points to a deleted palette.
  bitmap->colorCount = static_cast<uint32_t>(colors.size());
  palDelete(std::exchange(bitmap->palette, palCreate(quadsOf(colors).data(), bitmap->colorCount)));
}

// What a palette bitmap shows. An index beyond its palette fails the test.
inline Pixels shownColors(TestBitmap& bitmap) {
  const Colors entries = entriesOf(bitmap);
  Pixels pixels = bitmap.pixels();
  for (auto& row : pixels) {
    // at() throws on an index past the palette, where operator[] would read beyond the vector.
    for (Pixel& pixel : row) pixel = entries.at(pixel);
  }
  return pixels;
}

inline TestBitmap grayBitmap(const Pixels& pixels, int bits, int lowBit = -1, int highBit = -1) {
  TestBitmap bitmap(pixels, bits);
  bitmap->colorOrder = ORDER_GRAY;
  bitmap->lowBit = lowBit;
  bitmap->highBit = highBit;
  // The field is cleared before the old palette is deleted, so no dangling pointer stays behind.
  palDelete(std::exchange(bitmap->palette, nullptr));
  return bitmap;
}

// A swap-file bitmap whose last row cannot be read.
inline TestBitmap unreadableBitmap() {
  TestBitmap bitmap(randomPixels(5, 3, 24), 24, Storage::SwapFile);
  // Two of the three rows stay in the file, so reading the third finds no bytes.
  EXPECT_TRUE(bmpSwapResize(bitmap, 2 * bitmap->bytesPerLine));
  return bitmap;
}

// The table travels as a pointer and a length, which become null and 0 when the caller gives none.
inline Status convert(BitmapRecord* source, BitmapRecord* destination, int bits, uint32_t flags,
                      Quads* quads = nullptr) {
  return crsConvertBitmap(source, destination, bits, flags, quads ? quads->data() : nullptr,
                          quads ? static_cast<uint32_t>(quads->size()) : 0, nullptr, nullptr, nullptr);
}

}  // namespace zokap::test

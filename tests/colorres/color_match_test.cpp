/*
 * Tests how colours become palette indexes and pixel values. cmatchBuildMap maps one palette onto
 * another, cmatchBuildTable works out the nearest entry for each cell of colours, and
 * cmatchFillRow fills a row with the one value it derives from a colour reference. filled runs the
 * last of these on three pixels and returns the value, so that cases can list plain numbers.
 */
#include "colorres/color_match.h"

#include "bitmap/color_ref.h"
#include "colorres/fill_row.h"
#include "colorres/match_table.h"
#include "colorres/support.h"

namespace zokap::test {
namespace {

TEST(ColorMatch, AMapKeepsRepeatedEntriesApartOnlyInAPaletteThatExtendsTheSource) {
  const Quads source = quadsOf({0x101010, 0x101010});
  IndexMap map{0, 0, 77};
  cmatchBuildMap(source.data(), 2, quadsOf({0x101010, 0x101010, 0}).data(), 3, map);
  EXPECT_THAT(std::span(map).first(3), ElementsAre(0, 1, 77));
  // The mark makes this palette differ from the source, so both source entries go to index 0. The
  // third slot keeps its 77 because the source has two entries.
  cmatchBuildMap(source.data(), 2, quadsOf({0x101010, KEPT | 0x101010}).data(), 2, map);
  EXPECT_THAT(std::span(map).first(3), ElementsAre(0, 0, 77));
}

TEST(ColorMatch, ATableAnswersForTheDarkestCornerOfEachCell) {
  const OwnedMatchTable table(cmatchBuildTable(quadsOf({0, 0xFFFFFF, 0xFF0000}).data(), 3));
  // Entries hold the index plus one. 0x80 starts a cell and is 127 from white but 128 from black;
  // 0x7F belongs to the cell that starts at 0x78, which is nearer to black.
  EXPECT_EQ(table->entries[cmatchKey(quadOf(0x808080))], 2U);
  EXPECT_EQ(table->entries[cmatchKey(quadOf(0x7F7F7F))], 1U);
  EXPECT_EQ(table->entries[0x7C00], 3U);
}

Pixel filled(BitmapRecord* bitmap, uint32_t reference) {
  Blob row(24);
  EXPECT_EQ(cmatchFillRow(bitmap, reference, row.data(), 3), STATUS_OK);
  EXPECT_EQ(pixelOf(row.data(), bitmap->bitsPerPixel, 0), pixelOf(row.data(), bitmap->bitsPerPixel, 2));
  return pixelOf(row.data(), bitmap->bitsPerPixel, 2);
}

// The top bits of an index go into the window: 0xABCD with bits 2 to 9 gives 0xAB << 2 = 0x2AC.
// Gray levels have 16 bits, so 0x8000 becomes 0x200 in a window of ten. A window whose low bit
// lies above its high bit, as 9 and 3, counts as none.
TEST(FillRow, ResolvesEveryKindOfReference) {
  constexpr uint32_t WHITE = 0xFFFFFF, COLOR = crefFromRgb(0x11, 0x22, 0x33);
  const struct {
    int bits;
    uint32_t order, reference;
    Pixel expected;
    int lowBit = -1, highBit = -1;
  } cases[] = {
      {1, ORDER_RGB, WHITE, 1},
      {4, ORDER_RGB, crefFromRgb(250, 0, 0), 9},
      {5, ORDER_RGB, CREF_INDEX | 0xF3, 0x13},
      {8, ORDER_GRAY, CREF_GRAY | 0xFF00, 255},
      {12, ORDER_GRAY, CREF_INDEX | 0xFABC, 0xAB0, 4, 11},
      {12, ORDER_GRAY, CREF_SAMPLE16 | 0xABCD, 0xABC},
      {12, ORDER_GRAY, CREF_GRAY | 0x8000, 0x200, 0, 9},
      {16, ORDER_GRAY, WHITE, 4095, 0, 11},
      {16, ORDER_GRAY, WHITE, 65535, 9, 3},
      {16, ORDER_GRAY, CREF_INDEX | 0xABCD, 0x2AC, 2, 9},
      {16, ORDER_BGR, crefFromRgb(255, 0, 0), 0x7C00},
      {24, ORDER_BGR, COLOR, 0x112233},
      {32, ORDER_RGB, CREF_GRAY | 0x4000, 0x404040},
      {64, ORDER_RGB, COLOR, 0x333322221111},
  };
  for (const auto& c : cases) {
    TestBitmap bitmap(1, 1, c.bits);
    bitmap->colorOrder = c.order;
    bitmap->lowBit = c.lowBit;
    bitmap->highBit = c.highBit;
    EXPECT_EQ(filled(bitmap, c.reference), c.expected) << "case " << &c - cases;
  }
  EXPECT_EQ(filled(grayBitmap({{0}}, 8), 0x404040), 0x40U);
}

TEST(FillRow, SearchesOnlyThePartOfAGrayTableThatTheWindowReaches) {
  TestBitmap bitmap = grayBitmap({{0}}, 16, 4, 5);
  // Bits 4 and 5 reach four entries, so the exact red at index 4 is out of reach and 0x800000 at
  // index 1 is written, as 1 << 4.
  bitmap.setGrayTable(quadsOf({0, 0x800000, 0x707070, 0xFFFFFF, 0xFF0000}));
  EXPECT_EQ(filled(bitmap, crefFromRgb(255, 0, 0)), 0x10U);
  EXPECT_EQ(filled(bitmap, CREF_GRAY | 0x8000), 0x20U);
}

TEST(FillRow, FillsWholeBytesOnlyAtDepthsThatDivideThem) {
  Blob row(3, 0x11);
  ignore(cmatchFillRow(TestBitmap(1, 1, 2), CREF_INDEX | 2, row.data(), 5));
  EXPECT_THAT(row, ElementsAre(0xAA, 0xAA, 0x11));
  ignore(cmatchFillRow(TestBitmap(1, 1, 3), CREF_INDEX | 7, row.data(), 4));
  // Four pixels of 3 bits end inside the second byte, whose low half keeps the A of the previous
  // fill.
  EXPECT_THAT(row, ElementsAre(0xFF, 0xFA, 0x11));
}

}  // namespace
}  // namespace zokap::test

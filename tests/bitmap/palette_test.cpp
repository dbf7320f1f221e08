/*
 * Checks how palettes are filled, read, bounded and classed, and how a color is matched to an
 * entry or carried to another bitmap. Cases stand in tables that one loop runs through, so a new
 * case is one more row. Colors are built with rgb() and grays(), which hide that RGBQUAD stores
 * blue first.
 */
#include "bitmap/color_ref.h"
#include "bitmap/nearest.h"
#include "bitmap/support.h"

namespace zokap::test {
namespace {

using Quads = std::vector<RGBQUAD>;

RGBQUAD rgb(uint8_t red, uint8_t green, uint8_t blue) { return {blue, green, red, 0}; }

Quads grays(std::initializer_list<uint8_t> levels) {
  Quads quads;
  for (const uint8_t level : levels) quads.push_back(rgb(level, level, level));
  return quads;
}

TEST(Palette, FixedPalettesHaveTheirColors) {
  struct Case {
    uint32_t bits, index;
    RGBQUAD color;
  };
  // The index is split into channel bits with red on top, and each channel is scaled to 255 and
  // rounded. Index 0b001'110'10 at 8 bits gives red 1 of 7 = 36, green 6 of 7 = 219 and blue 2 of
  // 3 = 170.
  for (const Case& c : {Case{1, 1, rgb(255, 255, 255)}, Case{2, 2, rgb(170, 170, 170)}, Case{3, 6, rgb(255, 255, 0)},
                        Case{4, 3, rgb(128, 128, 0)}, Case{4, 8, rgb(192, 192, 192)}, Case{4, 12, rgb(0, 0, 255)},
                        Case{5, 0b10'01'1, rgb(170, 85, 255)}, Case{6, 0b01'11'10, rgb(85, 255, 170)},
                        Case{7, 0b10'010'01, rgb(170, 73, 85)}, Case{8, 0b001'110'10, rgb(36, 219, 170)},
                        Case{8, 0b100'101'00, rgb(146, 182, 0)}}) {
    RGBQUAD color{};
    ASSERT_EQ(bmpGetPaletteQuads(TestBitmap(1, 1, c.bits), c.index, 1, &color), STATUS_OK);
    EXPECT_TRUE(sameColor(color, c.color)) << c.bits << " bits, entry " << c.index;
  }
  PaletteQuads quads;
  ASSERT_EQ(palCopyFixed(quads.data(), 0), STATUS_OK);
  EXPECT_EQ(palClassifyGray(quads.data(), 256), GRAY_RISING);
  TestBitmap bitmap(1, 1, 8);
  palDelete(std::exchange(bitmap->palette, nullptr));
  // 33 entries match no depth and are refused; 32 are the 5-bit palette, which is why the
  // comparison below copies palette 5.
  bitmap->colorCount = 33;
  EXPECT_FALSE(bmpSetFixedPalette(bitmap));
  bitmap->colorCount = 32;
  ASSERT_TRUE(bmpSetFixedPalette(bitmap));
  ASSERT_EQ(palCopyFixed(quads.data(), 5), STATUS_OK);
  EXPECT_TRUE(palEqualsQuads(bitmap->palette, quads.data(), 32));
  EXPECT_EQ(palCopyFixed(quads.data(), 9), ERR_BAD_ARGUMENT);
  EXPECT_EQ(palCreate(Quads(257).data(), 257), nullptr);
}

TEST(Palette, EntriesAreReplacedWithinBounds) {
  TestBitmap bitmap(1, 1, 8);
  const Quads quads(10, {1, 2, 3, 4});
  EXPECT_EQ(bmpSetPaletteQuads(bitmap, 250, 10, quads.data()), ERR_BAD_ARGUMENT);
  // In 32 bits, 2 + UINT32_MAX wraps round to 1, so a bounds check on the plain sum would accept
  // this count.
  EXPECT_EQ(bmpSetPaletteQuads(bitmap, 2, UINT32_MAX, quads.data()), ERR_BAD_ARGUMENT);
  ASSERT_EQ(bmpSetPaletteQuads(bitmap, 246, 10, quads.data()), STATUS_OK);
  EXPECT_TRUE(palEqualsQuads(bitmap->palette, palGetFixed(8), 246));
  EXPECT_FALSE(palEqualsQuads(bitmap->palette, palGetFixed(8), 247));

  RGBQUAD last[2] = {};
  EXPECT_EQ(bmpGetPaletteQuads(bitmap, 255, 2, last), ERR_BAD_ARGUMENT);
  // The read is refused because 255 + 2 passes 256, yet the entry that does exist is still
  // delivered, fourth byte included.
  EXPECT_EQ(load<uint32_t>(last), 0x04030201U);

  EXPECT_EQ(palSetQuads(bitmap->palette, 246, 10, palGetFixed(8) + 246), 10U);
  EXPECT_TRUE(palEqualsQuads(bitmap->palette, palGetFixed(8), 256));
}

TEST(Palette, OnlyAPaletteScreenHasOneToCopy) {
  EXPECT_EQ(palCopySystem(), nullptr);
  EXPECT_GT(platform::describeScreen().widthInMillimeters, 0);
  const Quads colors{rgb(1, 2, 3), rgb(4, 5, 6), rgb(7, 8, 9)};
  const PaletteScreen screen(colors, 2);
  const PaletteHandle copy = palCopySystem();
  EXPECT_TRUE(palEqualsQuads(copy, colors.data(), 3));
  palDelete(copy);
}

TEST(Palette, GrayClasses) {
  // A gray palette has an order only if it is an exact ramp. The eight levels here are sevenths of
  // 255 rounded down (145 instead of 146), so they count as gray but unordered.
  const std::pair<Quads, GrayClass> cases[] = {{grays({0, 85, 170, 255}), GRAY_RISING},
                                               {grays({255, 0}), GRAY_FALLING},
                                               {grays({0, 36, 72, 109, 145, 182, 218, 255}), GRAY_UNORDERED},
                                               {grays({128}), GRAY_UNORDERED},
                                               {grays({255}), GRAY_FALLING},
                                               {{rgb(0, 0, 0), rgb(255, 255, 254)}, GRAY_NONE}};
  for (const auto& [quads, expected] : cases) EXPECT_EQ(palClassifyGray(quads.data(), quads.size()), expected);
}

TEST(Palette, AGrayTableIsScannedWithinItsWindowAndItsLength) {
  TestBitmap bitmap(1, 1, 12);
  EXPECT_EQ(bmpIsGray(bitmap), GRAY_RISING);
  bitmap.setGrayTable(grays({1, 2, 3}));
  EXPECT_EQ(bmpIsGray(bitmap), GRAY_RISING);
  bitmap->grayTable[2].rgbRed = 0;
  EXPECT_EQ(bmpIsGray(bitmap), GRAY_NONE);
  // A window of one bit has two values, so the colored entry 2 is no longer looked at. Before this
  // the window is wider than the three-entry table, whose length then ends the scan.
  bitmap->highBit = 0;
  EXPECT_EQ(bmpIsGray(bitmap), GRAY_RISING);
}

TEST(Nearest, PrefersTheEndsForBlackAndWhiteAndTheHueOnATie) {
  struct Case {
    Quads entries;
    uint8_t level;
    int32_t index;
  };
  // Black tries the first entry, then the last, before the middle; white tries the last one first.
  // Reds 10 and 0 are equally far from level 5, and the redder entry wins in either order. An
  // empty palette gives -1.
  for (const Case& c :
       {Case{grays({0, 9, 0}), 0, 0}, Case{grays({9, 0, 0}), 0, 2}, Case{grays({9, 0, 9}), 0, 1},
        Case{grays({255, 9, 255}), 255, 2}, Case{grays({255, 255, 9}), 255, 0}, Case{grays({1, 7, 7}), 7, 1},
        Case{grays({4, 6, 200}), 5, 1}, Case{{rgb(10, 5, 5), rgb(0, 5, 5)}, 5, 0},
        Case{{rgb(0, 5, 5), rgb(10, 5, 5)}, 5, 1}, Case{{}, 0, -1}}) {
    EXPECT_EQ(cmatchNearest(c.entries.data(), c.entries.size(), c.level, c.level, c.level), c.index);
  }
}

TEST(ColorReference, ShowsTheSameColorInTheTarget) {
  TestBitmap color(1, 1, 24);
  TestBitmap eight(1, 1, 3);
  TestBitmap sixteen(1, 1, 4);
  TestBitmap gray(1, 1, 12);
  TestBitmap tabled(1, 1, 12);
  tabled.setGrayTable({rgb(0, 128, 0), rgb(120, 120, 120), rgb(255, 255, 255)});
  struct Case {
    const BitmapRecord *target, *source;
    uint32_t reference, expected;
  };
  // An index is looked up in the source and then matched in the target: 9 is red in the 4-bit
  // palette, hence 0x0000FF in color and entry 4 at 3 bits. An index past the end, or a source
  // without a palette, gives black.
  for (const Case& c :
       {Case{color, nullptr, CREF_GRAY | 0x8000, 0x808080}, Case{gray, nullptr, CREF_GRAY | 0x8000, CREF_GRAY | 0x8000},
        Case{tabled, nullptr, CREF_GRAY | 0x8000, CREF_INDEX | 1},
        Case{sixteen, nullptr, CREF_GRAY | 0x8000, CREF_INDEX | 7},
        Case{sixteen, sixteen, CREF_INDEX | 3, CREF_INDEX | 3}, Case{eight, sixteen, CREF_INDEX | 9, CREF_INDEX | 4},
        Case{color, sixteen, CREF_INDEX | 9, 0x0000FF}, Case{color, sixteen, CREF_INDEX | 99, 0},
        Case{sixteen, color, CREF_INDEX | 9, CREF_INDEX}, Case{sixteen, color, 0xF00000, CREF_INDEX | 12}}) {
    EXPECT_EQ(bmpResolveColor(c.target, c.source, c.reference), c.expected) << std::hex << c.reference;
  }
}

}  // namespace
}  // namespace zokap::test

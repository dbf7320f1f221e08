/*
 * Tests the two stages behind an optimized palette. opalCollectColors lists the distinct colours
 * of a bitmap; opalBuild returns those if they fit, and otherwise splits a histogram of five bits
 * a channel into boxes and takes their means. In both, count goes in as the capacity and comes out
 * as the number of entries. When colours had to be merged, opalBuild also sets quantized and hands
 * over a match table, which Built then owns.
 */
#include "colorres/optimized_palette.h"

#include <set>

#include "colorres/color_collection.h"
#include "colorres/support.h"

namespace zokap::test {
namespace {

// Without an array the walk only counts, and the 0 passed in is no limit.
uint32_t countColors(BitmapRecord* bitmap) {
  uint32_t count = 0;
  EXPECT_EQ(opalCollectColors(bitmap, &count, nullptr), STATUS_OK);
  return count;
}

Colors collect(BitmapRecord* bitmap) {
  PaletteQuads quads;
  uint32_t count = quads.size();
  EXPECT_EQ(opalCollectColors(bitmap, &count, quads.data()), STATUS_OK);
  return numbersOf({quads.data(), count});
}

TEST(ColorCollection, StoresEachColorOnceInTheOrderMet) {
  TestBitmap repeats({{2, 1, 0, 2}}, 3);
  // A mark does not make a colour different: entry 2 is met first and keeps its mark, and entry 0
  // then adds nothing.
  setEntries(repeats, {0x112233, 0x445566, KEPT | 0x112233});
  EXPECT_THAT(collect(repeats), ElementsAre(KEPT | 0x112233, 0x445566));

  TestBitmap rgb({{0x0A141E, 1}, {1, 0x0A141E}}, 24);
  rgb->colorOrder = ORDER_RGB;
  EXPECT_THAT(collect(rgb), ElementsAre(0x1E140A, 0x010000));
  // The top bit of a 16-bit pixel is not part of the colour, so both pixels are the same; blue 16
  // of 31 widens to 0x84.
  EXPECT_THAT(collect(TestBitmap({{0xFC10, 0x7C10}}, 16)), ElementsAre(0xFF0084));
  EXPECT_THAT(collect(TestBitmap({{0xFFFF'1100'2200'3300, 0x0000'11FF'22FF'33FF}}, 64)), ElementsAre(0x112233));
  // A window's value is stored as it stands: 0xA becomes 0x0A and is not stretched to a byte.
  EXPECT_THAT(collect(grayBitmap({{0x0A0, 0xFAF, 0x010}}, 12, 4, 7)), ElementsAre(0x0A0A0A, 0x010101));
}

TEST(ColorCollection, CountsDeepGrayInFullButStoresItsTopByte) {
  TestBitmap bitmap = grayBitmap({{0x1200, 0x1201, 0x0112, 0x1200}}, 16);
  EXPECT_EQ(countColors(bitmap), 3U);
  EXPECT_THAT(collect(bitmap), ElementsAre(0x121212, 0x010101));
  bitmap.setGrayTable(Quads(1 << 16, quadOf(0x123456)));
  EXPECT_EQ(countColors(bitmap), 1U);
}

TEST(ColorCollection, EndsAsSoonAsTheAnswerIsSettled) {
  ProgressLog log;
  Quads quads(3);
  // An answer of one more than the capacity says that the colours do not fit. The spare third quad
  // shows that the array is not written past the capacity.
  uint32_t count = 2;
  EXPECT_EQ(opalCollectColors(TestBitmap({{1, 2}, {2, 3}, {4, 5}, {6, 7}}, 24), &count, quads.data()), STATUS_OK);
  EXPECT_EQ(count, 3U);
  EXPECT_THAT(numbersOf(quads), ElementsAre(1, 2, 0));
  EXPECT_EQ(countColors(TestBitmap({{0, 1}, {0, 0}}, 1)), 2U);
  // The third colour turns up in the second of four rows, so progress jumps from 25 to 100. The
  // other bitmap shows both its possible colours in the first row.
  EXPECT_THAT(log.values, ElementsAre(0, 25, 100, 0, 100));
}

TEST(ColorCollection, AnInterruptedWalkLeavesTheCount) {
  uint32_t count = 77;
  EXPECT_EQ(opalCollectColors(unreadableBitmap(), &count, nullptr), ERR_READ);
  const ProgressLog log(100, 5);
  EXPECT_EQ(opalCollectColors(TestBitmap(2, 2, 24), &count, nullptr), 5);
  EXPECT_EQ(count, 77U);
  failEveryAllocation([](ResourceWatch& watch, long n) {
    TestBitmap bitmap(2, 2, 24);
    uint32_t found = 0;
    const Status status = watch.failing(n, [&] { return opalCollectColors(bitmap, &found, nullptr); });
    // The log above is still in force and stops at 100, so a run without a refused allocation ends
    // with 5.
    EXPECT_EQ(status, watch.refused() ? ERR_NO_MEMORY : 5);
  });
}

TEST(ColorCollection, KeepsToTheHostsRegionWithinTheBitmap) {
  struct Region {
    // The rectangle reaches past the 3 by 2 bitmap and has to be clipped.
    static Status ZOKAP_CALL bounds(BitmapRecord*, void*, RECT* rect) {
      *rect = {0, 1, 9, 9};
      return STATUS_OK;
    }
    static Status ZOKAP_CALL spanCount(BitmapRecord*, uint32_t* count) {
      *count = 4;
      return STATUS_OK;
    }
    static Status ZOKAP_CALL spans(BitmapRecord*, uint32_t, uint32_t* pairs, uint32_t* count) {
      // Each pair is a start and an excluded end, here column 0 and columns 2 to 8. The count is
      // of numbers, not of pairs.
      std::ranges::copy(std::array{0, 1, 2, 9}, pairs);
      *count = 4;
      return STATUS_OK;
    }
  };
  const HookScope hooks;
  thrHookTable.bmpHookBoundsRect = Region::bounds;
  thrHookTable.bmpHookRowSpanCount = Region::spanCount;
  thrHookTable.bmpHookRowSpans = Region::spans;
  EXPECT_THAT(collect(TestBitmap({{1, 2, 3}, {4, 5, 6}}, 24)), ElementsAre(4, 6));
}

struct Built {
  Colors palette;
  uint32_t quantized = 77;
  OwnedMatchTable table;
};

Built build(BitmapRecord* bitmap, uint32_t count, bool reserveOne = false) {
  Built built;
  // Prefilled, as quantized is with 77, so that an entry opalBuild counts but does not write shows
  // up.
  Quads quads(count, quadOf(0xDEADBEEF));
  ColorMatchTable* table = nullptr;
  EXPECT_EQ(opalBuild(bitmap, quads.data(), &count, &table, &built.quantized, reserveOne), STATUS_OK);
  built.palette = numbersOf({quads.data(), count});
  built.table.reset(table);
  return built;
}

// One row with so many pixels of each colour.
TestBitmap population(std::initializer_list<std::pair<Pixel, int>> counts) {
  Colors row;
  for (const auto& [color, count] : counts) row.insert(row.end(), count, color);
  return {{row}, 24};
}

TEST(OptimizedPalette, IsExactAndSilentWhenTheColorsFit) {
  const ProgressLog log;
  const Built own = build(TestBitmap(3, 3, 4), 256);
  EXPECT_EQ(own.palette, numbersOf({palGetFixed(4), 16}));
  const Built collected = build(TestBitmap({{0x020000, 0x01FF00, 0x010001, 0x020000}}, 24), 3);
  // Entries come out sorted, not in the order in which the colours are met.
  EXPECT_THAT(collected.palette, ElementsAre(0x010001, 0x01FF00, 0x020000));
  EXPECT_FALSE(own.quantized || own.table || collected.quantized || collected.table);
  EXPECT_TRUE(log.values.empty());
}

// In five bits the greens are 31 and 29, the reds 2 three times and 6. The mean of green over six
// pixels is 60 / 6 = 10, which parts the two groups. The reds average 12 / 4 = 3, widened to 0x18,
// and the greens 30, widened to 0xF7.
TEST(OptimizedPalette, SplitsAtTheMeanOfTheWidestAxis) {
  EXPECT_THAT(build(population({{0x00F800, 1}, {0x100000, 3}, {0x00E800, 1}, {0x300000, 1}}), 2).palette,
              ElementsAre(0x00F700, 0x180000));
  // The five colours fill two cells, which leaves entries over.
  EXPECT_THAT(build(TestBitmap({{0xF8, 0xF9, 0xFA, 0x80, 0x81}}, 24), 4).palette, ElementsAre(0x84, 0xFF, 0, 0));
}

// Five of nine pixels give 0x40 its own entry, and the rest share the other: 62 / 4 = 15, or 0x7B.
// Four of eight are not enough: the split falls at 94 / 8 = 11, and 0x00 and 0x40 average 32 / 6 =
// 5, or 0x29.
TEST(OptimizedPalette, ADominantColorGetsAnEntryWhenTheReserveAllows) {
  const auto image = [](int dominant) { return population({{0x00, 2}, {0x40, dominant}, {0xF8, 2}}); };
  EXPECT_THAT(build(image(5), 2, true).palette, ElementsAre(0x42, 0x7B));
  EXPECT_THAT(build(image(4), 2, true).palette, ElementsAre(0x29, 0xFF));
  EXPECT_THAT(build(image(5), 2, false).palette, ElementsAre(0x29, 0xFF));
}

TEST(OptimizedPalette, AFullCounterHalvesTheOthersButForgetsNone) {
  // 30,000 against 32,769 pixels would give level 14; halved, and with 10,000 more counted in full, they give 11.
  EXPECT_THAT(build(population({{0xF8, 30000}, {0x00, 42768}}), 1).palette, ElementsAre(0x5A));
  // The 70,000 pixels fill their counter while 0xF8 has a count of 1. Halved to nothing, it would
  // lose its entry 0xFF.
  EXPECT_THAT(build(population({{0xF8, 1}, {0x01, 1}, {0x00, 70000}}), 2).palette, ElementsAre(0, 0xFF));
}

TEST(OptimizedPalette, TheTableLeadsEveryColorToTheEntryThatIsItsBoxesMean) {
  const Pixels image = randomPixels(40, 40, 24);
  const Built built = build(TestBitmap(image, 24), 100);
  ASSERT_TRUE(built.quantized == 1 && built.palette.size() == 100 && std::ranges::is_sorted(built.palette));

  std::vector<std::array<uint32_t, 4>> sums(100);
  std::set<uint32_t> keys;
  for (const Colors& row : image) {
    for (const Pixel color : row) {
      // The sums use the same five bits a channel as the key, because the histogram sees no more
      // of a colour.
      auto& [red, green, blue, pixels] = sums.at(built.table->index(*keys.insert(cmatchKey(quadOf(color))).first));
      red += color >> 19, green += color >> 11 & 31, blue += color >> 3 & 31, ++pixels;
    }
  }
  for (size_t i = 0; i < sums.size(); ++i) {
    const auto [red, green, blue, pixels] = sums[i];
    // Only the upper five bits are the mean; the lower three come from widening it.
    EXPECT_EQ(built.palette[i] & 0xF8F8F8, red / pixels << 19 | green / pixels << 11 | blue / pixels << 3);
  }
  // Zero marks a cell without an answer, so exactly the keys that occur in the image are filled.
  EXPECT_EQ(std::ranges::count(built.table->entries, 0U), static_cast<ptrdiff_t>(MATCH_KEY_COUNT - keys.size()));
}

// With 18 million pixels at the two ends of red, its squared distances add up to just over 2^32.
TEST(OptimizedPalette, VariancesOfAVeryLargeImageDoNotWrap) {
  TestBitmap bitmap(1024, 18'000, 16);
  Blob row(2048);
  // Red alternates between 0 and 31, while x / 2 gives both halves the same 512 mixtures of green
  // and blue. Red is therefore the axis to split, and both entries share the means 7 and 15,
  // widened to 0x39 and 0x7B.
  for (int x = 0; x < 1024; ++x) setPixelOf(row.data(), 16, x, (x & 1) * 0x7C00 + x / 2);
  for (int y = 0; y < bitmap->height; ++y) bitmap.setRow(y, row);
  EXPECT_THAT(build(bitmap, 2).palette, ElementsAre(0x00397B, 0xFF397B));
}

TEST(OptimizedPalette, ReturnsWhatStopsIt) {
  PaletteQuads quads;
  uint32_t count = 0, quantized = 0;
  const auto attempt = [&](BitmapRecord* bitmap) {
    return opalBuild(bitmap, quads.data(), &count, nullptr, &quantized, 0);
  };
  EXPECT_EQ(attempt(TestBitmap()), ERR_NO_BITMAP);
  // The count is still 0 here, and a palette without room is refused.
  EXPECT_EQ(attempt(TestBitmap(1, 1, 24)), ERR_BAD_ARGUMENT);
  for (const uint32_t wanted : {2, 256}) {  // the histogram meets the bad row; the collection meets it
    count = wanted;
    EXPECT_EQ(attempt(unreadableBitmap()), ERR_READ);
  }
}

}  // namespace
}  // namespace zokap::test

/*
 * Checks that crsConvertList converts the bitmaps of a list in order and, without CRSB_NO_TABLE,
 * gives them one palette. Entries the caller marks FREE take colours of the items, the others keep
 * their place, and the result is written back to the caller's array. The tests look at copies of
 * the items through shownBy and entriesOf. The thread's colour cache, and the items from a failing
 * one onwards, must come out as they were.
 */
#include "colorres/list_conversion.h"

#include "bitmap/test_list.h"
#include "colorres/support.h"

namespace zokap::test {
namespace {

Pixels shownBy(const TestList& list, uint32_t index) {
  TestBitmap item = list.copyOf(index);
  return shownColors(item);
}

// The second image is green alone and still gets all four entries; with CRSB_NO_TABLE its palette
// holds green only.
TEST(ListConversion, AllItemsShareOnePaletteMadeOfAllTheirColors) {
  const std::vector<Pixels> images{{{0xFF0000, 0}}, {{0x00FF00}}, {{0x0000FF, 0xFF0000}}};
  const TestList list(images, 24);
  ASSERT_EQ(crsConvertList(list, 2, CRSB_OPTIMIZED | CRSB_BGR, nullptr, nullptr, 0), STATUS_OK);
  for (uint32_t i = 0; i < images.size(); ++i) {
    EXPECT_THAT(entriesOf(list.copyOf(i)), ElementsAre(0, 0x0000FF, 0x00FF00, 0xFF0000));
    EXPECT_EQ(shownBy(list, i), images[i]);
  }

  const TestList separate(images, 24);
  ASSERT_EQ(crsConvertList(separate, 2, CRSB_NO_TABLE, nullptr, nullptr, 0), STATUS_OK);
  EXPECT_THAT(entriesOf(separate.copyOf(1)), ElementsAre(0x00FF00));
}

TEST(ListConversion, PalettesAreMergedAroundTheCallersEntriesWhileTheyFit) {
  const auto sharedPalette = [](Quads quads) {
    TestList list({}, 1);
    for (const Colors& entries : {Colors{0x310000, 0x110000}, Colors{0x210000, 0x110000}}) {
      TestBitmap item({{0, 1}}, 1);
      setEntries(item, entries);
      list.append(std::move(item));
    }
    EXPECT_EQ(crsConvertList(list, 4, 0, quads.data(), nullptr, quads.size()), STATUS_OK);
    EXPECT_EQ(entriesOf(list.copyOf(1)), numbersOf(quads));
    return numbersOf(quads);
  };
  // The three free places take the three distinct colours in ascending order, around the kept
  // entry.
  EXPECT_THAT(sharedPalette(quadsOf({0xFFFFFF, FREE, FREE, KEPT | 5, FREE})),
              ElementsAre(0xFFFFFF, 0x110000, 0x210000, KEPT | 5, 0x310000));
  // Two places are left for three colours. In five bits 0x21 and 0x31 are 4 and 6; their mean 5
  // widens to 0x29, and 0x11 becomes 0x10.
  EXPECT_THAT(sharedPalette(quadsOf({0xFFFFFF, FREE, FREE})), ElementsAre(0xFFFFFF, 0x100000, 0x290000));
}

TEST(ListConversion, OnlyUnusedEntriesAtTheEndAreCutOff) {
  const TestList list({{{0x00FF00}}}, 24);
  Quads quads = quadsOf({FREE, FREE, KEPT | 5, FREE, FREE});
  ASSERT_EQ(crsConvertList(list, 4, 0, quads.data(), nullptr, 5), STATUS_OK);
  // Entry 1 is unused too, but it stays, as black, because cutting it would move the kept entry
  // from index 2.
  EXPECT_THAT(entriesOf(list.copyOf(0)), ElementsAre(0x00FF00, 0, KEPT | 5));
}

TEST(ListConversion, AHandleGivesTheFixedEntriesAndWhatItLacksIsFree) {
  const ResourceWatch watch;
  const TestList list({{{0x00FF00}}}, 24);
  PaletteQuads shared;
  ColorMatchTable* table = nullptr;
  // Nine entries are asked for and the handle gives two. Green takes the third, and the six left
  // over at the end are cut off.
  uint32_t count = 9;
  ASSERT_EQ(crsListPalette(list, nullptr, shared.data(), &table, &count, false, TestBitmap(1, 1, 1)->palette),
            STATUS_OK);
  EXPECT_THAT(numbersOf({shared.data(), count}), ElementsAre(0, 0xFFFFFF, 0x00FF00));
  EXPECT_EQ(cmatchFreeTable(table), STATUS_OK);
}

TEST(ListConversion, TheThreadsOlderCacheIsNeitherUsedNorLost) {
  // This table belongs to the reversed palette and would lead dark to 1 and light to 0, so the
  // expected 0, 1 shows that it was not consulted.
  const OwnedMatchTable older(cmatchBuildTable(quadsOf({0xFFFFFF, 0}).data(), 2));
  thrSetColorCache(older.get());
  for (const uint32_t flags : {CRSB_OPTIMIZED, CRSB_CALLER_PALETTE, CRSB_CALLER_PALETTE | CRSB_BGR}) {
    const TestList list({{{0x101010, 0xF0F0F0}}}, 24);
    Quads noneFree = quadsOf({0x202020, 0xE0E0E0});
    EXPECT_EQ(crsConvertList(list, 1, flags, noneFree.data(), nullptr, 2), STATUS_OK);
    EXPECT_THAT(list.images()[0][0], ElementsAre(0, 1));
    EXPECT_EQ(thrGetColorCache(), older.get());
  }
  // The thread must not keep a pointer to a table that is freed when the test ends.
  thrSetColorCache(nullptr);
}

TEST(ListConversion, StopsAtTheFirstItemThatFails) {
  TestList list({}, 1);
  // An empty list has no colours to make a palette from, whereas with a caller's palette there is
  // simply nothing to do.
  EXPECT_EQ(crsConvertList(list, 8, CRSB_OPTIMIZED, nullptr, nullptr, 0), ERR_NO_BITMAP);
  EXPECT_EQ(crsConvertList(list, 8, CRSB_CALLER_PALETTE, nullptr, nullptr, 0), STATUS_OK);
  EXPECT_EQ(crsConvertList(list, 9, 0, nullptr, nullptr, 0), ERR_BAD_ARGUMENT);

  list.append({{{1}}, 1});
  // The window from 9 to 8 makes this item fail, after the first is converted and before the third
  // is reached.
  list.append(grayBitmap({{2}}, 16, 9, 8));
  list.append({{{1}}, 1});
  EXPECT_EQ(crsConvertList(list, 24, CRSB_BGR, nullptr, nullptr, 0), ERR_BAD_ARGUMENT);
  EXPECT_EQ(list.images(), (std::vector<Pixels>{{{0xFFFFFF}}, {{2}}, {{1}}}));
}

TEST(ListConversion, EveryFailingAllocationLeavesEachItemConvertedOrAsItWas) {
  const std::vector<Pixels> images{{{0xFF0000, 0}}, {{0x00FF00}}};
  for (const uint32_t flags : {CRSB_OPTIMIZED, CRSB_CALLER_PALETTE}) {
    failEveryAllocation([&](ResourceWatch& watch, long n) {
      const TestList list(images, 24);
      Quads quads = quadsOf(flags == CRSB_OPTIMIZED ? Colors{0, FREE, FREE, FREE} : Colors{0, 1, 0xFF0000, 0x00FF00});
      const Status status = watch.failing(n, [&] { return crsConvertList(list, 2, flags, quads.data(), nullptr, 4); });
      // Items are converted in order, so the depth of the last one tells whether all were done.
      EXPECT_EQ(status, list.copyOf(1)->bitsPerPixel == 2 ? STATUS_OK : ERR_NO_MEMORY);
      for (uint32_t i = 0; i < images.size(); ++i) {
        EXPECT_EQ(list.copyOf(i)->bitsPerPixel == 2 ? shownBy(list, i) : list.images()[i], images[i]);
      }
      EXPECT_EQ(thrGetColorCache(), nullptr);
    });
  }
}

}  // namespace
}  // namespace zokap::test

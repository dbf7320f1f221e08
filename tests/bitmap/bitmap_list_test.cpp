/*
 * Checks a bitmap list through its public calls, with one-pixel images whose values show which
 * item went where. The cases cover who owns the pixels after each move, refused arguments, and
 * what is left when an allocation fails. An item that the list has accepted belongs to it, so the
 * tests blank their own record afterwards instead of freeing it.
 */
#include "bitmap/bitmap_list.h"

#include "bitmap/test_list.h"
#include "support/resources.h"

namespace zokap::test {
namespace {

// Images of one pixel, known by its value.
std::vector<Pixels> numbered(std::initializer_list<Pixel> numbers) {
  std::vector<Pixels> images;
  for (const Pixel number : numbers) images.push_back({{number}});
  return images;
}

TEST(BitmapList, ItemsChangePlacesAndOwnersWithoutALeak) {
  const ResourceWatch watch;
  const TestList list(numbered({0, 1, 2, 3, 4}), 8);
  TestBitmap taken;
  ASSERT_EQ(bmlRemove(list, 3, taken), STATUS_OK);
  ASSERT_EQ(bmlInsert(list, 1, nullptr), STATUS_OK);
  // Fills the empty place made by the insertion: 0 1 2 4 became 0 _ 1 2 4, and now 0 3 1 2 4. The
  // list then owns the pixels, so `taken` is blanked to prevent a second free.
  ASSERT_EQ(bmlSetItem(list, 1, taken), STATUS_OK);
  *taken.get() = {};
  EXPECT_EQ(list.images(), numbered({0, 3, 1, 2, 4}));

  // An index past the end appends. The next call asks for 100 items from index 3, but stops at the
  // end and leaves 0 3 1.
  ASSERT_EQ(bmlInsert(list, 99, nullptr), STATUS_OK);
  EXPECT_EQ(bmlDelete(list, 3, 100), STATUS_OK);
  EXPECT_EQ(bmlDelete(list, 0, 1), STATUS_OK);
  EXPECT_EQ(list.images(), numbered({3, 1}));
  EXPECT_EQ(bmlDelete(list, 0, BML_END), STATUS_OK);
  EXPECT_EQ(list.images(), numbered({}));
}

TEST(BitmapList, RefusesWhatItDoesNotHold) {
  const TestList list(numbered({0}), 8);
  TestList other;
  BitmapRecord item{};
  uint32_t count = 0;
  // The list holds one item, so index 1 is the first one out of range. A count of zero is refused
  // too.
  for (const Status status :
       {bmlCreate(nullptr), bmlDestroy(0), bmlGetCount(0, &count), bmlGetCount(list, nullptr), bmlInsert(0, 0, nullptr),
        bmlGetItem(list, 1, &item), bmlGetItem(list, 0, nullptr), bmlSetItem(list, 1, &item), bmlRemove(list, 1, &item),
        bmlDelete(list, 0, 0), bmlDelete(list, 1, 1), bmlCopy(other.out(), list, 0, 0), bmlCopy(nullptr, list, 0, 1),
        bmlExtract(other.out(), list, 1, 1), bmlExtract(nullptr, list, 0, 1)}) {
    EXPECT_EQ(status, ERR_BAD_ARGUMENT);
  }
  EXPECT_EQ(list.images(), numbered({0}));
}

TEST(BitmapList, AnItemThatFindsNoRoomStaysTheCallers) {
  failEveryAllocation([](ResourceWatch& watch, long n) {
    TestBitmap item(2, 2, 8);
    TestList list;
    const Status status = watch.failing(n, [&] {
      TRY_OK(bmlCreate(list.out()));
      return bmlInsert(list, BML_END, item);
    });
    EXPECT_EQ(status, watch.refused() ? ERR_NO_MEMORY : STATUS_OK);
    // After a failure the item keeps its pixels and frees them itself.
    if (status == STATUS_OK) *item.get() = {};
  });
}

TEST(BitmapList, CopyingAndExtractingHappenWhollyOrNotAtAll) {
  for (const auto operation : {bmlCopy, bmlExtract}) {
    failEveryAllocation([&](ResourceWatch& watch, long n) {
      const TestList list(numbered({0, 1, 2, 3}), 8);
      TestList made;
      const Status status = watch.failing(n, [&] { return operation(made.out(), list, 1, 2); });
      if (status == STATUS_OK) {
        EXPECT_EQ(made.images(), numbered({1, 2}));
      } else {
        EXPECT_TRUE(status == ERR_NO_MEMORY && !made);
      }
      // Of items 0 to 3, two are taken from index 1. A successful extraction leaves 0 and 3; a
      // copy, or either operation when it fails, leaves all four.
      const bool moved = status == STATUS_OK && operation == bmlExtract;
      EXPECT_EQ(list.images(), moved ? numbered({0, 3}) : numbered({0, 1, 2, 3}));
    });
  }
}

}  // namespace
}  // namespace zokap::test

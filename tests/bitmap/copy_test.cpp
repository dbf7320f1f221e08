/*
 * Compares rectangle copies and trims with a plain pixel-by-pixel model, then checks that whole
 * and partial copies own their gray table and leave the target alone on failure. A last test
 * covers the progress counter, whose reported values are collected in a log.
 */
#include "bitmap/copy.h"

#include <cstring>

#include "bitmap/support.h"
#include "support/resources.h"

namespace zokap::test {
namespace {

struct Rectangle {
  int32_t left, top, width, height;
};

// The model for a cut: pixels outside the source stay 0. Coordinates are added in 64 bits, because
// a left edge of INT32_MAX plus 8 would overflow 32. A negative sum turns into a huge unsigned
// number, so one comparison rejects both sides.
Pixels cutOut(const Pixels& pixels, Rectangle r) {
  Pixels part(r.height, std::vector<Pixel>(r.width));
  for (int64_t y = 0; y < r.height; ++y) {
    for (int64_t x = 0; x < r.width; ++x) {
      const auto row = static_cast<uint64_t>(r.top + y);
      const auto column = static_cast<uint64_t>(r.left + x);
      if (row < pixels.size() && column < pixels[0].size()) part[y][x] = pixels[row][column];
    }
  }
  return part;
}

TEST(Copy, ARectangleGetsItsPixelsAndNoneOfThePadding) {
  for (const int bits : DEPTHS) {
    const Pixels pixels = randomPixels(13, 5, bits);
    for (const Storage storage : losslessStorages(bits)) {
      TestBitmap source(13, 5, bits, storage);
      // The padding is filled with ones. A 20-pixel cut from a 13-pixel row must still give zeros
      // from column 13 on, so any padding copied along would show.
      source.setPixels(pixels, 0xFF);
      for (const Rectangle r : {Rectangle{0, 0, 20, 5}, Rectangle{3, 1, 4, 3}, Rectangle{1, -1, 19, 9},
                                Rectangle{2, 4, 19, 2}, Rectangle{-5, 0, 30, 2}, Rectangle{-3, 2, 9, 1},
                                Rectangle{13, 0, 2, 2}, Rectangle{INT32_MAX, INT32_MIN, 9, 2}}) {
        SCOPED_TRACE(testing::Message() << bits << " bits in " << storage << " from column " << r.left);
        TestBitmap part;
        ASSERT_EQ(bmpCopyRect(part, source, r.left, r.top, r.width, r.height), STATUS_OK);
        ASSERT_EQ(part.pixels(), cutOut(pixels, r));
      }
    }
  }
}

TEST(Copy, TrimKeepsWhatTheRectangleCovers) {
  const ResourceWatch watch;
  const Pixels pixels = randomPixels(100, 50, 4);
  TestBitmap bitmap(pixels, 4);
  // Trimming clips to the bitmap instead of adding blank pixels, so a rectangle that starts at
  // column 100 of 100 leaves nothing and is refused.
  EXPECT_EQ(bmpTrim(bitmap, 100, 0, 5, 5), ERR_INVALID_VALUE);
  EXPECT_EQ(bmpTrim(bitmap, 9, 9, -5, 5), ERR_INVALID_VALUE);
  EXPECT_EQ(bmpCopyRect(nullptr, bitmap, 0, 0, 5, -5), ERR_INVALID_VALUE);
  // Rows -10 to 19 cover rows 0 to 19, and columns 11 to 99 remain: 89 by 20 pixels.
  ASSERT_EQ(bmpTrim(bitmap, 11, -10, INT32_MAX, 30), STATUS_OK);
  EXPECT_EQ(bitmap.pixels(), cutOut(pixels, {11, 0, 89, 20}));
}

// A copy that fails leaves the target's record as it was, as a rectangle's does.
TEST(Copy, TakesItsOwnGrayTableOrFails) {
  for (const bool whole : {true, false}) {
    failEveryAllocation([whole](ResourceWatch& watch, long n) {
      TestBitmap source(2, 2, 12);
      source->lowBit = 10;
      // With the low bit at 10, a 12-bit sample has two significant bits, hence four table
      // entries.
      source.setGrayTable({{1}, {2}, {3}, {4}});
      TestBitmap copy;
      // Marks the empty target, so that a failed copy which cleared or half filled the record is
      // noticed.
      copy->width = 7;
      const BitmapRecord before = *copy.get();
      const Status result =
          watch.failing(n, [&] { return whole ? bmpCopy(copy, source) : bmpCopyRect(copy, source, 0, 0, 2, 2); });
      // The source goes first: a table shared with the copy would be gone by the time it is read
      // below.
      bmpFree(source);
      ASSERT_EQ(bmpIsAllocated(copy), result == STATUS_OK);
      if (result == STATUS_OK) {
        EXPECT_TRUE(copy->lowBit == 10 && copy->grayTable[3].rgbBlue == 4);
      } else {
        EXPECT_EQ(result, ERR_NO_MEMORY);
        EXPECT_EQ(std::memcmp(copy.get(), &before, sizeof before), 0) << (whole ? "bmpCopy" : "bmpCopyRect");
      }
    });
  }
}

TEST(Progress, LandsOnItsEndAndReportsOnlyChanges) {
  const auto reports = [](uint32_t units, uint32_t start, uint32_t end) {
    ProgressLog log;
    {
      const QuietProgress quiet;
      // If this call were reported, the log would begin with an additional 0.
      EXPECT_EQ(Progress(1).begin(), STATUS_OK);
    }
    Progress progress(units, start, end);
    EXPECT_EQ(progress.begin(), STATUS_OK);
    for (uint32_t i = 0; i < units; ++i) EXPECT_EQ(progress.advance(), STATUS_OK);
    return log.values;
  };
  EXPECT_EQ(reports(3, 0, 100), (std::vector{0, 33, 66, 100}));
  EXPECT_EQ(reports(500, 48, 50), (std::vector{48, 49, 50}));
  // With no units there is no step that could report the end, so the start stands alone.
  EXPECT_EQ(reports(0, 0, 100), (std::vector{0}));
}

}  // namespace
}  // namespace zokap::test

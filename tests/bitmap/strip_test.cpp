/*
 * Checks bitmaps kept as compressed strips of rows, where one strip at a time is expanded for
 * access. Changes reach the compressed data when another strip is entered or stripFlush is called,
 * so several tests move between rows on purpose. One-bit strips must return the exact pixels,
 * while 24-bit strips are compared within a tolerance. Flips and turns are measured against
 * turnedClockwise, a plain version that works on single pixels.
 */
#include <algorithm>

#include "bitmap/strip/access.h"
#include "bitmap/strip/turn.h"
#include "bitmap/support.h"
#include "platform/modules.h"
#include "support/resources.h"

namespace zokap::test {
namespace {

Pixels turnedClockwise(const Pixels& pixels) {
  Pixels turned(pixels[0].size());
  // Walking the rows from the bottom up puts the lowest pixel of each column first: {{1, 2}, {3,
  // 4}} becomes {{3, 1}, {4, 2}}. There must be at least one row, as the first gives the new
  // height.
  for (auto row = pixels.rbegin(); row != pixels.rend(); ++row) {
    for (size_t x = 0; x < turned.size(); ++x) turned[x].push_back((*row)[x]);
  }
  return turned;
}

TEST(Strips, OnlyAChangedStripIsCompressedAndOnlyWhenItIsLeft) {
  TestBitmap bitmap(64, 40, 1, Storage::Strips);
  const StripEntry* strips = stripStore(bitmap)->strips();
  // 40 rows make strips of 16, 16 and 8.
  EXPECT_EQ(strips[2].rows, 8U);
  EXPECT_EQ(bitmap.row(39), Blob(8));
  bitmap.setPixel(3, 5, 1);
  EXPECT_EQ(bitmap->dataSize, 0U);

  // Row 20 lies in the second strip, so reading it makes the store leave the first one and
  // compress it. The total then equals that one size, because strips never written take no bytes.
  EXPECT_EQ(bitmap.row(20), Blob(8));
  EXPECT_GT(strips[0].size, 0U);
  EXPECT_EQ(bitmap.pixel(3, 5), 1U);
  EXPECT_EQ(std::exchange(bitmap->dataSize, 0), strips[0].size);
  ASSERT_EQ(bmpUpdateDataSize(bitmap), STATUS_OK);
  EXPECT_EQ(bitmap->dataSize, strips[0].size);
}

TEST(Strips, ScratchGrowsForAStripThatCodesLarger) {
  const Pixels pixels = randomPixels(64, 40, 1);
  TestBitmap bitmap(64, 40, 1, Storage::Strips);
  // Understating the scratch size makes the store enlarge it before a strip of noise can be coded.
  stripStore(bitmap)->scratchSize = 3;
  bitmap.setPixels(pixels);
  EXPECT_EQ(bitmap.pixels(), pixels);
}

TEST(Strips, AStripThatCannotBeExpandedEndsTheTransfer) {
  TestBitmap bitmap(randomPixels(64, 40, 1), 1, Storage::Strips);
  StripEntry& second = stripStore(bitmap)->strips()[1];
  // A size of one byte spoils rows 16 to 31. The read from row 10 therefore ends after rows 10 to
  // 15, and reports those 48 bytes instead of an error.
  const uint32_t size = std::exchange(second.size, 1);
  Blob bytes(40 * 8);
  EXPECT_EQ(bmpGetRow(bitmap, bytes.data(), 10, 20 * 8), 6 * 8);
  EXPECT_EQ(stripPixelPointer(bitmap, 16, 0), nullptr);
  second.size = size;
  // With the right size back, the same read succeeds, so the failed attempt must not have altered
  // the strip or passed off a half-expanded one as current.
  EXPECT_EQ(bmpGetRow(bitmap, bytes.data(), 10, 20 * 8), 20 * 8);
  EXPECT_EQ(bmpGetRow(bitmap, bytes.data(), 30, 20 * 8), 10 * 8) << "the last strip has only 8 rows";
}

TEST(Strips, AStoreOfTheHostsWorksWithoutAReferenceAndReleasesNone) {
  const ResourceWatch watch;
  const Pixels pixels = randomPixels(30, 40, 1);
  const auto useAStoreOfTheHosts = [&] {
    const long before = watch.live;
    TestBitmap hosts(30, 40, 1, Storage::Caller);
    ASSERT_EQ(stripCreateTable(hosts), STATUS_OK);
    // Swapping the flags turns a bitmap in caller memory into a strip bitmap without stripOpen, so
    // it holds no reference to the module.
    bmpSetFlags(hosts, BMF_CALLER_MEMORY | BMF_STRIP, BMF_STRIP);
    hosts.setPixels(pixels);
    EXPECT_EQ(hosts.pixels(), pixels);
    bmpFree(hosts);
    EXPECT_EQ(watch.live, before) << "the module counts among the resources";
  };
  useAStoreOfTheHosts();
  TestBitmap ours(pixels, 1, Storage::Strips);
  // The second run happens while another bitmap holds the module. Releasing a reference that was
  // never taken would pull the module from under that bitmap, which is read afterwards.
  useAStoreOfTheHosts();
  EXPECT_EQ(ours.pixels(), pixels);
}

TEST(Strips, ModulesAreNeverTakenFromTheSearchPath) {
  for (const char* onTheSearchPath : {"KERNEL32", "LCMS2"}) {
    EXPECT_EQ(platform::loadSiblingModule(onTheSearchPath), nullptr);
  }
}

TEST(Strips, AreRefusedWhereNoModuleCanCodeThem) {
  // No module codes 8 bits, and 65'536 is one pixel wider than the widest color strip.
  for (const auto& [width, bits] : {std::pair{8, 8}, std::pair{65'536, 24}}) {
    TestBitmap bitmap;
    ASSERT_EQ(bmpInit(bitmap, width, 2, bits), STATUS_OK);
    EXPECT_EQ(stripOpen(bitmap), ERR_BAD_ARGUMENT);
  }
  EXPECT_EQ(stripClose(TestBitmap(8, 2, 8)), ERR_BAD_ARGUMENT);
}

TEST(Strips, ColumnsAreWrittenFromEitherEnd) {
  const Blob units = randomBytes(35, 1);
  TestBitmap bitmap(24, 35, 1, Storage::Strips);
  ASSERT_EQ(stripAccessColumn(bitmap, units.data(), 0, 35, false), STATUS_OK);
  // Pixel 21 lies in byte 2 of the line. With the last argument true the units run from the bottom
  // up, so row 0 gets units[34].
  ASSERT_EQ(stripAccessColumn(bitmap, units.data(), 21, 35, true), STATUS_OK);
  for (uint32_t y = 0; y < 35; ++y) EXPECT_EQ(bitmap.row(y), (Blob{units[y], 0, units[34 - y], 0}));
}

TEST(Strips, FlipReportsProgressAndTellsTheHook) {
  const HookScope hooks;
  thrHookTable.geoHookFlip = [](BitmapRecord* bitmap) ZOKAP_CALL { return Status{bitmap->height}; };
  Pixels pixels = randomPixels(21, 50, 1);
  TestBitmap bitmap(pixels, 1, Storage::Strips);
  {
    const ProgressLog refusing(40, 5);
    // The progress callback stops the flip with code 5, which is returned as it is, and the pixels
    // must be as before.
    EXPECT_EQ(stripFlip(bitmap, 0, 100, false), 5);
    EXPECT_EQ(bitmap.pixels(), pixels);
  }
  ProgressLog log;
  // The result 50 comes from the hook, which returns the height. With true the flip is a half
  // turn; with false it reverses just the order of the rows.
  EXPECT_EQ(stripFlip(bitmap, 10, 13, true), 50);
  EXPECT_EQ(log.values, (std::vector{10, 11, 12, 13}));
  EXPECT_EQ(bitmap.pixels(), turnedClockwise(turnedClockwise(pixels)));
}

TEST(Strips, TurnByAQuarterAsDisplayed) {
  for (const auto& [width, height] : {std::pair{1, 1}, std::pair{32, 17}, std::pair{37, 70}}) {
    const Pixels pixels = randomPixels(width, height, 1);
    const Pixels right = turnedClockwise(pixels);
    const Pixels left = turnedClockwise(turnedClockwise(right));
    for (const int variant : {0, 1, 2, 3}) {
      const bool clockwise = variant & 1;
      const bool mirrored = variant & 2;
      TestBitmap source(pixels, 1, Storage::Strips);
      source->viewPerspective = mirrored ? VP_BOTTOM_LEFT : VP_TOP_LEFT;
      TestBitmap target(height, width, 1, Storage::Strips);
      ProgressLog log;
      ASSERT_EQ(stripTurn90(source, target, clockwise, 0, 100), STATUS_OK);
      // Rows stored from the bottom up are shown upside down, so a turn to the right on display is
      // a turn to the left in storage. Clockwise and mirrored together thus give left.
      EXPECT_EQ(target.pixels(), clockwise != mirrored ? right : left);
      EXPECT_EQ(log.values.back(), 100);
    }
  }
}

TEST(Strips, FlipAndTurnKeepTheSourceWhenMemoryRunsOut) {
  const Pixels pixels = randomPixels(20, 20, 1);
  failEveryAllocation([&](ResourceWatch& watch, long n) {
    TestBitmap source(pixels, 1, Storage::Strips);
    TestBitmap target(20, 20, 1, Storage::Strips);
    const Status result = watch.failing(n, [&] {
      TRY_OK(stripTurn90(source, target, true, 0, 100));
      return stripFlip(source, 0, 100, false);
    });
    // Neither operation has a fallback, so any refusal must surface. The turn only reads the
    // source, and the flip may replace its rows only once it has succeeded.
    EXPECT_EQ(result, watch.refused() ? ERR_NO_MEMORY : STATUS_OK);
    EXPECT_EQ(source.pixels(), watch.refused() ? pixels : Pixels(pixels.rbegin(), pixels.rend()));
  });
}

TEST(ColorStrips, KeepAGradientCloselyThroughATurn) {
  Pixels pixels(33, std::vector<Pixel>(49));
  for (Pixel y = 0; y < 33; ++y) {
    for (Pixel x = 0; x < 49; ++x) pixels[y][x] = (5 * x) << 16 | (7 * y) << 8 | (200 - x - y);
  }
  TestBitmap source(pixels, 24, Storage::Strips);
  EXPECT_LE(largestByteDifference(source, TestBitmap(pixels, 24)), 6);
  EXPECT_LT(source->dataSize, 33U * 49 * 3);

  TestBitmap target(33, 49, 24, Storage::Strips);
  ASSERT_EQ(stripTurn90(source, target, true, 0, 100), STATUS_OK);
  // The turned picture has been through the lossy coding twice, hence a wider tolerance than the 6
  // above.
  EXPECT_LE(largestByteDifference(target, TestBitmap(turnedClockwise(pixels), 24)), 10);
}

TEST(ColorStrips, NoiseInANarrowStripOutgrowsTheFirstScratch) {
  const Pixels pixels = randomPixels(1, 40, 24);
  TestBitmap bitmap(pixels, 24, Storage::Strips);
  EXPECT_LE(largestByteDifference(bitmap, TestBitmap(pixels, 24)), 24);
  EXPECT_GT(stripStore(bitmap)->scratchSize, 32 * bitmap->bytesPerLine);
}

TEST(ColorStrips, MayBeAsWideAsTheirHeaderAllows) {
  TestBitmap bitmap(65'535, 2, 24, Storage::Strips);
  bitmap.setRow(0, Blob(3 * 65'535, 90));
  bitmap.setRow(1, Blob(3 * 65'535, 90));
  ASSERT_TRUE(stripFlush(bitmap));
  // Forgetting the current strip makes the next read expand the compressed data instead of using
  // rows still in memory. The flush has to come first, or the new rows would be lost.
  stripStore(bitmap)->currentRow = NO_CURRENT_STRIP;
  EXPECT_NEAR(bitmap.row(1)[3 * 65'535 - 1], 90, 2);
}

}  // namespace
}  // namespace zokap::test

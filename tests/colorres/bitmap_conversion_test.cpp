/*
 * Checks the conversion of one bitmap to another depth, palette or gray format, either in place or
 * into a separate destination. Most tests build a TestBitmap, convert it, and then read back its
 * palette entries, its raw pixels or the colours they show. The others stop or fail a conversion
 * on purpose, through a row callback, a progress callback, an unreadable source or a failing
 * allocation, and use a Snapshot to show that the source is still as it was. The screen palette
 * and the thread's colour table are state outside the bitmaps, so tests that set them also limit
 * how long they last.
 */
#include "colorres/bitmap_conversion.h"

#include <numeric>

#include "bitmap/color_ref.h"
#include "bitmap/test_list.h"
#include "colorres/list_conversion.h"
#include "colorres/match_table.h"
#include "colorres/support.h"

namespace zokap::test {
namespace {

// Gives each depth flags that it accepts: 12 bits exists only as gray, deeper formats take a byte
// order, and depths up to 8 get the fixed palette.
uint32_t flagsFor(int bits) { return bits == 12 ? CRSB_GRAY : bits > 8 ? CRSB_BGR : CRSB_FIXED; }

Quads systemPalette() {
  Colors colors(256);
  // All 256 colours differ and their low byte is their index, so an expected value such as
  // 0x5000FE names entry 254.
  std::iota(colors.begin(), colors.end(), 0x500000);
  return quadsOf(colors);
}

// Remembers a bitmap, to show that nothing at all has happened to it.
class Snapshot {
 public:
  // Pixels and record are copied, but the bitmap is held by reference and must outlive the
  // snapshot.
  explicit Snapshot(TestBitmap& bitmap) : bitmap_(bitmap), pixels_(bitmap.pixels()), record_(*bitmap.get()) {}
  void expectUnchanged() {
    // Comparing handles and pointers is stricter than comparing contents: a bitmap that was
    // converted and then converted back into new storage would not pass.
    const auto essentials = [](const BitmapRecord& r) {
      return std::tuple(r.storageHandle, r.data, r.bitsPerPixel, r.flags, r.palette, r.colorCount, r.colorOrder,
                        r.ditherContext, r.ditherMethod, r.byteTable);
    };
    // If the record has changed, this returns before the pixels are read through it.
    ASSERT_EQ(essentials(*bitmap_.get()), essentials(record_));
    EXPECT_EQ(bitmap_.pixels(), pixels_);
  }

 private:
  TestBitmap& bitmap_;
  Pixels pixels_;
  BitmapRecord record_;
};

TEST(BitmapConversion, BlackAndWhiteSurviveEveryPairOfDepthsWithZeroPadding) {
  // Eleven pixels do not fill a whole number of bytes at 1 bit, so the rows have unused bits at
  // the end.
  const Pixels pattern = randomPixels(11, 2, 1);
  const ResourceWatch watch;
  for (const int from : DEPTHS) {
    for (const int to : DEPTHS) {
      TestBitmap bitmap(pattern, 1);
      for (const int bits : {from, to}) ASSERT_EQ(convert(bitmap, bitmap, bits, flagsFor(bits)), STATUS_OK);
      // The expected row comes from a new bitmap with the same pixels, so the comparison covers
      // the whole row and not just the pixels.
      EXPECT_EQ(bitmap.row(1), TestBitmap(bitmap.pixels(), to).row(1)) << from << " to " << to;
      ASSERT_EQ(convert(bitmap, bitmap, 1, CRSB_FIXED), STATUS_OK);
      EXPECT_EQ(bitmap.pixels(), pattern) << from << " to " << to;
    }
  }
}

TEST(BitmapConversion, AnImageOfUpTo256ColorsConvertsExactly) {
  for (const int count : {1, 40, 256}) {
    Colors colors(count);
    std::iota(colors.begin(), colors.end(), 0x7F80F0);  // closer than any match table could tell apart
    // The first row runs backwards, so the colours first appear in descending order. The palette
    // is still expected in ascending order, which shows that it does not follow the order of
    // appearance.
    const Pixels image{Colors(colors.rbegin(), colors.rend()), colors};
    for (const Storage storage : losslessStorages(24)) {
      TestBitmap bitmap(image, 24, storage);
      ASSERT_EQ(convert(bitmap, bitmap, 8, crsDitherFlags(DITH_ORDERED)), STATUS_OK);
      EXPECT_EQ(entriesOf(bitmap), colors);
      EXPECT_EQ(shownColors(bitmap), image) << storage;
    }
  }
}

TEST(BitmapConversion, APaletteThatFitsIsKeptAndNoIndexLeavesIt) {
  // Index 7 has no entry in the palette of three that is set below. After the conversion it must
  // be one that does, here 1, while the valid indexes stay as they are.
  TestBitmap bitmap({{1, 0, 2, 7}}, 3);
  setEntries(bitmap, {0xFFFFFF, 0x404040, 0x800000});
  ASSERT_EQ(convert(bitmap, bitmap, 4, CRSB_OPTIMIZED | CRSB_BGR | CRSB_GRAY), STATUS_OK);
  EXPECT_THAT(entriesOf(bitmap), ElementsAre(0xFFFFFF, 0x404040, 0x800000));
  EXPECT_THAT(bitmap.pixels()[0], ElementsAre(1, 0, 2, 1));
}

TEST(BitmapConversion, CarriesTheAttributesToASeparateDestination) {
  TestBitmap source({{9}}, 4), destination;
  source->viewPerspective = VP_TURN_90;
  source->yResolution = 96;
  // A 24-bit result has no palette to look an index up in, so the reference has to become the
  // colour that entry 12 stood for, which is blue.
  source->colorRef1 = CREF_INDEX | 12;
  Snapshot snapshot(source);
  ASSERT_EQ(convert(source, destination, 24, 0), STATUS_OK);
  snapshot.expectUnchanged();
  EXPECT_EQ(destination.pixel(0, 0), 0x0000FFU);
  EXPECT_EQ(std::tuple(destination->colorOrder, destination->viewPerspective, destination->yResolution),
            std::tuple(ORDER_RGB, VP_TURN_90, 96));
  EXPECT_EQ(destination->colorRef1, crefFromRgb(0, 0, 255));
}

TEST(BitmapConversion, ReadsGrayThroughItsWindowTableOrRamp) {
  // The bitmap is taken by value, so each call converts a copy or a moved bitmap. Up to 8 bits the
  // pixels are indexes and have to be looked up before they can be compared.
  const auto converted = [](TestBitmap bitmap, int bits, uint32_t flags) {
    EXPECT_EQ(convert(bitmap, bitmap, bits, flags), STATUS_OK);
    return (bits <= 8 ? shownColors(bitmap) : bitmap.pixels())[0];
  };
  for (const int bits : {2, 8, 24}) {
    EXPECT_THAT(converted(grayBitmap({{3, 200}}, 8), bits, 0), ElementsAre(0x030303, 0xC8C8C8));
    // The window is bit 11 alone, so 0x7FF reads as 0 and 0x800 as 1, and a table of two entries
    // is enough.
    TestBitmap tinted = grayBitmap({{0x7FF, 0x800}}, 12, 11, 11);
    tinted.setGrayTable(quadsOf({0x102010, 0x605060}));
    EXPECT_THAT(converted(std::move(tinted), bits, 0), ElementsAre(0x102010, 0x605060));
  }
  // The window is bits 0 to 9. 0x3FF fills it and is stretched to 0xFFFF, while 0xFC00 has bits
  // only above it and reads as 0.
  EXPECT_THAT(converted(grayBitmap({{0x3FF, 0xFC00}}, 16, 0, 9), 16, CRSB_GRAY), ElementsAre(0xFFFF, 0));

  // A palette takes precedence over the gray ramp: value 1 shows as entry 1 and not as 0x010101.
  TestBitmap withPalette = grayBitmap({{1}}, 8);
  setEntries(withPalette, {0, 0x999999});
  EXPECT_THAT(converted(std::move(withPalette), 24, 0), ElementsAre(0x999999));
}

TEST(BitmapConversion, OptimizedColorsFillTheCallersFreeEntries) {
  const Pixels image{{0x00F800, 0xF80000}};
  Quads quads = quadsOf({KEPT | 0x00F800, FREE, 0x0000F8, FREE, FREE, KEPT | 0x123456, FREE, FREE});
  TestBitmap bitmap(image, 24);
  ASSERT_EQ(convert(bitmap, bitmap, 3, CRSB_OPTIMIZED, &quads), STATUS_OK);
  // An entry marked KEPT is not matched, even when its colour is the one needed: 0x00F800 is
  // stored again in entry 1, the first free one. The second colour goes to entry 3, and free
  // entries left over become 0.
  EXPECT_THAT(numbersOf(quads), ElementsAre(KEPT | 0x00F800, 0x00F800, 0x0000F8, 0xF80000, 0, KEPT | 0x123456, 0, 0));
  // The bitmap's palette ends after entry 5, the last one that was not free, although the caller's
  // array has eight.
  EXPECT_EQ(entriesOf(bitmap), numbersOf(std::span(quads).first(6)));
  EXPECT_THAT(bitmap.pixels()[0], ElementsAre(1, 3));
}

TEST(BitmapConversion, AShortCallersPaletteSetsTheCountAsForAList) {
  Colors colors(10);
  std::iota(colors.begin(), colors.end(), 0x203040);
  const Pixels image{colors};
  // Both arrays are shorter than the 256 entries of an 8-bit palette, and the second also has
  // fewer free entries than the image has colours.
  for (const Colors& marks : {Colors(16, FREE), Colors{FREE, FREE, KEPT | 5, FREE, FREE}}) {
    SCOPED_TRACE(marks.size());
    Quads byBitmap = quadsOf(marks);
    Quads byList = quadsOf(marks);
    TestBitmap bitmap(image, 24);
    const TestList list({image}, 24);
    ASSERT_EQ(convert(bitmap, bitmap, 8, CRSB_OPTIMIZED, &byBitmap), STATUS_OK);
    ASSERT_EQ(crsConvertList(list, 8, CRSB_OPTIMIZED, byList.data(), nullptr, byList.size()), STATUS_OK);
    EXPECT_EQ(entriesOf(bitmap), entriesOf(list.copyOf(0)));
    EXPECT_EQ(numbersOf(byBitmap), numbersOf(byList));
  }
  Quads quads = quadsOf(Colors(16, FREE));
  TestBitmap bitmap(image, 24);
  ASSERT_EQ(convert(bitmap, bitmap, 8, CRSB_OPTIMIZED, &quads), STATUS_OK);
  // Ten of the sixteen free entries are used, and the palette has just those ten.
  EXPECT_EQ(entriesOf(bitmap), colors);
  EXPECT_EQ(shownColors(bitmap), image);
}

TEST(BitmapConversion, SystemColorsStayAtBothEndsOfAPaletteScreen) {
  const Pixels image{{0x00F800, 0xF80000}};
  TestBitmap source(image, 24), onTrueColor, onPalette;
  // No palette screen is in place yet, so the flag has no effect and the image's two colours fill
  // the palette alone.
  ASSERT_EQ(convert(source, onTrueColor, 3, CRSB_SYSTEM_COLORS), STATUS_OK);
  EXPECT_EQ(entriesOf(onTrueColor), image[0]);

  const PaletteScreen screen(systemPalette(), 3);
  ASSERT_EQ(convert(source, onPalette, 3, CRSB_SYSTEM_COLORS), STATUS_OK);
  // The screen's three system colours are split into one at the start and two at the end, so
  // entries 0, 254 and 255 of the system palette frame the image's colours.
  EXPECT_THAT(entriesOf(onPalette), ElementsAre(0x500000, 0x00F800, 0xF80000, 0, 0, 0, 0x5000FE, 0x5000FF));
  EXPECT_EQ(shownColors(onPalette), image);
}

TEST(BitmapConversion, TheFlagsOfAPaletteHandleBecomeMarks) {
  const PaletteScreen screen(systemPalette(), 20);
  TestBitmap holder(1, 1, 8);
  // The top byte holds the entry's flags. With flag 2 the entry is an index into the system
  // palette: 9 is among the first ten of the 20 system colours and becomes 0x500009, but 10 is
  // past them and becomes free. Flags 1 and 4 are dropped when they stand alone and stay when they
  // come together.
  setEntries(holder, {0x01111111, 0x04222222, 0x02090000, 0x020A0000, 0x05333333});
  failEveryAllocation([&](ResourceWatch& watch, long n) {
    RGBQUAD* quads = nullptr;
    // The palette has five entries, so the sixth one asked for comes back free, and the one behind
    // it is zero.
    uint32_t count = 6;
    // A run in which an allocation fails may report that and end here. Any other status has to
    // come with the full result, which the caller then frees.
    if (watch.failing(n, [&] { return crsPaletteFromHandle(&quads, holder->palette, &count); }) == ERR_NO_MEMORY)
      return;
    EXPECT_THAT(numbersOf({quads, 7}), ElementsAre(0x111111, 0x222222, 0x500009, FREE | 0x0A0000, 0x05333333, FREE, 0));
    memFree(quads);
  });
  RGBQUAD* quads = nullptr;
  uint32_t count = 257;
  EXPECT_EQ(crsPaletteFromHandle(&quads, holder->palette, &count), ERR_BAD_ARGUMENT);
}

TEST(BitmapConversion, ACallersPaletteIsUsedAsItIs) {
  const Colors entries{0xFF0000, 0x0000FF, 0x00FF00};
  Quads quads = quadsOf(entries);
  TestBitmap source({{0x10E010, 0xE01010}}, 24), holder(1, 1, 8), byQuads, byHandle, byCache;
  setEntries(holder, entries);
  const OwnedMatchTable cache = cmatchAllocTable();
  // The table deliberately holds a wrong answer: the nearest entry to 0x10E010 is 2, so an index
  // of 1 proves that the table was consulted.
  cache->setIndex(cmatchKey(quadOf(0x10E010)), 1);
  thrSetColorCache(cache.get());

  EXPECT_EQ(convert(source, byQuads, 8, CRSB_CALLER_PALETTE, &quads), STATUS_OK);
  EXPECT_EQ(crsConvertBitmapEx(source, byHandle, 8, CRSB_HANDLE_AS_IS, nullptr, holder->palette, 3, nullptr, nullptr),
            STATUS_OK);
  EXPECT_EQ(convert(source, byCache, 8, CRSB_CALLER_PALETTE | CRSB_THREAD_TABLE, &quads), STATUS_OK);
  // The thread was given a plain pointer, so it must be cleared before the table is freed at the
  // end of the test.
  thrSetColorCache(nullptr);

  for (TestBitmap* result : {&byQuads, &byHandle, &byCache}) {
    // Only the conversion with CRSB_THREAD_TABLE may give index 1. The other two ran while the
    // table was set and must ignore it.
    EXPECT_EQ(entriesOf(*result), entries);
    EXPECT_THAT(result->pixels()[0], ElementsAre(result == &byCache ? 1 : 2, 0));
  }
}

TEST(BitmapConversion, TheCubeStandsInForTheFixedPaletteOnlyAt8Bits) {
  // 0x33CC00 is a colour of the cube and survives exactly at 8 bits. At 3 bits the cube flag is
  // ignored, and the nearest colour of the fixed palette is shown.
  for (const auto& [bits, shown] : {std::pair{8, 0x33CC00}, {3, 0x00FF00}}) {
    TestBitmap bitmap({{0x33CC00}}, 24);
    ASSERT_EQ(convert(bitmap, bitmap, bits, CRSB_FIXED | CRSB_CUBE), STATUS_OK);
    EXPECT_THAT(shownColors(bitmap)[0], ElementsAre(shown));
  }
}

TEST(BitmapConversion, ARefusalLeavesTheSourceUntouched) {
  // Some of these flags are valid elsewhere in these tests and fail here for what they are
  // combined with: the cube needs 8 bits, the palette flags need a palette that is not given, and
  // two kinds of palette exclude each other.
  const std::pair<int, uint32_t> refused[] = {
      {0, 0},
      {9, 0},
      {12, CRSB_BGR},
      {24, CRSB_GRAY},
      {64, CRSB_GRAY | CRSB_BGR},
      {4, CRSB_CUBE},
      {8, CRSB_HANDLE_AS_IS},
      {8, CRSB_CALLER_PALETTE},
      {8, CRSB_THREAD_TABLE},
      {8, CRSB_FIXED | CRSB_OPTIMIZED},
      {8, CRSB_FIXED | crsDitherFlags(9)},
  };
  const ResourceWatch watch;
  TestBitmap bitmap(randomPixels(3, 3, 8), 8);
  Snapshot snapshot(bitmap);
  for (const auto& [bits, flags] : refused) {
    EXPECT_EQ(convert(bitmap, bitmap, bits, flags), ERR_BAD_ARGUMENT) << bits << " bits, flags " << flags;
  }
  PaletteQuads quads{};
  // A palette may be given as quads or as a handle, but not as both.
  EXPECT_EQ(crsConvertBitmap(bitmap, bitmap, 8, 0, quads.data(), 0, bitmap->palette, nullptr, nullptr),
            ERR_BAD_ARGUMENT);
  snapshot.expectUnchanged();

  TestBitmap shortTable = grayBitmap({{0xFFF}}, 12);
  // Twelve bits have 4096 gray levels, so this table is one entry short.
  shortTable.setGrayTable(Quads(4095));
  for (const auto& [bits, flags] : {std::pair{24, 0U}, {8, CRSB_FIXED}, {8, CRSB_OPTIMIZED}}) {
    EXPECT_EQ(convert(shortTable, nullptr, bits, flags), ERR_BAD_ARGUMENT);
    // The window starts at bit 9 and ends at bit 8, so it is empty.
    EXPECT_EQ(convert(grayBitmap({{0}}, 16, 9, 8), nullptr, bits, flags), ERR_BAD_ARGUMENT);
  }
}

TEST(BitmapConversion, SizesThatWouldWrapAreOutOfMemory) {
  // At 64 bits the first has a row of 2^29 * 64 = 2^35 bits, and the second an image of 2^16 * 8 *
  // 2^13 = 2^32 bytes. Both are 0 in 32-bit arithmetic, which would look like a tiny allocation.
  for (const auto& [width, height] : {std::pair{1 << 29, 1}, {1 << 16, 1 << 13}}) {
    TestBitmap huge;
    ASSERT_EQ(bmpCreate(huge, MEM_CALLER, width, height, 1, ORDER_RGB, nullptr, VP_TOP_LEFT), STATUS_OK);
    EXPECT_EQ(convert(huge, huge, 64, 0), ERR_NO_MEMORY);
    EXPECT_EQ(huge->bitsPerPixel, 1);
  }
}

struct RowLog {
  // The default is never reached, so a log stops the conversion only when a test sets this.
  size_t stopAfter = SIZE_MAX;
  Colors firstPixels;
  BitmapRecord* record = nullptr;

  // The conversion calls this for one row at a time, with the log as its user data. A status of 0
  // is not STATUS_OK: it stops the conversion and is what the caller gets back.
  static Status ZOKAP_CALL hear(BitmapRecord* destination, uint8_t* row, int32_t rowCount, void* userData) {
    auto* log = static_cast<RowLog*>(userData);
    EXPECT_EQ(rowCount, 1);
    log->record = destination;
    log->firstPixels.push_back(pixelOf(row, destination->bitsPerPixel, 0));
    return log->firstPixels.size() == log->stopAfter ? Status{0} : STATUS_OK;
  }
};

TEST(BitmapConversion, WithoutADestinationRowsGoOnlyToTheCallback) {
  const ResourceWatch watch;
  const ProgressLog progress;
  RowLog log;
  EXPECT_EQ(crsConvertBitmap(TestBitmap({{9}, {5}, {7}}, 24), nullptr, 8, 0, nullptr, 0, nullptr, RowLog::hear, &log),
            STATUS_OK);
  // The palette is sorted as 5, 7, 9, so the rows 9, 5, 7 arrive as indexes 2, 0, 1.
  EXPECT_THAT(log.firstPixels, ElementsAre(2, 0, 1));
  EXPECT_THAT(progress.values, ElementsAre(0, 33, 66, 100));
}

TEST(BitmapConversion, AStopInPlaceLeavesTheBitmapAsItWas) {
  const ResourceWatch watch;
  for (const Storage storage : losslessStorages(1)) {
    TestBitmap bitmap(randomPixels(9, 4, 1), 1, storage);
    Snapshot snapshot(bitmap);
    // A stop at 100 comes when all rows are done, and even then the source may not have been
    // replaced.
    for (const int stopAt : {0, 50, 100}) {
      const ProgressLog log(stopAt, 7);
      EXPECT_EQ(convert(bitmap, bitmap, 8, CRSB_CUBE | crsDitherFlags(DITH_SIERRA)), 7);
    }
    RowLog log{.stopAfter = 2};
    EXPECT_EQ(crsConvertBitmap(bitmap, bitmap, 24, 0, nullptr, 0, nullptr, RowLog::hear, &log), 0);
    // In place, the callback is handed the caller's own record, although that record must be
    // unchanged after the stop.
    EXPECT_EQ(log.record, bitmap.get());
    snapshot.expectUnchanged();
  }

  TestBitmap unreadable = unreadableBitmap();
  EXPECT_EQ(convert(unreadable, unreadable, 32, 0), ERR_READ);
  EXPECT_TRUE(unreadable->bitsPerPixel == 24 && bmpHasFlag(unreadable, BMF_SWAP_FILE));
}

TEST(BitmapConversion, ASeparateDestinationKeepsItsRowsOnlyAfterAProgressStop) {
  TestBitmap source({{1}, {1}}, 1), stoppedByRow, stoppedByProgress;
  RowLog log{.stopAfter = 1};
  EXPECT_EQ(crsConvertBitmap(source, stoppedByRow, 24, 0, nullptr, 0, nullptr, RowLog::hear, &log), 0);
  // A stop by the row callback frees the destination. A stop by progress at 50, after one of two
  // rows, leaves it allocated with the first row converted and the second still zero.
  EXPECT_FALSE(bmpIsAllocated(stoppedByRow));
  const ProgressLog progress(50);
  EXPECT_EQ(convert(source, stoppedByProgress, 24, 0), 0);
  EXPECT_EQ(stoppedByProgress.pixels(), (Pixels{{0xFFFFFF}, {0}}));
}

// The caller's quads, whose free entries an optimized palette fills, are part of what a failure leaves as it was.
TEST(BitmapConversion, EveryFailingAllocationGivesTheRightResultOrTheSourceBack) {
  const Pixels image = randomPixels(9, 4, 24);
  const std::pair<int, uint32_t> conversions[] = {
      {16, CRSB_GRAY}, {4, crsDitherFlags(DITH_STUCKI)}, {4, CRSB_NO_TABLE}, {8, CRSB_FIXED}};
  for (const auto& [bits, flags] : conversions) {
    Colors marks(bits <= 8 ? 1U << bits : 0, FREE);
    // One kept entry among the free ones shows whether a failure restores the marks as well as the
    // colours.
    if (!marks.empty()) marks[1] = KEPT | 0x123456;
    const auto given = [](Quads& quads) { return quads.empty() ? nullptr : &quads; };
    Quads expectedQuads = quadsOf(marks);
    TestBitmap expected;
    // This undisturbed run gives the result that each successful run below has to match.
    ASSERT_EQ(convert(TestBitmap(image, 24), expected, bits, flags, given(expectedQuads)), STATUS_OK);
    failEveryAllocation([&](ResourceWatch& watch, long n) {
      // Bitmap, snapshot and quads are built anew in each round, since a round that succeeds
      // changes them. They are made outside watch.failing(), which covers just the conversion.
      TestBitmap bitmap(image, 24, Storage::Global);
      Snapshot snapshot(bitmap);
      Quads quads = quadsOf(marks);
      const Status status = watch.failing(n, [&] { return convert(bitmap, bitmap, bits, flags, given(quads)); });
      if (status == ERR_NO_MEMORY) {
        EXPECT_EQ(numbersOf(quads), marks) << bits << " bits, flags " << flags;
        return snapshot.expectUnchanged();
      }
      // A conversion may get by without the memory it was refused, but then its result must be the
      // same as that of the undisturbed run.
      EXPECT_EQ(status, STATUS_OK);
      EXPECT_EQ(numbersOf(quads), numbersOf(expectedQuads)) << bits << " bits, flags " << flags;
      EXPECT_EQ(entriesOf(bitmap), entriesOf(expected));
      EXPECT_EQ(bitmap.pixels(), expected.pixels());
    });
  }
}

}  // namespace
}  // namespace zokap::test

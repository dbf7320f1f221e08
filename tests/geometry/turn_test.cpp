/*
 * Checks flips, half and quarter turns, tilting and inversion. Small adapters give the operations
 * one signature, so that the same loops can run them over formats, perspectives and failures.
 * Successful moves are compared with the pixel models or with a plain bitmap. The failure tests
 * settle what remains afterwards: a refused flip stays partly done, while a failed allocation must
 * leave the pixels as they were.
 */
#include "geometry/turn.h"

#include "geometry/flip.h"
#include "geometry/rotate.h"
#include "models.h"

namespace zokap::test {
namespace {

// The last two arguments are the range in which progress is reported.
Status turnRight(BitmapRecord* bitmap) { return geoTurn90(bitmap, true, 0, 100); }
Status turnLeft(BitmapRecord* bitmap) { return geoTurn90(bitmap, false, 0, 100); }
Status turnHalf(BitmapRecord* bitmap) { return geoTurn180(bitmap, 0, 100); }
Status tilt(BitmapRecord* bitmap) { return geoRotate(bitmap, 3000, ROT_CUBIC, 0); }
// Inversion answers 1 for success instead of a status. Any other answer becomes ERR_NO_MEMORY
// here, so the tests can't tell its failures apart.
Status invert(BitmapRecord* bitmap) { return geoInvert(bitmap) == 1 ? STATUS_OK : ERR_NO_MEMORY; }

struct Move {
  Status (*run)(BitmapRecord*);
  Pixels (*model)(Pixels);
  // The number of runs that restores the original.
  int period;
};

constexpr Move MOVES[] = {
    {geoFlipAsViewed, flipped, 2},
    {geoReverseAsViewed, reversed, 2},
    {turnHalf, [](Pixels pixels) { return turned(pixels, 2); }, 2},
    {turnRight, [](Pixels pixels) { return turned(pixels, 1); }, 4},
    {turnLeft, [](Pixels pixels) { return turned(pixels, 3); }, 4},
};

TEST(Turn, MovesMatchTheirModelsAndComeFullCircle) {
  forEachFormat([](int bits, Storage storage) {
    // Thirteen 1-bit pixels end inside a byte, and 67 rows leave a middle row without a partner.
    for (const auto& [width, height] : {std::pair{13, 67}, {1, 1}, {3, 2}}) {
      const Pixels original = randomPixels(width, height, bits);
      for (const Move& move : MOVES) {
        TestBitmap bitmap(original, bits, storage);
        ASSERT_EQ(move.run(bitmap), STATUS_OK);
        ASSERT_EQ(bitmap.pixels(), move.model(original));
        for (int i = 1; i < move.period; ++i) ASSERT_EQ(move.run(bitmap), STATUS_OK);
        ASSERT_EQ(bitmap.pixels(), original);
      }
    }
  });
}

// A perspective can swap the axes. Under code 4 the screen shows the stored rows turned clockwise,
// so flipping the displayed image means reversing each stored row.
TEST(Turn, MovesActOnTheDisplayedImage) {
  for (const uint32_t code : PERSPECTIVES) {
    for (const Move& move : MOVES) {
      TestBitmap bitmap(randomPixels(5, 3, 8), 8);
      bitmap->viewPerspective = code;
      const Pixels before = displayed(bitmap);
      ASSERT_EQ(move.run(bitmap), STATUS_OK);
      EXPECT_EQ(displayed(bitmap), move.model(before)) << code;
    }
  }
}

TEST(Turn, PackedRowsTurnFromRunToRun) {
  Pixels pixels = randomPixels(21, 11, 1);
  // A row of one color from edge to edge, with no change of run inside it.
  pixels[4].assign(21, 0);
  for (const bool clockwise : {false, true}) {
    TestBitmap source(pixels, 1, Storage::Packed);
    TestBitmap target(11, 21, 1, Storage::Packed);
    ASSERT_EQ(geoTurnPacked90(source, target, clockwise, 0, 100), STATUS_OK);
    EXPECT_EQ(target.pixels(), turned(pixels, clockwise ? 1 : 3));
  }
}

TEST(Turn, OnlyVeryLargeBitmapsStayPacked) {
  // Unpacked, 16000 pixels take 2000 bytes, so 9000 rows make exactly 18,000,000 bytes, which
  // still come out plain. One more row and the result stays packed.
  for (const int height : {9000, 9001}) {
    TestBitmap bitmap(16000, height, 1, Storage::Packed);
    bitmap.setPixel(5, 0, 1);
    bitmap->xResolution = 300;
    ASSERT_EQ(turnRight(bitmap), STATUS_OK);
    EXPECT_EQ(bmpHasFlag(bitmap, BMF_PACKED), height > 9000);
    // A clockwise turn makes the top row the last column, so (5, 0) moves to (height - 1, 5).
    EXPECT_EQ(bitmap.pixel(height - 1, 5), 1U);
    EXPECT_EQ(bitmap->yResolution, 300);
  }
}

// They are lossy, so a move is compared with the same move of a plain bitmap.
TEST(Turn, ColorStripsMoveLikePlainRows) {
  Pixels ramp(35, std::vector<Pixel>(20));
  for (Pixel y = 0; y < 35; ++y) {
    // The channels stay within 0 to 171, 0 to 238 and 147 to 200, so none overflows into another.
    // The smooth slopes keep the loss from compression small.
    for (Pixel x = 0; x < 20; ++x) ramp[y][x] = (9 * x) << 16 | (7 * y) << 8 | (200 - x - y);
  }
  for (const auto run : {geoFlip, geoReverse, turnHalf, turnRight, tilt, invert}) {
    TestBitmap strips(ramp, 24, Storage::Strips);
    TestBitmap plain(ramp, 24);
    ASSERT_EQ(run(strips), STATUS_OK);
    ASSERT_EQ(run(plain), STATUS_OK);
    EXPECT_EQ(bmpHasFlag(strips, BMF_STRIP), run != turnRight);
    // The plain bitmap is given away here, so nothing may use it afterwards.
    EXPECT_LE(largestByteDifference(strips, std::move(plain)), run == tilt ? 24 : 6);  // the fill makes hard edges
  }
}

TEST(Turn, ReportsProgress) {
  // Percentages are rounded down: 3 of 7 rows give 42. Five rows flip as two pairs, hence 0, 50,
  // 100, while a single row has no pair and reports only the start. A packed half turn ends
  // without 100, inversion reports nothing, and two full turns (-72000) report just both ends of
  // the range.
  const struct {
    Status (*run)(BitmapRecord*);
    int height;
    Storage storage;
    std::vector<int32_t> values;
  } cases[] = {
      {geoFlip, 5, Storage::Mapping, {0, 50, 100}},
      {geoFlip, 1, Storage::Mapping, {0}},
      {geoReverse, 2, Storage::Packed, {0, 50, 100}},
      {turnHalf, 5, Storage::Mapping, {0, 33, 66, 100}},
      {turnHalf, 5, Storage::Packed, {0, 33, 66}},
      {turnRight, 3, Storage::Mapping, {0, 33, 66, 100}},
      {tilt, 7, Storage::Mapping, {0, 14, 28, 42, 57, 71, 85, 100}},
      {invert, 3, Storage::Mapping, {}},
      {[](BitmapRecord* bitmap) { return geoRotateEx(bitmap, -72000, 0, 0, 20, 70); }, 3, Storage::Mapping, {20, 70}},
  };
  for (const auto& test : cases) {
    TestBitmap bitmap(4, test.height, 1, test.storage);
    ProgressLog log;
    EXPECT_EQ(test.run(bitmap), STATUS_OK);
    EXPECT_EQ(log.values, test.values);
  }
}

TEST(Turn, RefusalDiscardsANewBitmapButLeavesAFlipPartlyDone) {
  Pixels pixels = randomPixels(3, 5, 8);
  TestBitmap bitmap(pixels, 8);
  {
    const HookScope hooks;
    // Returning the angle as the status shows both what the hook receives and that its answer
    // reaches the caller unchanged. The enclosing block ends the hook's life, or it would stop the
    // runs below before any progress.
    thrHookTable.geoHookRotate = [](BitmapRecord*, int32_t, int32_t, int32_t angle)
                                     ZOKAP_CALL { return Status{angle}; };
    EXPECT_EQ(turnLeft(bitmap), -9000);
    EXPECT_EQ(tilt(bitmap), 3000);
  }
  // Refuses once progress reaches 50. By then the flip has exchanged the first of its two pairs,
  // rows 0 and 4, whereas the turn and the tilt have only filled a new bitmap.
  const ProgressLog log(50, REFUSAL);
  for (const auto run : {turnRight, tilt, geoFlip}) EXPECT_EQ(run(bitmap), REFUSAL);
  std::swap(pixels[0], pixels[4]);
  EXPECT_EQ(bitmap.pixels(), pixels);
  // This variant puts back the rows it has exchanged, so the pixels stay as the flip left them.
  for (const bool mirror : {false, true}) EXPECT_EQ(geoExchangeRowsOrUndo(bitmap, mirror), REFUSAL);
  EXPECT_EQ(bitmap.pixels(), pixels);
}

TEST(Turn, InversionComplementsAndKeepsTheCallersLock) {
  forEachFormat([](int bits, Storage storage) {
    Pixels pixels = randomPixels(11, 5, bits);
    TestBitmap bitmap(pixels, bits, storage);
    const BitmapLock lock(bitmap);
    // Read after locking, so the comparison would notice if inversion released the caller's lock.
    const uint32_t flags = bitmap->flags;
    ASSERT_EQ(geoInvert(bitmap), 1);
    EXPECT_EQ(bitmap->flags, flags);
    for (auto& row : pixels) {
      // The mask covers the full depth, such as 0xFFFFFF for 24 bits, so unused bits of a pixel
      // are inverted too.
      for (Pixel& pixel : row) pixel ^= ~Pixel{0} >> (64 - bits);
    }
    EXPECT_EQ(bitmap.pixels(), pixels);
  });
}

TEST(Turn, CopiesABlockReversed) {
  // Two rows of three bytes, each padded to four. The contents reverse across both rows, but the
  // padding stays at the row ends.
  const Blob source{1, 2, 3, 0, 4, 5, 6, 0};
  Blob target(source.size());
  EXPECT_EQ(geoCopyRowsReversed(source.data(), target.data(), 3, 2, 8), STATUS_OK);
  EXPECT_EQ(target, (Blob{6, 5, 4, 0, 3, 2, 1, 0}));
}

TEST(Turn, UnreadableRowsAreReported) {
  for (const auto run : {geoFlip, geoReverse, turnHalf, turnRight, tilt, invert}) {
    TestBitmap bitmap(9, 7, 24, Storage::SwapFile);
    // Cuts the file to a single row, so that reading the others fails. The width of 9 then proves
    // that no turned bitmap of width 7 took its place.
    ASSERT_TRUE(bmpSwapResize(bitmap, bitmap->bytesPerLine));
    EXPECT_LT(run(bitmap), 0);
    EXPECT_EQ(bitmap->width, 9);
  }
}

TEST(Turn, SurvivesEveryFailedAllocation) {
  for (const auto& [bits, storage] : ACCESS_PATHS) {
    for (const auto run : {geoFlip, geoReverse, turnHalf, invert, turnRight, tilt}) {
      const Pixels pixels = randomPixels(11, 19, bits);
      TestBitmap expected(pixels, bits, storage);
      ASSERT_EQ(run(expected), STATUS_OK);
      const Pixels done = expected.pixels();
      failEveryAllocation([&, bits = bits, storage = storage](ResourceWatch& watch, long n) {
        TestBitmap bitmap(pixels, bits, storage);
        const Status result = watch.failing(n, [&] { return run(bitmap); });
        EXPECT_TRUE(result == STATUS_OK || result == ERR_NO_MEMORY) << storage << ": " << result;
        // All or nothing: the result is either that of the undisturbed run above or the original,
        // also for moves that work in place.
        EXPECT_EQ(bitmap.pixels(), result == STATUS_OK ? done : pixels) << storage;
      });
    }
  }
}

}  // namespace
}  // namespace zokap::test

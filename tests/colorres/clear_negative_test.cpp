/*
 * Checks that crsClearNegative zeroes the samples whose top bit is set and then takes BMF_SIGNED
 * off the bitmap. signedBitmap marks the inputs, and ProgressLog records the reported percentages
 * and can answer with a status that stops the work. The flag is compared with the pixels
 * throughout, because it may go only when no negative sample is left, whether the call succeeds,
 * is stopped or runs out of memory.
 */
#include "colorres/clear_negative.h"

#include "colorres/support.h"

namespace zokap::test {
namespace {

TestBitmap signedBitmap(TestBitmap bitmap) {
  bitmap->flags |= BMF_SIGNED;
  return bitmap;
}

// Samples are judged one by one: in 0xC86432 only 0xC8 has its top bit set, so 0x006432 remains.
// Three equal rows make the progress 0, 33, 66, 100.
TEST(ClearNegative, ZeroesTheNegativeSamplesOfEveryDepth) {
  const struct {
    int bits;
    Colors before, after;
  } cases[] = {
      {12, {0x800, 0x7FF, 0x123, 0xFFF, 0xFFF}, {0, 0x7FF, 0x123, 0, 0}},
      {16, {0x8000, 0x7FFF, 0xFFFF}, {0, 0x7FFF, 0}},
      {24, {0xC86432}, {0x006432}},
      {32, {0x907F8001}, {0x007F0001}},
      {48, {0x8000'7FFF'00FF}, {0x0000'7FFF'00FF}},
      {64, {0xFFFF'0180'8001'0001}, {0x0000'0180'0000'0001}},
  };
  for (const auto& [bits, before, after] : cases) {
    TestBitmap bitmap = signedBitmap({Pixels(3, before), bits, Storage::Global});
    // As colour, 16-bit pixels have no sign and would be left alone, as the next test shows.
    if (bits == 16) bitmap->colorOrder = ORDER_GRAY;
    const ProgressLog log;
    EXPECT_EQ(crsClearNegative(bitmap), STATUS_OK);
    EXPECT_FALSE(bmpHasFlag(bitmap, BMF_SIGNED | BMF_LOCKED));
    EXPECT_EQ(bitmap.pixels(), Pixels(3, after)) << bits;
    EXPECT_THAT(log.values, ElementsAre(0, 33, 66, 100));
  }
}

TEST(ClearNegative, LeavesWhatHasNoSignWhateverTheCallbackAnswers) {
  TestBitmap plain({{0xFFFFFF}}, 24);
  TestBitmap colors555 = signedBitmap({{{0xFFFF}}, 16});
  const ProgressLog log(100);
  EXPECT_EQ(crsClearNegative(plain), STATUS_OK);
  EXPECT_EQ(crsClearNegative(colors555), STATUS_OK);
  EXPECT_EQ(plain.pixel(0, 0), 0xFFFFFFU);
  EXPECT_EQ(colors555.pixel(0, 0), 0xFFFFU);
  EXPECT_TRUE(bmpHasFlag(colors555, BMF_SIGNED));
  EXPECT_THAT(log.values, ElementsAre(0, 100, 0, 100));
  EXPECT_EQ(crsClearNegative(TestBitmap()), ERR_NO_BITMAP);
}

TEST(ClearNegative, TheBitmapStaysSignedWhileNegativeSamplesRemain) {
  TestBitmap unreadable = signedBitmap(unreadableBitmap());
  EXPECT_EQ(crsClearNegative(unreadable), ERR_READ);
  EXPECT_TRUE(bmpHasFlag(unreadable, BMF_SIGNED));

  for (const int stopAt : {0, 50, 100}) {
    TestBitmap bitmap = signedBitmap({Pixels(2, {0xFF}), 24});
    const ProgressLog log(stopAt, 7);
    EXPECT_EQ(crsClearNegative(bitmap), 7);
    // Pixel (0, 1) is the last row. Stopped at 100, that row is already cleared, so the flag is
    // gone although the call still returns 7.
    EXPECT_EQ(bmpHasFlag(bitmap, BMF_SIGNED), bitmap.pixel(0, 1) != 0);
  }
}

TEST(ClearNegative, IsDoneOrNotBegunWhenAnAllocationFails) {
  for (const int bits : {1, 24}) {
    failEveryAllocation([&](ResourceWatch& watch, long n) {
      TestBitmap bitmap = signedBitmap({{{bits == 1 ? 1 : Pixel{0xFF7F80}}}, bits});
      if (bits == 1) setEntries(bitmap, {0, 0xFF7F80});
      // Only the first allocation can be refused; a larger n finds nothing to fail.
      EXPECT_EQ(watch.failing(n, [&] { return crsClearNegative(bitmap); }), n == 1 ? ERR_NO_MEMORY : STATUS_OK);
      EXPECT_EQ(bmpHasFlag(bitmap, BMF_SIGNED), watch.refused());
      // At 1 bit the pixel is an index, so its colour has to be read through the palette.
      EXPECT_EQ((bits == 1 ? shownColors(bitmap) : bitmap.pixels())[0][0], watch.refused() ? 0xFF7F80U : 0x007F00U);
    });
  }
}

}  // namespace
}  // namespace zokap::test

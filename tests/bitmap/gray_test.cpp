/*
 * Tests the way to gray samples of 8, 12 and 16 bits, from the bottom up. First comes the window
 * of significant bits, then the row converters on bare buffers, and last the conversion of whole
 * bitmaps, which also takes in palettes, colour orders, gray tables, progress and refusals.
 * Expected levels are written out or computed pixel by pixel.
 */
#include <numeric>

#include "bitmap/gray_depth.h"
#include "bitmap/gray_rows.h"
#include "bitmap/support.h"
#include "support/resources.h"

namespace zokap::test {
namespace {

TEST(BitRange, TheWindowIsTheTopOfTheSignificantBits) {
  const auto window = [](int bits, int max, int low, int high) {
    const BitWindow w = bmpBitRangeMask(bits, max, low, high);
    return std::tuple(w.count, w.mask, w.shift);
  };
  // Limits of -1 stand for the whole depth: of 12 bits the top 8 are kept, so the shift is 4.
  EXPECT_EQ(window(12, 8, -1, -1), std::tuple(8, 0xFFU, 4));
  EXPECT_EQ(window(16, 16, 0, 9), std::tuple(10, 0x3FFU, 0));
  EXPECT_EQ(window(12, 8, 2, 5), std::tuple(4, 0xFU, 2));
  // A low limit above the high one, or a high limit beyond the depth, gives no usable window, even
  // at values where high - low + 1 would overflow.
  EXPECT_FALSE(bmpBitRangeMask(16, 16, INT32_MAX, 0).isUsable());
  EXPECT_FALSE(bmpBitRangeMask(16, 16, 0, INT32_MAX).isUsable());

  TestBitmap bitmap(1, 1, 12);
  bitmap->lowBit = bitmap->highBit = -1;
  EXPECT_EQ(grayWindow(bitmap, 8).shift, 4);
  // The -1 limits in the record have been replaced by the real ones.
  EXPECT_EQ(std::pair(bitmap->lowBit, bitmap->highBit), std::pair(0, 11));
}

TEST(GrayRows, NarrowInPlaceAndKeepTheNibbleBehindAnOddCount) {
  // Three little-endian samples: 0xABCD, 0x231F and 0x789F. Their top 12 bits are 0xABC, 0x231 and
  // 0x789. The third ends in the low half of byte 4, whose high half keeps its old 9, giving 0x97.
  Blob row{0xCD, 0xAB, 0x1F, 0x23, 0x9F, 0x78};
  grayRow16To12(3, nullptr, row.data(), row.data(), bmpBitRangeMask(16, 12, -1, -1));
  EXPECT_EQ(row, (Blob{0xBC, 0x1A, 0x23, 0x89, 0x97, 0x78}));
  // A window of four bits leaves 0xA, 2 and 7, which are spread over the full byte as 0xAA, 0x22
  // and 0x77.
  grayRow12To8(3, nullptr, row.data(), row.data(), bmpBitRangeMask(12, 4, -1, -1));
  EXPECT_EQ(Blob(row.begin(), row.begin() + 3), (Blob{0xAA, 0x22, 0x77}));
}

// The counts lie on each side of whole vector blocks and reach every level; the rows have no byte to spare.
TEST(GrayRows, ColorsBecomeLevelsThatWidenExactly) {
  for (const uint32_t count : {1, 15, 16, 17, 32, 275}) {
    const Blob colors = randomBytes(3 * count, count);
    for (const int red : {0, 2}) {
      Blob levels(count);
      grayRow24To8(colors.data(), levels.data(), count, red == 2);
      for (uint32_t x = 0; x < count; ++x) {
        // Red, green and blue weigh 2, 5 and 1 eighths, and the 4 rounds to nearest. Blue lies at
        // 2 - red, so both byte orders share the formula.
        ASSERT_EQ(levels[x], (2 * colors[3 * x + red] + 5 * colors[3 * x + 1] + colors[3 * x + 2 - red] + 4) / 8);
      }
    }
    Blob ramp(count);
    std::iota(ramp.begin(), ramp.end(), 0);
    for (const int bits : {12, 16}) {
      // Starts as all ones: a single 12-bit sample fills one and a half bytes, and the other half
      // must stay 0xF.
      Blob wide((count * bits + 7) / 8, 0xFF);
      Blob expected = wide;
      for (uint32_t x = 0; x < count; ++x) setPixelOf(expected.data(), bits, x, ramp[x] * ((1 << bits) - 1) / 255);
      (bits == 12 ? grayRow8To12 : grayRow8To16)(ramp.data(), wide.data(), count);
      EXPECT_EQ(wide, expected) << count << " samples of " << bits << " bits";
    }
  }
}

TEST(GrayDepth, ConvertsEveryKindOfPixel) {
  struct Case {
    int bits;
    uint32_t order;
    Pixel pixel;
    Pixel as8, as12, as16;
    int lowBit = 0, highBit = -1;
  };
  // The 24-bit pixel has red 50, green 200 and blue 10: (100 + 1000 + 10 + 4) / 8 = 139, which is
  // 139 * 257 = 35723 in 16 bits. With limits 4 and 7, 0xFA7 counts as 0xA, hence 0xAA, 0xAAA and
  // 0xAAAA.
  for (const Case& c :
       {Case{1, ORDER_RGB, 1, 255, 4095, 65535}, Case{3, ORDER_RGB, 4, 64, 1027, 16448},
        Case{4, ORDER_RGB, 7, 128, 2055, 32896}, Case{12, ORDER_GRAY, 0xABC, 0xAB, 0xABC, 43978},
        Case{12, ORDER_GRAY, 0xFA7, 170, 2730, 43690, 4, 7}, Case{16, ORDER_GRAY, 0xABCD, 0xAB, 0xABC, 0xABCD},
        Case{16, ORDER_GRAY, 0xFFA7, 170, 2730, 43690, 4, 7}, Case{16, ORDER_BGR, 0x7C00, 64, 1027, 16448},
        Case{16, ORDER_RGB, 0x7C00, 32, 513, 8224}, Case{24, ORDER_BGR, 0x32C80A, 139, 2232, 35723},
        Case{32, ORDER_RGB, 0xFF0AC832, 139, 2232, 35723}, Case{48, ORDER_RGB, 0x1000'2000'8000, 0x36, 0x360, 0x3600},
        Case{64, ORDER_BGR, 0xFFFF'8000'2000'1000, 0x36, 0x360, 0x3600}}) {
    for (const auto& [bits, level] : {std::pair{8, c.as8}, std::pair{12, c.as12}, std::pair{16, c.as16}}) {
      SCOPED_TRACE(testing::Message() << c.bits << " to " << bits << " bits, pixel " << std::hex << c.pixel);
      const ResourceWatch watch;
      TestBitmap bitmap(3, 2, c.bits, Storage::Global);
      bitmap.setPixels({{0, c.pixel, c.pixel}, {c.pixel, 0, 0}}, 0xFF);
      bitmap->colorOrder = c.order;
      bitmap->lowBit = c.lowBit;
      bitmap->highBit = c.highBit;
      // Gray rows that already have the wanted depth and start at bit 0 are not rewritten, so
      // their padding keeps the ones set above.
      const bool keepsItsRows = c.order == ORDER_GRAY && c.bits == bits && c.lowBit == 0;
      ASSERT_EQ(grayChangeDepth(bitmap, bits), STATUS_OK);
      const Pixels expected{{0, level, level}, {level, 0, 0}};
      EXPECT_EQ(bitmap.pixels(), expected);
      EXPECT_EQ(bmpIsGray(bitmap), GRAY_RISING);
      EXPECT_TRUE(keepsItsRows || bitmap.row(0) == TestBitmap(expected, bits).row(0)) << "padding is not blank";
    }
  }
}

TEST(GrayDepth, GoesThroughAGrayTableThatCoversTheWindow) {
  TestBitmap bitmap({{0x400, 0xC00}}, 12);
  bitmap->lowBit = 10;
  // The samples reduce to levels 1 and 3, and two significant bits need four entries; three are
  // refused.
  bitmap.setGrayTable({{}, {0, 0, 255, 0}, {}});
  EXPECT_EQ(grayChangeDepth(bitmap, 16), ERR_BAD_ARGUMENT);
  bitmap.setGrayTable({{}, {0, 0, 255, 0}, {}, {255, 255, 255, 0}});
  ASSERT_EQ(grayChangeDepth(bitmap, 16), STATUS_OK);
  // Entry 1 is pure red: (2 * 255 + 4) / 8 = 64, widened by 257. Entry 3 is white.
  EXPECT_EQ(bitmap.pixels(), (Pixels{{64 * 257, 65535}}));
  EXPECT_EQ(bitmap->grayTable, nullptr);
}

TEST(GrayDepth, RefusalsLeaveTheBitmapAsItWas) {
  const Pixels pixels = randomPixels(5, 4, 12);
  TestBitmap bitmap(pixels, 12);
  EXPECT_EQ(grayChangeDepth(bitmap, 4), ERR_BAD_ARGUMENT);
  ProgressLog log(50);
  // The log stops the work at 50 percent, after two of the four rows. The final comparison shows
  // that those rows were not changed either.
  EXPECT_EQ(grayChangeDepth(bitmap, 8), 0);
  EXPECT_EQ(grayChangeDepth(bitmap, 12), STATUS_OK) << "nothing to do, so nothing to stop";
  EXPECT_EQ(log.values, (std::vector{0, 25, 50, 0, 100}));
  // A 12-bit sample ends at bit 11, so this window holds nothing.
  bitmap->lowBit = 12;
  EXPECT_EQ(grayChangeDepth(bitmap, 8), ERR_BAD_ARGUMENT);
  EXPECT_EQ(bitmap.pixels(), pixels);

  TestBitmap withoutPalette(1, 1, 4);
  // The pointer is cleared as the palette is deleted, so the bitmap's own cleanup cannot delete it
  // again.
  palDelete(std::exchange(withoutPalette->palette, nullptr));
  EXPECT_EQ(grayChangeDepth(withoutPalette, 8), ERR_NO_BITMAP);
}

}  // namespace
}  // namespace zokap::test

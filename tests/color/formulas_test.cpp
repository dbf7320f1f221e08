/*
 * Checks the conversion formulas in three ways: against fixed pixels, by converting to a space and
 * back, and against simple arithmetic. Nearly everything goes through convert, whose last argument
 * is the number of rows; that decides the width, and so which pixels share chroma or are computed
 * in groups. Tolerances are the largest difference allowed in a single byte.
 */
#include <cmath>

#include "color/support.h"

namespace zokap::test {
namespace {

// Signed chroma is stored in two's complement, so minus(20) is the byte 236.
constexpr uint8_t minus(int magnitude) { return static_cast<uint8_t>(-magnitude); }

// An XYZ pixel is three doubles, copied here byte by byte into the form that convert takes.
Blob xyz(double x, double y, double z) {
  const double values[] = {x, y, z};
  Blob bytes(sizeof values);
  std::memcpy(bytes.data(), values, sizeof values);
  return bytes;
}

TEST(Formulas, KnownPixels) {
  // CMYK to RGB ignores the black ink: {1, 2, 3, 200} gives blue 255 - 3 = 252. YCCK does use it:
  // {76, 85, 255, 100} has a cyan ink of 1, which folds with black 100 to 101 and leaves red 255 -
  // 101 = 154.
  const struct {
    ColorSpace from, to;
    // Both hold whole groups of pixels. In YUV411 four pixels share one U and one V, so 8 pixels
    // take 12 bytes; three reds and a blue have the mean U (3 * 90 + 240) / 4 = 127.5, stored as
    // 127.
    Blob src, dst;
  } cases[] = {
      {CS_RGB, CS_CMYK, {0, 0, 0, 255, 255, 255, 10, 20, 30}, {255, 255, 255, 44, 0, 0, 0, 0, 245, 235, 225, 39}},
      {CS_CMYK, CS_BGR, {1, 2, 3, 200}, {252, 253, 254}},
      {CS_BGR, CS_CMY, {1, 2, 3}, {252, 253, 254}},
      {CS_RGB, CS_YCCK, {255, 255, 255, 0, 0, 0, 0, 0, 255}, {255, 128, 128, 0, 255, 128, 128, 255, 29, 255, 107, 0}},
      {CS_YCCK, CS_RGB, {255, 128, 128, 0, 0, 128, 128, 0, 200, 90, 30, 255}, {255, 255, 255, 0, 0, 0, 0, 0, 0}},
      {CS_YCCK, CS_RGB, {76, 85, 255, 100}, {154, 0, 0}},
      {CS_RGB, CS_YUV, {0, 0, 0, 128, 128, 128, 255, 0, 0}, {15, 128, 128, 125, 128, 128, 81, 90, 240}},
      {CS_YUV, CS_RGB, {16, 128, 128, 235, 128, 128}, {0, 0, 0, 255, 255, 255}},
      {CS_RGB, CS_YIQ, {255, 255, 255, 0, 0, 0}, {254, 127, 127, 0, 127, 127}},
      {CS_YIQ, CS_RGB, {0, 121, 127}, {7, 2, 7}},  // red is -7
      {CS_RGB, CS_YCBCR, {0, 0, 255}, {29, 127, minus(20)}},
      {CS_YCBCR, CS_RGB, {0, 0, minus(128)}, {0, 91, 0}},
      {CS_RGB,
       CS_LAB,
       {255, 255, 255, 0, 0, 0, 255, 0, 0, 128, 128, 128},
       {255, 0, 0, 0, 0, 0, 135, 80, 67, 135, 0, 0}},
      {CS_LAB,
       CS_RGB,
       {255, 0, 0, 0, 0, 0, 135, 80, 67, 135, 0, 0},
       {255, 255, 255, 0, 0, 0, 250, 0, 0, 124, 124, 124}},
      {CS_BGR, CS_XYZ, {0, 0, 255}, xyz(25.9232, 14.6733, 1.3834)},
      {CS_XYZ, CS_RGB, xyz(1, 1, 1), {254, 255, 255}},
      {CS_XYZ, CS_RGB, xyz(1e300, 0, 0), {255, 0, 255}},
      {CS_XYZ, CS_RGB, xyz(NAN, INFINITY, 0), {0, 0, 0}},
      {CS_RGB,
       CS_HSV,
       {255, 0, 0, 0, 0, 255, 255, 0, 128, 9, 9, 9},
       {0, 255, 255, 170, 255, 255, 233, 255, 255, 0, 0, 9}},
      {CS_HSV, CS_RGB, {170, 255, 255, 255, 255, 255, 77, 0, 9}, {0, 0, 255, 255, 0, 0, 9, 9, 9}},
      {CS_RGB, CS_HLS, {255, 0, 0, 100, 100, 100}, {0, 127, 255, 0, 100, 0}},
      {CS_HLS, CS_RGB, {0, 100, 0, 0, 127, 255}, {100, 100, 100, 254, 0, 0}},
      {CS_RGB, CS_HSI, {255, 255, 255, 0, 0, 0, 255, 255, 0}, {255, 0, 0, 0, 0, 0, 170, 43, 255}},
      {CS_RGB, CS_HSI, {255, 0, 0, 0, 255, 0, 0, 0, 255}, {85, 0, 255, 85, 85, 255, 85, 170, 255}},
      {CS_HSI, CS_RGB, {85, 0, 255, 85, 170, 255, 85, 255, 255}, {255, 0, 0, 0, 0, 255, 255, 0, 0}},
      {CS_RGB, CS_YUYV, {255, 0, 0, 0, 0, 255}, {81, 165, 40, 174}},
      {CS_RGB, CS_UYVY, {255, 0, 0, 0, 0, 255}, {165, 81, 174, 40}},
      {CS_RGB,
       CS_YUV411,
       {0, 0, 0, 9, 9, 9, 19, 19, 19, 255, 255, 255, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 255},
       {128, 15, 128, 23, 127, 31, 207, 234, 81, 81, 81, 40}},
  };
  for (const auto& [from, to, src, dst] : cases) EXPECT_EQ(convert(from, to, src), dst) << from << " to " << to;
}

// Each colour fills a block of 4 x 4 pixels, so that shared chroma costs nothing.
TEST(Formulas, PairsUndoEachOther) {
  const Blob row = colorSweep(3, 4);
  Blob colors;
  for (int y = 0; y < 4; ++y) colors.insert(colors.end(), row.begin(), row.end());

  // The two ink spaces come back exactly, since 255 - x undoes itself and the way back ignores
  // black.
  const std::pair<ColorSpace, int> tolerances[] = {{CS_CMY, 0},  {CS_CMYK, 0}, {CS_YCBCR, 3},  {CS_YIQ, 3},
                                                   {CS_HSV, 10}, {CS_HLS, 7},  {CS_HSI, 6},    {CS_YUV, 4},
                                                   {CS_YUYV, 4}, {CS_UYVY, 4}, {CS_YUV411, 4}, {CS_YUV410_PLANAR, 4}};
  for (const auto& [space, tolerance] : tolerances) {
    const Blob there = convert(CS_RGB, space, colors, {}, 4);
    EXPECT_LE(largestDifference(convert(space, CS_RGB, there, {}, 4), colors), tolerance) << space;
  }
}

TEST(Formulas, TheAmountSetsHowMuchGrayBecomesBlack) {
  // The amount counts in thousandths of the gray part, which is the smallest ink. For the second
  // pixel that is 255 - 202 = 53, so 500 gives black 26 and 1000 gives 53. The extremes must
  // saturate instead of overflowing: black ends at 255 or 0, and no ink loses more than the 53, as
  // in 253 - 53 = 200.
  const std::pair<int32_t, Blob> cases[] = {
      {500, {198, 198, 198, 102, 253, 153, 53, 26}},
      {1000, {0, 0, 0, 204, 251, 151, 51, 53}},
      {INT32_MAX, {0, 0, 0, 255, 200, 100, 0, 255}},
      {INT32_MIN, {204, 204, 204, 0, 253, 153, 53, 0}},
  };
  for (const auto& [amount, inks] : cases) {
    const CmykOptions cmyk = {.amount = amount};
    EXPECT_EQ(convert(CS_RGB, CS_CMYK, {51, 51, 51, 2, 102, 202}, {.cmykOptions = &cmyk}), inks) << amount;
  }
}

TEST(Formulas, FoldingBlackRoundsToNearest) {
  for (int ink = 0; ink <= 255; ++ink) {
    for (int black = 0; black <= 255; ++black) {
      // Ink 200 and black 100 give 300 - 78 = 222. A tie in the rounding cannot arise, because 255
      // is odd.
      ASSERT_EQ(clrFoldBlack(ink, black), ink + black - std::lround(ink * black / 255.0));
    }
  }
}

TEST(Formulas, YiqGroupsOfEightStayCloseToThePlainRule) {
  const Blob yiq = colorSweep();
  const Blob grouped = convert(CS_YIQ, CS_RGB, yiq);
  // One pixel per row leaves no group of eight, so every pixel takes the plain rule.
  const Blob plain = convert(CS_YIQ, CS_RGB, yiq, {}, static_cast<int>(yiq.size() / 3));
  // A difference above 0 proves that the two calls really took different paths.
  EXPECT_THAT(largestDifference(grouped, plain), testing::AllOf(testing::Gt(0), testing::Le(2)));

  // The eighth pixel belongs to a group, the ninth does not.
  const Blob nine = convert(CS_YIQ, CS_RGB, Blob(9 * 3, 200));
  // Equal pixels differ by one in blue, 234 in the group and 233 outside it.
  EXPECT_EQ(Blob(nine.end() - 6, nine.end()), (Blob{255, 127, 234, 255, 127, 233}));
}

}  // namespace
}  // namespace zokap::test

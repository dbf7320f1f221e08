/*
 * Checks the video layouts of YUV, both the built-in ones and those that a YuvOptions value
 * describes. For a packed layout the table gives byte offsets within a group of pixels, and for a
 * planar one it points to a single number that selects the order of the planes. convertDescribed
 * runs such a layout in place over a buffer of fixed size, so the tests can compare its result
 * with a built-in layout, with computed colours, or with the zeros it started from.
 */
#include "color/support.h"

namespace zokap::test {
namespace {

// Three red rows stand above one blue row. Red has V = 240 and blue V = 110, so an even mean would
// be 207, while 135 shows that the blue row outweighs the other three. The slice starts at the
// last red luma byte, and the final two bytes are V and U.
TEST(VideoLayouts, PlanarChromaLeansOnTheBottomRowAndStoresVFirst) {
  Blob block;
  for (int pixel = 0; pixel < 16; ++pixel)
    block.insert(block.end(), {uint8_t(pixel < 12 ? 255 : 0), 0, uint8_t(pixel < 12 ? 0 : 255)});
  const Blob planes = convert(CS_RGB, CS_YUV410_PLANAR, block, {}, 4);
  EXPECT_EQ(Blob(planes.begin() + 11, planes.end()), (Blob{81, 40, 40, 40, 40, 135, 210}));
}

TEST(VideoLayouts, SizesThatAreNoWholeUnitsAreReportedInBothDirections) {
  const struct {
    ColorSpace space;
    int width, rows;
    Status status;
  } cases[] = {{CS_UYVY, 3, 1, ERR_WIDTH_MULTIPLE},           {CS_YUYV, 3, 2, ERR_WIDTH_MULTIPLE},
               {CS_YUV411, 12, 1, ERR_WIDTH_MULTIPLE},        {CS_YUV410_PLANAR, 6, 4, ERR_WIDTH_MULTIPLE},
               {CS_YUV410_PLANAR, 8, 6, ERR_HEIGHT_MULTIPLE}, {CS_YUV410_PLANAR, 7, 7, ERR_SIZE_MULTIPLE}};
  for (const auto& [space, width, rows, status] : cases) {
    SCOPED_TRACE(space);
    const Blob blank(width * rows * 3, UNTOUCHED);
    Blob rgb = blank;
    Blob yuv(width * rows * storedBits(space) / 8, 0);
    EXPECT_EQ(clrConvert(create(CS_RGB, space).get(), rgb.data(), yuv.data(), width, rows, 0, 0), status);
    EXPECT_NE(yuv.front(), 0) << "whole units are converted";
    EXPECT_EQ(clrConvert(create(space, CS_RGB).get(), yuv.data(), rgb.data(), width, rows, 0, 0), status);
    // This holds for two reasons: the gray of the whole units survives the round trip, and the
    // pixels beyond them are not written.
    EXPECT_EQ(rgb, blank);
    EXPECT_EQ(clrConvertSpaces(CS_RGB, space, rgb.data(), yuv.data(), width, rows, 0, 0), ERR_BAD_ARGUMENT);
  }
}

constexpr int WIDTH = 16;
constexpr int ROWS = 8;
// The offsets of all Y bytes in a group come first, then those of U, then those of V. In YUYV the
// two Y are at 0 and 2, U is at 1 and V at 3.
constexpr int32_t YUYV_OFFSETS[] = {0, 2, 1, 3};
// Eight pixels share two U and two V: eight Y offsets, then 0 and 4 for U, then 2 and 6 for V.
constexpr int32_t YUV411_OFFSETS[] = {1, 3, 5, 7, 8, 9, 10, 11, 0, 4, 2, 6};
constexpr int32_t Y_V_U = 1;

YuvOptions packed(int32_t sharing, int32_t groupPixels, const int32_t* offsets) {
  return {.uHorizSampling = sharing, .vHorizSampling = sharing, .layoutTable = offsets, .groupPixels = groupPixels};
}

YuvOptions planar(int32_t across, int32_t down, const int32_t* order) {
  // The options keep the pointer, so the number behind it must outlive the conversion.
  YuvOptions options = packed(across, 0, order);
  options.uVertSampling = options.vVertSampling = down;
  options.planar = 1;
  return options;
}

// Converts in place, in a buffer of exactly the size of the result.
Status convertDescribed(const YuvOptions& layout, Blob& pixels, int width = WIDTH, int rows = ROWS, int srcAlign = 0) {
  // The size ignores the width and rows passed in. Bytes added by the resize are zero, so an empty
  // blob becomes an all-zero source.
  pixels.resize(WIDTH * ROWS * 3);
  const ConverterPtr converter = create(CS_YUV, CS_BGR, {.yuvOptions = &layout});
  return clrConvert(converter.get(), pixels.data(), pixels.data(), width, rows, srcAlign, 0);
}

// They differ only in that a described layout is not rounded.
TEST(DescribedLayouts, AgreeWithTheBuiltInOnes) {
  const std::pair<ColorSpace, YuvOptions> cases[] = {{CS_YUYV, packed(2, 2, YUYV_OFFSETS)},
                                                     {CS_YUV411, packed(4, 8, YUV411_OFFSETS)},
                                                     {CS_YUV410_PLANAR, planar(4, 4, &Y_V_U)}};
  for (const auto& [space, layout] : cases) {
    Blob pixels = randomBytes(WIDTH * ROWS * storedBits(space) / 8, 3);
    const Blob expected = convert(space, CS_BGR, pixels, {}, ROWS);
    EXPECT_EQ(convertDescribed(layout, pixels), STATUS_OK);
    // The difference must be exactly 1: a described layout that gave identical bytes would fail
    // too.
    EXPECT_EQ(largestDifference(pixels, expected), 1) << space;
  }
}

TEST(DescribedLayouts, PlanesOfDifferentSizesAreFoundInEveryOrder) {
  const Blob planes[] = {Blob(WIDTH * ROWS, 100), Blob(WIDTH * ROWS / 2, 20), Blob(WIDTH * ROWS / 8, 30)};
  std::array order = {0, 1, 2};
  // The permutations start sorted, so the loop counter is also the lexicographic number of the
  // order: 0 is Y, U, V and 1 is Y, V, U.
  for (int32_t number = 0; number < 6; ++number, std::ranges::next_permutation(order)) {
    YuvOptions layout = planar(2, 1, &number);
    layout.vHorizSampling = 4;
    layout.vVertSampling = 2;
    layout.fullRange = 1;
    Blob pixels;
    for (const int plane : order) pixels.insert(pixels.end(), planes[plane].begin(), planes[plane].end());
    EXPECT_EQ(convertDescribed(layout, pixels), STATUS_OK);
    // With fullRange set, nothing is subtracted from the bytes first. Y gives 1.164 * 100 = 116, U
    // = 20 adds 40 to blue, V = 30 adds 48 to red, and together they take 32 from green.
    for (size_t i = 0; i < pixels.size(); ++i) ASSERT_EQ(pixels[i], (Blob{156, 84, 164}[i % 3])) << number;
  }
}

TEST(DescribedLayouts, AnUnknownOrderStartsEveryPlaneAtTheFirstByte) {
  const int32_t unknown = 6;
  // Only the first 128 bytes hold 128, and the resize adds zeros behind them. A chroma plane read
  // from there would tint the result, whereas 128 for all three gives 1.164 * (128 - 16) = 130.
  Blob pixels(WIDTH * ROWS, 128);
  EXPECT_EQ(convertDescribed(planar(2, 2, &unknown), pixels), STATUS_OK);
  EXPECT_THAT(pixels, testing::Each(130));
}

TEST(DescribedLayouts, ContradictionsAreRefusedBeforeAnythingIsWritten) {
  // Two pixels with one U and one V fill four bytes, so offset 4 is already outside the group.
  constexpr int32_t OUTSIDE[] = {0, 2, 1, 4};
  YuvOptions tall = packed(2, 2, YUYV_OFFSETS);
  tall.uVertSampling = 2;
  YuvOptions uneven = planar(2, 1, &Y_V_U);
  uneven.vHorizSampling = 3;
  const struct {
    YuvOptions layout;
    Status status;
    int width = WIDTH, rows = ROWS, srcAlign = 0;
  } cases[] = {{tall, ERR_YUV_NOT_PLANAR},
               {uneven, ERR_BAD_YUV_SAMPLING},
               {packed(0, 2, YUYV_OFFSETS), ERR_BAD_YUV_SAMPLING},
               {packed(2, 0, YUYV_OFFSETS), ERR_BAD_YUV_SAMPLING},
               {packed(4, 2, YUYV_OFFSETS), ERR_BAD_YUV_SAMPLING},
               {planar(2, -1, &Y_V_U), ERR_BAD_YUV_SAMPLING},
               {packed(2, 2, nullptr), ERR_BAD_ARGUMENT},
               {planar(2, 2, nullptr), ERR_BAD_ARGUMENT},
               {packed(2, 2, OUTSIDE), ERR_BAD_ARGUMENT},
               {packed(2, 2, YUYV_OFFSETS), ERR_BAD_ARGUMENT, 0},
               {packed(2, 2, YUYV_OFFSETS), ERR_WIDTH_MULTIPLE, 3},
               {planar(2, 2, &Y_V_U), ERR_HEIGHT_MULTIPLE, 4, 3},
               {planar(2, 2, &Y_V_U), ERR_SIZE_MULTIPLE, 3, 3},
               {planar(2, 2, &Y_V_U), ERR_PLANAR_ALIGNMENT, 4, 4, 2}};
  for (const auto& c : cases) {
    Blob pixels;
    EXPECT_EQ(convertDescribed(c.layout, pixels, c.width, c.rows, c.srcAlign), c.status) << &c - cases;
    // Zero in Y, U and V converts to a green, so even one converted pixel would show.
    EXPECT_THAT(pixels, testing::Each(0));
  }
}

}  // namespace
}  // namespace zokap::test

/*
 * Drives dithering row by row, with dithStart, dithRow from the top down and dithStop, and
 * compares the indexes with expectations reached another way. The helper dither runs that sequence
 * for most tests; between the calls the context hangs on the bitmap. Error diffusion is held
 * against diffuseChannel, a plain model fed with the kernels of sharesOf, and against the mean of
 * flat patches. Ordered methods are reduced to DITH_NONE on an image to which the matrix has
 * already been added.
 */
#include "colorres/dither.h"

#include <map>
#include <numeric>
#include <set>

#include "colorres/support.h"

namespace zokap::test {
namespace {

// Also checks that the bits behind the last index are kept.
Pixels dither(TestBitmap bitmap, uint32_t method, const RGBQUAD* palette, uint32_t count, int bits,
              ColorMatchTable* table = nullptr) {
  bitmap->ditherMethod = method;
  EXPECT_EQ(dithStart(bitmap, palette, count, bits, table), STATUS_OK);
  Pixels indexes(bitmap->height);
  for (int y = 0; y < bitmap->height; ++y) {
    // Indexes are packed and have at most 8 bits, so width + 1 bytes leave room for one more pixel
    // of ones at position width.
    Blob row(bitmap->width + 1, 0xFF);
    EXPECT_EQ(dithRow(bitmap, bitmap.row(y).data(), row.data()), STATUS_OK);
    for (int x = 0; x < bitmap->width; ++x) indexes[y].push_back(pixelOf(row.data(), bits, x));
    EXPECT_EQ(pixelOf(row.data(), bits, bitmap->width), (1U << bits) - 1);
  }
  EXPECT_EQ(dithStop(bitmap), STATUS_OK);
  return indexes;
}

TestBitmap flatPatch(Pixel color, int size) { return {Pixels(size, Colors(size, color)), 24}; }
// Channel 0 is blue and 2 is red: channelOf(0x4080C0, 0) is 0xC0.
int channelOf(Pixel color, int channel) { return color >> 8 * channel & 0xFF; }

// The part of a pixel's error that goes to the pixel at this offset; across is negative to the
// left.
struct Share {
  int across, down, weight;
};

// The kernels as they were published, row by row from their leftmost column. The weights add up to the divisor.
std::vector<Share> sharesOf(uint32_t method) {
  static const std::map<uint32_t, std::vector<std::vector<int>>> KERNELS = {
      {DITH_FLOYD_STEINBERG, {{0, 0, 7}, {3, 5, 1}}},
      {DITH_STUCKI, {{0, 0, 0, 8, 4}, {2, 4, 8, 4, 2}, {1, 2, 4, 2, 1}}},
      {DITH_BURKES, {{0, 0, 0, 8, 4}, {2, 4, 8, 4, 2}}},
      {DITH_SIERRA, {{0, 0, 0, 5, 3}, {2, 4, 5, 4, 2}, {0, 2, 3, 2, 0}}},
      {DITH_STEVENSON_ARCE,
       {{0, 0, 0, 0, 0, 32, 0}, {12, 0, 26, 0, 30, 0, 16}, {0, 12, 0, 26, 0, 12, 0}, {5, 0, 12, 0, 12, 0, 5}}},
      {DITH_JARVIS, {{0, 0, 0, 7, 5}, {3, 5, 7, 5, 3}, {1, 3, 5, 3, 1}}},
  };
  std::vector<Share> shares;
  int down = 0;
  for (const auto& row : KERNELS.at(method)) {
    // The middle column is the pixel itself: three columns start at -1, five at -2, seven at -3.
    // The size is made signed before it is negated, as an unsigned value would wrap.
    int across = -static_cast<int>(row.size()) / 2;
    for (const int weight : row) shares.push_back({across++, down, weight});
    ++down;
  }
  return shares;
}

// One channel to four levels, with the errors of the whole image at hand.
Pixels diffuseChannel(const Pixels& image, int channel, const std::vector<Share>& shares) {
  int divisor = 0;
  for (const Share& share : shares) divisor += share.weight;
  // Weighted errors by {x, y}, not yet divided. Shares that fall outside the image get keys that
  // are never read, so they are lost.
  std::map<std::pair<int, int>, int> sums;
  Pixels levels = image;
  for (int y = 0; y < std::ssize(image); ++y) {
    for (int x = 0; x < std::ssize(image[y]); ++x) {
      // The sum is divided once, not share by share, so that it is truncated only once. With
      // Floyd-Steinberg a first pixel of 100 becomes level 1, which stands for 85, and its right
      // neighbour gets 15 * 7 / 16 = 6.
      const int wanted = std::clamp(channelOf(image[y][x], channel) + sums[{x, y}] / divisor, 0, 255);
      levels[y][x] = wanted / 64;
      for (const auto& [across, down, weight] : shares)
        sums[{x + across, y + down}] += (wanted - wanted / 64 * 85) * weight;
    }
  }
  return levels;
}

TEST(Dither, EveryKernelMatchesAWholeImageModel) {
  for (uint32_t method = DITH_FLOYD_STEINBERG; method <= DITH_JARVIS; ++method) {
    // A width of 1 sends every sideways share over an edge; 13 leaves room for the widest kernel,
    // which has seven columns.
    for (const int width : {1, 13}) {
      const Pixels image = randomPixels(width, 9, 24, method);
      Pixels expected(9, Colors(width));
      for (int channel = 0; channel < 3; ++channel) {
        const Pixels levels = diffuseChannel(image, channel, sharesOf(method));
        // A six-bit index holds two bits a channel, with blue lowest.
        for (int i = 0; i < width * 9; ++i)
          expected[i / width][i % width] |= levels[i / width][i % width] << 2 * channel;
      }
      EXPECT_EQ(dither({image, 24}, method, nullptr, 64, 6), expected) << "method " << method;
    }
  }
}

// Diffusion passes on what each pixel gets wrong, so the average of the chosen entries must come
// back to the colour. Only errors pushed over the edges are missing, and 2.5 levels are allowed
// for them.
TEST(Dither, ErrorDiffusionKeepsTheMeanOfAFlatPatch) {
  constexpr int SIZE = 128;
  constexpr double LOST_AT_EDGES = 2.5;
  const Quads corners = quadsOf({0xFFFFFF, 0, 0xFF, 0xFF00, 0xFFFF, 0xFF0000, 0xFF00FF, 0xFFFF00});
  const struct {
    const RGBQUAD* palette;
    uint32_t count;
    Pixel color;
  } cases[] = {{palGetFixed(1), 2, 0x606060},
               {palGetFixed(4), 16, 0x4080C0},
               {palGetFixed(8), 256, 0x3A81C5},
               {corners.data(), 8, 0xB05078},
               {crsCubePalette.data(), 256, 0x4080C0}};
  for (uint32_t method = DITH_FLOYD_STEINBERG; method <= DITH_JARVIS; ++method) {
    for (const auto& [palette, count, color] : cases) {
      const Pixels indexes = dither(flatPatch(color, SIZE), method, palette, count, 8);
      for (int channel = 0; channel < 3; ++channel) {
        double sum = 0;
        for (const Colors& row : indexes) {
          for (const Pixel index : row) sum += channelOf(numberOf(palette[index]), channel);
        }
        EXPECT_NEAR(sum / (SIZE * SIZE), channelOf(color, channel), LOST_AT_EDGES)
            << "method " << method << ", " << count;
      }
    }
  }
}

// A row that holds each index once must come back unchanged. Four bits are checked by samples
// instead: there each channel is held against 128, so 0x800000 already gives 9.
TEST(Dither, TheRuleOfEachFixedPaletteFindsThatPalettesOwnColors) {
  for (const int bits : {1, 2, 3, 5, 6, 7, 8}) {
    Colors indexes(1 << bits);
    std::iota(indexes.begin(), indexes.end(), 0);
    EXPECT_EQ(dither({{indexes}, bits}, DITH_NONE, nullptr, 1 << bits, bits)[0], indexes) << bits;
  }
  EXPECT_THAT(dither({{{0x7F7F7F, 0x808080}}, 24}, DITH_NONE, nullptr, 2, 1)[0], ElementsAre(0, 1));
  EXPECT_THAT(dither({{{0x7F7F7F, 0x800000, 0x00FFFF}}, 24}, DITH_NONE, nullptr, 16, 4)[0], ElementsAre(0, 9, 14));
  // The cube takes channel / 51 without rounding: 0x32, 0xFE and 0xFF give 0, 4 and 5, although
  // 0xFE is closer to 5.
  EXPECT_THAT(dither({{{0x32FEFF}}, 24}, DITH_NONE, crsCubePalette.data(), 216, 8)[0], ElementsAre(4 * 6 + 5));
}

// The matrix has 8 by 8 cells, so level 130 lights (130 + 3) / 4 = 33 of 64, level 1 already
// lights one and 255 lights them all.
TEST(Dither, AnOrderedMatrixLightsOneCellForEveryFourLevels) {
  for (const uint32_t method : {DITH_ORDERED, DITH_CLUSTERED}) {
    for (const int level : {0, 1, 64, 130, 200, 255}) {
      const Pixels dots = dither(flatPatch(level * 0x010101, 16), method, nullptr, 2, 1);
      int lit = 0;
      for (int y = 0; y < 8; ++y) lit += std::accumulate(dots[y].begin(), dots[y].begin() + 8, 0);
      EXPECT_EQ(lit, (level + 3) / 4);
      EXPECT_TRUE(std::equal(dots.begin(), dots.begin() + 8, dots.begin() + 8));

      Pixels blueDots = dots;  // the sixteen colours hold each channel against the same thresholds
      // Only blue is set in this patch, so a lit cell is index 12 and an unlit one stays 0.
      for (Colors& row : blueDots) std::ranges::replace(row, 1, 12);
      EXPECT_EQ(dither(flatPatch(level, 16), method, nullptr, 16, 4), blueDots);
    }
  }
}

// An ordered method is the nearest colour of an image to which the scaled matrix has been added.
TEST(Dither, OrderedOffsetsShrinkWithThePalette) {
  const Quads own = randomQuads(16, 3);
  const struct {
    const RGBQUAD* palette;
    int count, divisor, bias;
  } cases[] = {
      {nullptr, 4, 2, 64},   {nullptr, 8, 3, 42},   {nullptr, 32, 5, 25},    {nullptr, 64, 6, 21},
      {nullptr, 128, 7, 18}, {nullptr, 256, 8, 16}, {own.data(), 16, 8, 16}, {crsCubePalette.data(), 256, 6, 21}};
  // The bias in each case is 128 / divisor, truncated, as 128 / 3 = 42. The image is larger than 8
  // both ways so that the matrix has to wrap.
  const Pixels image = randomPixels(11, 10, 24);
  for (const auto& [palette, count, divisor, bias] : cases) {
    Pixels shifted(10, Colors(11));
    // Here i counts channels: 40 is row 1, column 13 % 11 = 2, green.
    for (int i = 0; i < 10 * 11 * 3; ++i) {
      const int y = i / 33, x = i / 3 % 11, channel = i % 3;
      const int level = channelOf(image[y][x], channel) + ORDERED_MATRIX[y % 8][x % 8] / divisor - bias;
      shifted[y][x] |= std::clamp(level, 0, 255) << 8 * channel;
    }
    EXPECT_EQ(dither({image, 24}, DITH_ORDERED, palette, count, 8), dither({shifted, 24}, DITH_NONE, palette, count, 8))
        << count;
  }
}

std::set<Pixel> indexesUsed(const RGBQUAD* palette, uint32_t count) {
  const Colors row = dither({randomPixels(300, 1, 24), 24}, DITH_FLOYD_STEINBERG, palette, count, 8)[0];
  return {row.begin(), row.end()};
}

TEST(Dither, ChoosesOnlyEntriesThatExistAndAreNotMarked) {
  EXPECT_THAT(indexesUsed(palGetFixed(2), 3), ElementsAre(0, 1, 2));
  EXPECT_THAT(indexesUsed(nullptr, 1), ElementsAre(0));
  EXPECT_LT(*indexesUsed(crsCubePalette.data(), 130).rbegin(), 130U);
  EXPECT_THAT(indexesUsed(quadsOf({KEPT | 0x808080, 0, FREE | 0x404040, 0xFFFFFF}).data(), 4), ElementsAre(1, 3));
  // When every entry is marked, the marks no longer exclude any.
  EXPECT_THAT(indexesUsed(quadsOf({KEPT, FREE | 0xFFFFFF}).data(), 2), ElementsAre(0, 1));
}

TEST(Dither, ACallersTableHoldsPaletteIndexesAndItsAnswersStand) {
  const Quads palette = quadsOf({KEPT | 0x101010, 0x111111, 0x121212, 0xF0F0F0});
  const OwnedMatchTable table = cmatchAllocTable();
  // Entries are indexes plus one, so black gets index 3 although nearer entries exist. The 5 below
  // would be index 4, past the end, and is replaced by the entry found, index 3, stored as 4.
  table->entries[0] = 4;
  table->entries[0x7FFF] = 5;  // no entry of this palette
  // 0x121212 shares a cell with 0x111111. The cell is answered from its dark corner 0x101010,
  // whose exact match is marked KEPT, so the answer is index 1 and not 2.
  EXPECT_THAT(dither({{{0, 0x121212, 0xFFFFFF}}, 24}, DITH_NONE, palette.data(), 4, 2, table.get())[0],
              ElementsAre(3, 1, 3));
  EXPECT_EQ(table->entries[cmatchKey(palette[1])], 2U);
  EXPECT_EQ(table->entries[0x7FFF], 4U);
}

TEST(Dither, ReadsGrayThroughItsWindowTableOrRamp) {
  const auto levels = [](TestBitmap bitmap) { return dither(std::move(bitmap), DITH_NONE, nullptr, 4, 2)[0]; };
  // Bits outside the window are ignored, so 0xF0F is black, while 0x050 holds 5 of 15 and falls
  // into the second quarter.
  EXPECT_THAT(levels(grayBitmap({{0xF0F, 0x050, 0x0F0}}, 12, 4, 7)), ElementsAre(0, 1, 3));
  EXPECT_THAT(levels(grayBitmap({{0x3FFF, 0x8000}}, 16)), ElementsAre(0, 2));
  EXPECT_THAT(levels(grayBitmap({{3, 64, 252}}, 8)), ElementsAre(0, 1, 3));
  TestBitmap inverted = grayBitmap({{0, 0x100}}, 16, 8, 8);
  // The one-bit window selects entry 0 or 1, so the table turns a clear bit into white.
  inverted.setGrayTable(quadsOf({0xFFFFFF, 0}));
  EXPECT_THAT(levels(std::move(inverted)), ElementsAre(3, 0));
}

TEST(Dither, AFailedStartLeavesNoContext) {
  const Quads palette = randomQuads(5, 1);
  failEveryAllocation([&](ResourceWatch& watch, long n) {
    TestBitmap bitmap(3, 3, 24);
    bitmap->ditherMethod = DITH_JARVIS;
    const Status status = watch.failing(n, [&] { return dithStartPalette(bitmap, palette.data(), 5); });
    EXPECT_EQ(status, watch.refused() ? ERR_NO_MEMORY : STATUS_OK);
    Blob row(12);
    // Whichever allocation failed, the row must be refused for want of a context, and dithStop
    // must accept that there is none.
    EXPECT_EQ(dithRow(bitmap, row.data(), row.data()), watch.refused() ? ERR_BAD_ARGUMENT : STATUS_OK);
    EXPECT_EQ(dithStop(bitmap), STATUS_OK);
  });

  TestBitmap bitmap(3, 3, 24);
  for (const uint32_t count : {0, 257}) EXPECT_EQ(dithStartPalette(bitmap, nullptr, count), ERR_BAD_ARGUMENT);
  // Unlike cmatchFillRow, dithStart rejects a window whose low bit lies above its high bit.
  EXPECT_EQ(dithStart(grayBitmap({{0}}, 12, 5, 4), nullptr, 2, 1, nullptr), ERR_BAD_ARGUMENT);
  EXPECT_EQ(bitmap->ditherContext, nullptr);
}

}  // namespace
}  // namespace zokap::test

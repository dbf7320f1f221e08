/*
 * Checks crsConvertRow against PixelModel, a second implementation that converts a single pixel at
 * a time. expectAsModel predicts a random row with the model, lets crsConvertRow convert the same
 * buffer in place and compares the two buffers whole. Loops over formats, palettes and windows
 * feed it, while separate tests pin values worked out by hand, refused arguments and the line
 * width.
 */
#include "colorres/row_conversion.h"

#include "colorres/support.h"

namespace zokap::test {
namespace {

// One pixel at a time, as plain numbers, and case by case rather than by readers and writers.
class PixelModel {
 public:
  explicit PixelModel(const RowConversion& job) : job_(job), from_(job.source), to_(job.destination) {}

  // The order of the cases matters. An 8-bit source marked ORDER_GRAY still counts as an index,
  // because the depth is tested before the order, and 16-bit gray has to leave before the 555
  // case.
  Pixel convert(Pixel pixel) const {
    if (from_.depth == DEPTH_GRAY8) return fromColor({pixel, pixel, pixel});
    if (from_.depth <= 8) return fromIndex(pixel);
    if (from_.order == ORDER_GRAY) return toDeepGray() ? betweenGrays(pixel) : fromDeepGray(pixel);
    if (from_.depth == 16) return from555(pixel);
    return from_.depth <= 32 ? fromColor(unpack(pixel, 8)) : fromWideColor(unpack(pixel, 16));
  }

 private:
  struct Rgba {
    Pixel r, g, b, a = 0;
  };
  struct Window {
    int count, shift;
    Pixel top() const { return (Pixel{1} << count) - 1; }
    Pixel of(Pixel sample) const { return sample >> shift & top(); }
  };

  static Rgba rgba(RGBQUAD quad) { return {quad.rgbRed, quad.rgbGreen, quad.rgbBlue}; }
  // The weights add up to 8 and the 4 rounds, so white stays 255 and pure red gives (510 + 4) / 8
  // = 64.
  static Pixel gray(Rgba c) { return (2 * c.r + 5 * c.g + c.b + 4) / 8; }
  static const RGBQUAD* palette(const RowFormat& f) { return f.palette ? f.palette : palGetFixed(f.depth); }
  bool toDeepGray() const { return to_.depth > 8 && to_.order == ORDER_GRAY; }

  // The flags must equal the side exactly, and a window as wide as the sample counts as none: bits
  // 0 to 11 of a 12-bit gray take the path without a window.
  bool windowed(uint32_t side) const {
    const int depth = side == CRS_SRC_WINDOW ? from_.depth : to_.depth;
    return job_.flags == side && job_.highBit - job_.lowBit + 1 < depth;
  }
  // Takes the highest bits of the window, or of the whole sample, up to the given limit. Bits 1 to
  // 10 with a limit of 8 give count 8 and shift 3, which drops the two lowest bits of the window.
  Window window(uint32_t side, int most) const {
    const int depth = side == CRS_SRC_WINDOW ? from_.depth : to_.depth;
    const int count = std::min(most, windowed(side) ? job_.highBit - job_.lowBit + 1 : depth);
    return {count, (windowed(side) ? job_.highBit + 1 : depth) - count};
  }

  Rgba unpack(Pixel pixel, int bits) const {
    const auto field = [&](int n) { return Window{bits, n * bits}.of(pixel); };
    return {field(from_.order == ORDER_RGB ? 0 : 2), field(1), field(from_.order == ORDER_RGB ? 2 : 0), field(3)};
  }
  // Depths 24 and 48 are the multiples of 3 here and have no fourth component; 16, 32 and 64 keep
  // theirs on top.
  Pixel pack(Rgba c, int bits) const {
    if (to_.order == ORDER_BGR) std::swap(c.r, c.b);
    return c.r | c.g << bits | c.b << 2 * bits | (to_.depth % 3 == 0 ? 0 : c.a << 3 * bits);
  }

  // Eight bits or fewer drop low bits, while wider windows are stretched so that 255 reaches the
  // top: 128 in 12 bits is 128 * 4095 / 255 = 2055.
  static Pixel scaled(Pixel level, Window w) {
    return (w.count <= 8 ? level >> (8 - w.count) : level * w.top() / 255) << w.shift;
  }

  Pixel fromColor(Rgba c) const {
    if (to_.depth == DEPTH_GRAY8) return gray(c);
    if (to_.depth <= 8) return cmatchNearest(palette(to_), 1 << to_.depth, c.r, c.g, c.b);
    if (toDeepGray()) return scaled(gray(c), window(CRS_DST_WINDOW, 16));
    if (to_.depth == 16) return pack({c.r / 8, c.g / 8, c.b / 8, c.a / 128}, 5);
    return to_.depth <= 32 ? pack(c, 8) : pack({c.r * 257, c.g * 257, c.b * 257, c.a * 257}, 16);
  }

  // Gray is weighted at 16 bits before it is narrowed. Of the narrower formats, 32 bits alone keep
  // the fourth component, so a 64-bit pixel of all ones becomes 0x7FFF in 16 bits.
  Pixel fromWideColor(Rgba c) const {
    const Window w = window(CRS_DST_WINDOW, 16);
    if (toDeepGray()) return gray(c) >> (16 - w.count) << w.shift;
    if (to_.depth >= 48) return pack(c, 16);
    return fromColor({c.r / 256, c.g / 256, c.b / 256, to_.depth == 32 ? c.a / 256 : 0});
  }

  // An index passes unchanged if the destination palette begins with the source's entries,
  // compared as 4 bytes each, reserved byte included. Going through the colour instead could pick
  // another index that holds the same colour.
  Pixel fromIndex(Pixel index) const {
    const bool extends =
        to_.depth <= 8 && to_.depth >= from_.depth && std::memcmp(palette(from_), palette(to_), 4 << from_.depth) == 0;
    return extends ? index : fromColor(rgba(palette(from_)[index]));
  }

  Pixel from555(Pixel pixel) const {
    const Rgba f = unpack(pixel, 5);
    // Integer division by 4 after the product makes the full 5-bit value reach 255: 31 * 33 =
    // 1023, and 1023 / 4 = 255.
    const Rgba c{f.r * 33 / 4, f.g * 33 / 4, f.b * 33 / 4, f.a * 255};
    // A palette has no say in the colour of a 555 pixel, yet its presence narrows the destination
    // window to its top 8 bits.
    if (toDeepGray() && windowed(CRS_DST_WINDOW))
      return scaled(gray(c), window(CRS_DST_WINDOW, from_.palette ? 8 : 16));
    return to_.depth == 12 ? gray(c) * 16 : fromColor(c);
  }

  // A window of 4 bits holding 10 becomes 10 * 255 / 15 = 170 in 8-bit gray, but colour and index
  // destinations of up to 32 bits take the 10 as it stands.
  Pixel fromDeepGray(Pixel sample) const {
    if (from_.palette) return fromColor(rgba(from_.palette[window(CRS_SRC_WINDOW, 16).of(sample)]));
    const Window w = window(CRS_SRC_WINDOW, to_.depth >= 48 ? 16 : 8);
    const Pixel s = w.of(sample);
    if (to_.depth == DEPTH_GRAY8) return s * 255 / w.top();
    const Pixel wide = s * 65535 / w.top();
    return to_.depth >= 48 ? pack({wide, wide, wide}, 16) : fromColor({s, s, s});
  }

  // A palette counts for 16-bit sources alone; a 12-bit source with one is treated as plain gray.
  // Full 16-bit output multiplies the level by 256, or by 257 if the source has a window, so white
  // gives 0xFF00 or 0xFFFF.
  Pixel betweenGrays(Pixel sample) const {
    if (from_.depth == 16 && from_.palette) {
      const Pixel level = gray(rgba(from_.palette[window(CRS_SRC_WINDOW, 16).of(sample)]));
      const Window w = window(CRS_DST_WINDOW, 8);
      if (windowed(CRS_DST_WINDOW)) return level * w.top() / 255 << w.shift;
      if (to_.depth == 12) return level * 4095 / 255;
      return level * (windowed(CRS_SRC_WINDOW) ? 257 : 256);
    }
    // The limit of from_.depth keeps the right shift from going negative: a 12-bit sample sent to
    // bits 2 to 15 gets count 12 and shift 4.
    if (windowed(CRS_DST_WINDOW)) {
      const Window w = window(CRS_DST_WINDOW, from_.depth);
      return sample >> (from_.depth - w.count) << w.shift;
    }
    const Window w = window(CRS_SRC_WINDOW, to_.depth);
    if (from_.depth == 12 && to_.depth == 12) return w.of(sample);
    return w.of(sample) * (to_.depth == 12 ? 4095 : 65535) / w.top();
  }

  RowConversion job_;
  RowFormat from_, to_;
};

Status convertRow(Blob& row, int width, const RowConversion& job) {
  return crsConvertRow(row.data(), width, job.source.depth, job.destination.depth, job.source.order,
                       job.destination.order, job.source.palette, job.destination.palette, job.flags, job.lowBit,
                       job.highBit);
}

// The whole buffer is compared, so every bit behind the converted pixels is a guard.
void expectAsModel(const RowConversion& job, int width) {
  static uint32_t seed = 0;
  // Eight bytes a pixel have room for 64-bit rows, and the 4 bytes behind them catch writes past
  // the end.
  Blob row = randomBytes(width * 8 + 4, ++seed);
  Blob expected = row;
  for (int x = 0; x < width; ++x) {
    const Pixel pixel = pixelOf(row.data(), bitsOfDepth(job.source.depth), x);
    setPixelOf(expected.data(), bitsOfDepth(job.destination.depth), x, PixelModel(job).convert(pixel));
  }
  ASSERT_EQ(convertRow(row, width, job), STATUS_OK);
  ASSERT_EQ(row, expected) << job.source.depth << " (order " << job.source.order << ", palette " << !!job.source.palette
                           << ") to " << job.destination.depth << " (order " << job.destination.order << "), flags "
                           << job.flags << ", bits " << job.lowBit << " to " << job.highBit;
}

std::vector<RowFormat> everyFormat(const RGBQUAD* palette) {
  std::vector<RowFormat> formats{{DEPTH_GRAY8, ORDER_GRAY, palette}};
  for (const uint32_t depth : DEPTHS) {
    if (depth == 8 || depth == 12 || depth == 16) formats.push_back({depth, ORDER_GRAY, palette});
    if (depth != 12) formats.push_back({depth, ORDER_RGB, palette});
    if (depth > 12) formats.push_back({depth, ORDER_BGR, palette});
  }
  return formats;
}

TEST(RowConversion, EveryPairOfFormatsWithEveryWindowMatchesTheModel) {
  Quads table = randomQuads(1 << 16, 1);
  for (RGBQUAD& entry : table) entry.rgbReserved = 0xFF;  // must never pass for a fourth component
  const Quads other = randomQuads(256, 2);
  const std::pair<const RGBQUAD*, const RGBQUAD*> palettes[] = {
      {nullptr, nullptr}, {table.data(), other.data()}, {table.data(), table.data()}};
  const std::pair<int, int> windows[] = {{0, 11}, {4, 7}, {1, 10}, {3, 10}, {5, 5}, {2, 15}, {0, 15}};

  for (const auto& [sourcePalette, destinationPalette] : palettes) {
    for (const RowFormat& from : everyFormat(sourcePalette)) {
      for (const RowFormat& to : everyFormat(destinationPalette)) {
        for (const int width : {1, 19}) ASSERT_NO_FATAL_FAILURE(expectAsModel({from, to}, width));
        for (const auto& [low, high] : windows) {
          const auto fits = [&](const RowFormat& f) { return isDeepGray(f.depth, f.order) && high < int(f.depth); };
          if (fits(from)) expectAsModel({from, to, CRS_SRC_WINDOW, low, high}, 7);
          if (fits(to)) expectAsModel({from, to, CRS_DST_WINDOW, low, high}, 7);
          // An ASSERT in expectAsModel leaves that function alone, so the loops have to be stopped
          // here.
          if (HasFailure()) return;
        }
      }
    }
  }
}

TEST(RowConversion, ALongRowBecomesGrayInPlacePieceByPiece) {
  for (const uint32_t depth : {DEPTH_GRAY8, 12U, 16U}) expectAsModel({{24, ORDER_BGR}, {depth, ORDER_GRAY}}, 1101);
}

TEST(RowConversion, GivesTheValuesWorkedOutByHand) {
  const Quads white(1 << 16, quadOf(0xFFFFFF));
  const RowFormat gray8{DEPTH_GRAY8}, gray12{12, ORDER_GRAY}, gray16{16, ORDER_GRAY};
  const RowFormat bgr16{16, ORDER_BGR}, bgr24{24, ORDER_BGR}, rgb24{24, ORDER_RGB};
  const struct {
    RowConversion job;
    Pixel from, to;
  } cases[] = {
      {{bgr24, rgb24}, 0x030201, 0x010203},
      {{bgr24, gray8}, 0xFF0000, 64},
      {{rgb24, bgr16}, 0x0000FF, 0x7C00},
      {{{4}, bgr24}, 9, 0xFF0000},
      {{{1}, {8}}, 1, 255},
      {{gray8, gray12}, 128, 2055},
      {{gray8, gray16, CRS_DST_WINDOW, 4, 15}, 128, 2055 << 4},
      {{gray12, gray8, CRS_SRC_WINDOW, 4, 7}, 0x0A0, 170},
      {{gray12, bgr24, CRS_SRC_WINDOW, 4, 7}, 0x0A0, 0x0A0A0A},
      {{bgr16, gray12}, 0x7FFF, 4080},
      {{bgr16, gray16}, 0x7FFF, 65535},
      {{bgr16, {32, ORDER_BGR}}, 0xFC00, 0xFFFF0000},
      {{{16, ORDER_GRAY, white.data()}, gray16}, 0x1234, 0xFF00},
      {{{64, ORDER_BGR}, bgr16}, ~Pixel{0}, 0x7FFF},
      {{gray8, bgr16, CRS_DST_GRAY | 0x100}, 0xFF, 0x7FFF},
  };
  for (const auto& [job, from, to] : cases) {
    Blob row(8);
    setPixelOf(row.data(), bitsOfDepth(job.source.depth), 0, from);
    ASSERT_EQ(convertRow(row, 1, job), STATUS_OK);
    EXPECT_EQ(pixelOf(row.data(), bitsOfDepth(job.destination.depth), 0), to)
        << job.source.depth << " to " << job.destination.depth;
  }
}

TEST(RowConversion, RefusesBeforeItWrites) {
  const RowFormat gray12{12, ORDER_GRAY}, gray16{16, ORDER_GRAY}, bgr24{24, ORDER_BGR};
  // INT32_MAX is among the high bits because highBit - lowBit + 1 then no longer fits an int.
  const RowConversion refused[] = {
      {{9}, bgr24},
      {bgr24, {10}},
      {{12, ORDER_RGB}, bgr24},
      {bgr24, {12, ORDER_BGR}},
      {{24, ORDER_GRAY}, {8}},
      {{8}, {32, ORDER_GRAY}},
      {{16, 3}, bgr24},
      {{2}, {16, 3}},
      {gray12, gray16, CRS_SRC_WINDOW | CRS_DST_WINDOW, 0, 7},
      {bgr24, gray16, CRS_SRC_WINDOW, 0, 7},
      {gray16, bgr24, CRS_DST_WINDOW, 0, 7},
      {gray16, bgr24, CRS_SRC_WINDOW, 8, 7},
      {gray12, bgr24, CRS_SRC_WINDOW, 0, 12},
      {bgr24, gray16, CRS_DST_WINDOW, 16, -1},
      {bgr24, gray12, CRS_DST_WINDOW, 0, INT32_MAX},
  };
  const Blob before = randomBytes(16, 1);
  Blob row = before;
  for (const RowConversion& job : refused) EXPECT_EQ(convertRow(row, 2, job), ERR_BAD_ARGUMENT) << &job - refused;
  for (const int width : {0, -1}) EXPECT_EQ(convertRow(row, width, {bgr24, gray16}), ERR_BAD_ARGUMENT);
  EXPECT_EQ(crsConvertRowSimple(nullptr, 1, 24, 24, ORDER_BGR, ORDER_RGB, nullptr, nullptr), ERR_BAD_ARGUMENT);
  EXPECT_EQ(row, before);
}

TEST(RowConversion, TheLineWidthCoversEveryStageAndNeverWraps) {
  EXPECT_EQ(crsMaxLineWidth(33, 1, 5, DEPTH_GRAY8), 8U);
  // Seven pixels of 24 bits take 21 bytes, rounded up to 24 as a multiple of 4, although the
  // source and destination rows would each fit in 4.
  EXPECT_EQ(crsMaxLineWidth(1, 24, 7, 4), 24U);
  EXPECT_EQ(crsMaxLineWidth(1 << 27, 1, 1 << 27, 64), 1U << 30);
  // 2^30 pixels of 8 bytes need 2^33 bytes, more than 32 bits can hold, and the answer is then 0.
  EXPECT_EQ(crsMaxLineWidth(1 << 30, 1, 1 << 30, 64), 0U);
}

}  // namespace
}  // namespace zokap::test

/*
 * Decodes random coefficient blocks with BlockDecoder and compares the rows byte for byte with
 * what a scalar model gives. In expectModelPixels the same coefficients and steps go to the
 * decoder and to model::inverseDct, and putPixel turns the model's samples into expected bytes
 * through putColor or putGrey12. The main test repeats this for a list of formats, each DCT method
 * and three image sizes. Two short tests cover refused formats and the rounding of row averages.
 */
#include <algorithm>
#include <random>

#include "block_model.h"
#include "block_support.h"
#include "codec/blocks/average_rows.h"

namespace zokap::test {
namespace {

// The index of the 8 x 8 Bayer matrix interleaves the reversed bits of x ^ y and y.
int ditherThreshold(int x, int y) {
  // Bit 0 of the coordinates ends up highest in the index, so neighbours get distant thresholds:
  // (0, 0) gives 0, (1, 0) gives index 32 and threshold 128, (1, 1) gives index 16 and threshold
  // 64. Only three bits of x and y count, so the pattern repeats every 8 pixels.
  int index = 0;
  for (int bit = 0; bit < 3; ++bit) index = index << 2 | ((x ^ y) >> bit & 1) << 1 | (y >> bit & 1);
  // Indexes 58 and 59 share the threshold 232, and the largest threshold is 248 instead of 252.
  return index >= 59 ? 4 * index - 4 : 4 * index;
}

// Writes one pixel in the layout of the code. The dither depends on x and y within the output row,
// not within the decoded image.
void putColor(PixelCode code, model::Triple bgr, int x, int y, Blob& row) {
  const int threshold = ditherThreshold(x, y);
  if (code == PIX_8BIT) {
    // The dither adds -16 to 15 before the level is cut to 3 bits of red, 3 of green and 2 of
    // blue. Grey 128 gives 0x92 at threshold 128 but 0x6D at threshold 0.
    for (int& level : bgr) level = std::clamp(level + threshold / 8 - 16, 0, 255);
    row[x] = (bgr[2] & 0xE0) | (bgr[1] & 0xE0) >> 3 | bgr[0] >> 6;
  } else if (code == PIX_RGB555) {
    // Green's five bits straddle the two bytes: the lower three go on top of blue, the upper two
    // below red. This format is not dithered.
    row[2 * x] = bgr[0] >> 3 | (bgr[1] & 0x38) << 2;
    row[2 * x + 1] = bgr[1] >> 6 | (bgr[2] & 0xF8) >> 1;
  } else if (code == PIX_IRGB4) {
    int nibble = (bgr[2] > threshold ? 1 : 0) | (bgr[1] > threshold ? 2 : 0) | (bgr[0] > threshold ? 4 : 0);
    if (nibble != 0) nibble |= 8;
    // An even column overwrites the whole byte and an odd one adds the high nibble, so pixels must
    // be put from left to right.
    row[x / 2] = x % 2 == 0 ? nibble : row[x / 2] | nibble << 4;
  } else {
    // For these formats the code is also the number of bytes per pixel. Only three bytes are
    // written, so the fourth byte of a 32-bit pixel keeps its earlier value and the decoder must
    // leave it alone too.
    std::ranges::copy(bgr, &row[x * code]);
  }
}

// Stores the level bit by bit, lowest first, in 12 packed bits or a 16-bit word. Packed column 1
// takes bits 12 to 23, which are the high nibble of byte 1 and all of byte 2. The loop stops at
// the end of the row because the spare column after an odd width fits only in part.
void putGrey12(PixelCode code, int level, int x, Blob& row) {
  const int firstBit = x * (code == PIX_GREY12 ? 12 : 16);
  for (int bit = 0; bit < (code == PIX_GREY12 ? 12 : 16) && (firstBit + bit) / 8 < std::ssize(row); ++bit) {
    uint8_t& byte = row[(firstBit + bit) / 8];
    byte = (byte & ~(1 << (firstBit + bit) % 8)) | (level >> bit & 1) << (firstBit + bit) % 8;
  }
}

void putPixel(const BlockFormat& format, model::Triple samples, int x, int y, Blob& row) {
  const PixelCode code = format.pixelCode;
  const int components = format.sampling.componentCount;
  const bool deep = format.precision == 12;
  // Samples are centred on zero with 256 units to a grey level, so 0 becomes 128.
  const auto truncated = [](int sample) { return (sample >> 8) + 128; };
  if (components == 3 && format.colorModel == ColorModel::Rgb) {
    putColor(code, {truncated(samples[2]), truncated(samples[1]), truncated(samples[0])}, x, y, row);
  } else if (components == 3) {
    const auto [h, v] = format.sampling.factors[0];
    // The flag for the other conversion formula holds for 1x1, 2x1 and 2x2 sampling, but not for
    // 1x2 or 3x1.
    const bool usual = format.sampling == lumaChromaSampling(h, v) && h <= 2 && v <= h;
    putColor(code, model::yccToBgr(format.method != DCT_INT && usual && code == PIX_BGR24, samples), x, y, row);
  } else if (deep && (code == PIX_GREY12 || code == PIX_RGB555)) {
    // Rounds to 12 bits: sample 0 gives 2048, and 32767 would give 4096 without the limit.
    putGrey12(code, std::min((samples[0] + 32768 + 8) >> 4, 4095), x, row);
  } else {
    // Whether grey is truncated or rounded depends on the path. A sample of 200 gives 128 when
    // truncated and 129 when rounded.
    const bool truncates = components > 1 || (format.method != DCT_INT && !deep && code == PIX_8BIT);
    const int grey = truncates ? truncated(samples[0]) : std::min(truncated(samples[0] + 128), 255);
    if (code == PIX_8BIT) {
      row[x] = grey;
    } else {
      putColor(code, {grey, grey, grey}, x, y, row);
    }
  }
}

// Flat, smooth and busy blocks, and ones with values that only corrupt data has. Some get one stray coefficient
// anywhere, which a shortcut for sparse blocks must not overlook.
CoefficientBlock randomBlock(std::mt19937& random, const model::Block& steps, int precision) {
  constexpr struct {
    int count, amplitude;
  } KINDS[] = {{1, 1100}, {1, 1100}, {6, 300}, {10, 200}, {64, 100}, {64, 1 << 24}};
  const auto [count, amplitude] = KINDS[random() % std::size(KINDS)];
  CoefficientBlock block{};
  for (int k = 0; k < count; ++k) {
    const int value = static_cast<int>(random() % (2 * amplitude)) - amplitude;
    // Dividing by the step keeps the dequantised value near the chosen amplitude whatever the step
    // is. The largest amplitude can exceed 16 bits, and the cast then keeps the low bits, which
    // gives wild values.
    block.values[zigzagOrder[k]] = static_cast<int16_t>(value * (1 << (precision - 8)) / steps[zigzagOrder[k]]);
  }
  if (random() % 4 == 0) block.values[random() % BLOCK_SIZE] = 40;
  return block;
}

void expectModelPixels(const BlockFormat& format, int left, int width, int height, int stepLimit) {
  const Sampling& sampling = format.sampling;
  BlockDecoder decoder;
  ASSERT_EQ(decoder.start(format), STATUS_CONTINUE);
  BlockPlanes input(sampling, width);
  std::vector<model::Block> samples[MAX_COMPONENTS];
  std::mt19937 random(width);
  for (int c = 0; c < sampling.componentCount; ++c) {
    const model::Block steps = unevenSteps(c, stepLimit);
    setSteps(decoder, c, steps);
    for (CoefficientBlock& block : input.blocks[c]) {
      block = randomBlock(random, steps, format.precision);
      model::Block coefficients;
      std::ranges::copy(block.values, coefficients.begin());
      samples[c].push_back(model::inverseDct(format.method, format.precision, coefficients, steps));
    }
  }
  RowSet output(height, pixelBytes(format.pixelCode, left + width), 1);
  // The copy is taken before decoding, so bytes that the model doesn't write, such as those left
  // of the first column, must come out unchanged.
  std::vector<Blob> expected = output.rows;
  decoder.decode(input.run, {output.pointers.data(), height, left, left + width});

  // The spare half of a last byte comes from the next column.
  const int columns = format.pixelCode >= PIX_IRGB4 ? width + width % 2 : width;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < columns; ++x) {
      model::Triple pixel{};
      for (int c = 0; c < std::min(3, sampling.componentCount); ++c) {
        // Scales the pixel position to the component's own resolution by repeating samples. In a
        // 16 x 16 MCU with 1x1 chroma, pixel (37, 5) reads chroma sample (18, 2), which is entry
        // 18 of the third block.
        const int sx = x * 8 * sampling.factors[c].h / sampling.mcuWidth();
        const int sy = y * 8 * sampling.factors[c].v / sampling.mcuHeight();
        pixel[c] = samples[c][sy / 8 * input.blocksAcross(c) + sx / 8][sy % 8 * 8 + sx % 8];
      }
      putPixel(format, pixel, left + x, y, expected[y]);
    }
    ASSERT_EQ(output.rows[y], expected[y]) << "row " << y << " of " << width << " x " << height;
  }
}

TEST(BlockDecoder, EqualsTheScalarModel) {
  std::vector<BlockFormat> formats;
  for (const PixelCode code : {PIX_8BIT, PIX_RGB555, PIX_BGR24, PIX_BGR32, PIX_IRGB4}) {
    formats.push_back({.sampling = GREY, .pixelCode = code});
    formats.push_back({.sampling = lumaChromaSampling(2, 2), .pixelCode = code});
  }
  for (const PixelCode code : {PIX_8BIT, PIX_RGB555, PIX_GREY12}) {
    formats.push_back({.precision = 12, .sampling = GREY, .pixelCode = code});
  }
  // The last sampling gives the first component fewer samples than the second, so luma has to be
  // stretched as well.
  for (const Sampling& sampling : {lumaChromaSampling(1, 1), lumaChromaSampling(2, 1), lumaChromaSampling(1, 2),
                                   lumaChromaSampling(3, 1), Sampling{3, {{{2, 1}, {4, 4}, {1, 2}}}}}) {
    formats.push_back({.sampling = sampling});
  }
  formats.push_back({.precision = 12, .sampling = lumaChromaSampling(2, 1)});
  formats.push_back({.sampling = lumaChromaSampling(2, 1), .colorModel = ColorModel::Rgb});
  formats.push_back({.sampling = GREY, .pixelCode = PIX_8BIT, .colorModel = ColorModel::Lab});
  formats.push_back({.sampling = {2, {{{2, 1}, {1, 1}}}}, .pixelCode = PIX_8BIT});
  formats.push_back({.precision = 12, .sampling = {2, {{{1, 1}, {2, 1}}}}, .pixelCode = PIX_GREY12});

  forEachMethod([&](DctMethod method) {
    for (BlockFormat format : formats) {
      SCOPED_TRACE(testing::Message() << "pixel code " << format.pixelCode << ", " << format.sampling.blocksPerMcu()
                                      << " blocks, precision " << format.precision);
      format.method = method;
      const int height = format.sampling.mcuHeight();
      // The sizes are one full run plus 37 columns, a block-aligned offset with the last three
      // rows cut off, and a single pixel.
      expectModelPixels(format, 0, format.sampling.mcusPerRun() * format.sampling.mcuWidth() + 37, height, 3);
      expectModelPixels(format, 8, 64, height - 3, 255);
      expectModelPixels(format, 0, 1, 1, 2000);
    }
  });
}

TEST(BlockDecoder, RefusesPackedGreyForOtherData) {
  BlockDecoder decoder;
  EXPECT_EQ(decoder.start({.sampling = GREY, .pixelCode = PIX_GREY12}), ERR_UNSUPPORTED_PIXEL_FORMAT);
  EXPECT_EQ(decoder.start({.precision = 12, .sampling = lumaChromaSampling(1, 1), .pixelCode = PIX_GREY12}),
            ERR_UNSUPPORTED_PIXEL_FORMAT);
}

// Ten bytes make one group of eight and a tail of two. In the group each byte is halved before
// adding, so 3 and 5 give 1 + 2 = 3 and 255 with 255 gives 254; the tail gives the exact 4 and
// 255. Each call also uses its output as an input, once as the first and once as the second.
TEST(AverageRows, LaneFormDropsLowBitsInWholeGroupsOnly) {
  const Blob other{5, 6, 255, 5, 5, 5, 5, 5, 5, 255};
  Blob plain{3, 2, 255, 3, 3, 3, 3, 3, 3, 255};
  Blob lanes = plain;
  smpAverageRows(plain.data(), plain.data(), other.data(), other.size());
  smpAverageRowsMmx(lanes.data(), other.data(), lanes.data(), other.size());
  EXPECT_EQ(plain, (Blob{4, 4, 255, 4, 4, 4, 4, 4, 4, 255}));
  EXPECT_EQ(lanes, (Blob{3, 4, 254, 3, 3, 3, 3, 3, 4, 255}));
}

}  // namespace
}  // namespace zokap::test

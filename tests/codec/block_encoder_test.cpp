/*
 * Encodes rows of pixels with BlockEncoder and compares every coefficient with a scalar model.
 * ExpectedSamples rebuilds the samples of a block from the same input rows, including the repeated
 * edges, and model::forwardDct turns them into quantised coefficients. expectModelCoefficients
 * runs both sides for one format and size, and the main test calls it for a list of formats and
 * each DCT method. The other tests cover blocks that lie wholly outside the image and formats that
 * start must refuse.
 */
#include <algorithm>

#include "block_model.h"
#include "block_support.h"

namespace zokap::test {
namespace {

// The samples that an MCU row should give, by the model.
class ExpectedSamples {
 public:
  // Keeps references, so the format and the rows must outlive this object.
  ExpectedSamples(const BlockFormat& format, const RowSet& input, int width)
      : format_(format), input_(input), width_(width) {}

  // Component 0 is taken at full resolution. The others sum the shares of h * v pixels for each
  // sample, so with 2x2 sampling a chroma block covers 16 x 16 pixels. This holds only while the
  // other components have 1x1 factors.
  model::Block block(int component, int column, int row) const {
    const int h = component == 0 ? 1 : format_.sampling.factors[0].h;
    const int v = component == 0 ? 1 : format_.sampling.factors[0].v;
    model::Block samples{};
    for (int y = 0; y < 8 * v; ++y) {
      for (int x = 0; x < 8 * h; ++x) {
        samples[y / v * 8 + x / h] += share(column * 8 * h + x, row * 8 * v + y, h * v)[component];
      }
    }
    return samples;
  }

 private:
  model::Triple share(int x, int y, int sharers) const {
    // Rows below the last one repeat it.
    const Blob& row = input_.rows[std::min<size_t>(y, input_.rows.size() - 1)];
    if (format_.colorModel == ColorModel::Yuyv) {
      const int pair = std::min(x, width_ - 1) / 2;
      // Past the right edge the last pair repeats as a pair: at width 4, column 6 reads column 2
      // and column 7 reads column 3. At an odd width the last pair has no second pixel, so its
      // first luma serves for both.
      const bool second = x % 2 == 1 && 2 * pair + 1 < width_;
      return {(row[4 * pair + (second ? 2 : 0)] - 128) * 128, (row[4 * pair + 1] - 128) * 128 / sharers,
              (row[4 * pair + 3] - 128) * 128 / sharers};
    }
    x = std::min(x, width_ - 1);
    const auto word = [&](int at) { return row[at] | row[at + 1] << 8; };
    const PixelCode code = format_.pixelCode;
    // An odd column starts in the middle of a byte: column 1 reads the word at byte 1 and drops 4
    // bits. Level 2048 becomes 0, on the same scale as the 8-bit formats, where 128 becomes 0.
    if (code == PIX_GREY12) return {(word(x * 3 / 2) >> (x % 2 * 4) & 0xFFF) * 8 - 16384};
    if (code == PIX_8BIT && format_.sampling == GREY) return {(row[x] - 128) * 128};

    model::Triple bgr;
    for (int c = 0; c < 3; ++c) {
      // Five-bit levels are shifted up without filling the low bits, so 31 becomes 248. An 8-bit
      // pixel gives the same value for all three colours.
      bgr[c] = code == PIX_RGB555 ? (word(2 * x) >> (5 * c) & 31) * 8 : row[x * code + (code == PIX_8BIT ? 0 : c)];
    }
    // Colour input at 12 bits is first reduced to an 8-bit grey with weights 1, 5 and 2 for blue,
    // green and red. White stays 255, since (8 * 255 + 4) >> 3 is 255.
    if (format_.precision == 12) return {(((bgr[0] + 5 * bgr[1] + 2 * bgr[2] + 4) >> 3) - 128) * 128};
    return model::bgrToYcc(format_.method != DCT_INT && code == PIX_BGR24 && format_.sampling != GREY, bgr, sharers);
  }

  const BlockFormat& format_;
  const RowSet& input_;
  int width_;
};

void expectModelCoefficients(const BlockFormat& format, int width, int height, int stepLimit, bool saturated) {
  // Two Yuyv pixels share four bytes, so an odd width needs storage for one more pixel.
  const int storedWidth = format.colorModel == ColorModel::Yuyv ? width + width % 2 : width;
  RowSet input(height, pixelBytes(format.pixelCode, storedWidth), width);
  for (Blob& row : input.rows) {
    // Pushing every byte to 0 or 255 gives the strongest contrasts, which with small steps lead to
    // the largest coefficients.
    if (saturated) std::ranges::transform(row, row.begin(), [](uint8_t byte) { return byte < 128 ? 0 : 255; });
  }
  BlockEncoder encoder;
  ASSERT_EQ(encoder.start(format), STATUS_CONTINUE);
  for (int c = 0; c < format.sampling.componentCount; ++c) setSteps(encoder, c, unevenSteps(c, stepLimit));
  BlockPlanes output(format.sampling, width);
  encoder.encode({input.pointers.data(), height, 0, width}, output.run);

  const ExpectedSamples samples(format, input, width);
  for (int c = 0; c < format.sampling.componentCount; ++c) {
    for (int i = 0; i < std::ssize(output.blocks[c]); ++i) {
      model::Block coefficients;
      for (int k = 0; k < 64; ++k) {
        // The encoder's output is in zigzag order, unlike the decoder's input, and is put back in
        // natural order for the model. Mask bit k follows the zigzag position: nonzero values at 0
        // and 5 alone give 0x21.
        coefficients[zigzagOrder[k]] = output.blocks[c][i].values[k];
        ASSERT_EQ((output.masks[c][i] >> k & 1) == 1, output.blocks[c][i].values[k] != 0) << "mask bit " << k;
      }
      const model::Block block = samples.block(c, i % output.blocksAcross(c), i / output.blocksAcross(c));
      ASSERT_EQ(coefficients, model::forwardDct(format.method, format.precision, block, unevenSteps(c, stepLimit)))
          << "component " << c << ", block " << i << " of " << width << " x " << height;
    }
  }
}

TEST(BlockEncoder, EqualsTheScalarModel) {
  std::vector<BlockFormat> formats;
  for (const PixelCode code : {PIX_8BIT, PIX_RGB555, PIX_BGR24})
    formats.push_back({.sampling = GREY, .pixelCode = code});
  for (const PixelCode code : {PIX_GREY12, PIX_8BIT, PIX_BGR32}) {
    formats.push_back({.precision = 12, .sampling = GREY, .pixelCode = code});
  }
  for (const Sampling& sampling : {lumaChromaSampling(1, 1), lumaChromaSampling(2, 1), lumaChromaSampling(2, 2)}) {
    formats.push_back({.sampling = sampling, .pixelCode = PIX_BGR24});
    // Yuyv goes with PIX_RGB555 because both take two bytes per pixel.
    formats.push_back({.sampling = sampling, .pixelCode = PIX_RGB555, .colorModel = ColorModel::Yuyv});
  }
  formats.push_back({.sampling = lumaChromaSampling(1, 1), .pixelCode = PIX_8BIT});
  formats.push_back({.sampling = lumaChromaSampling(2, 1), .pixelCode = PIX_RGB555});
  formats.push_back({.sampling = lumaChromaSampling(2, 2), .pixelCode = PIX_BGR32});

  forEachMethod([&](DctMethod method) {
    for (BlockFormat format : formats) {
      SCOPED_TRACE(testing::Message() << "pixel code " << format.pixelCode << ", " << format.sampling.blocksPerMcu()
                                      << " blocks, precision " << format.precision);
      format.method = method;
      const int height = format.sampling.mcuHeight();
      const int runWidth = format.sampling.mcusPerRun() * format.sampling.mcuWidth();
      expectModelCoefficients(format, runWidth + 37, height, 1, true);
      // With three rows missing, the bottom of the MCU must be filled from the last row present.
      expectModelCoefficients(format, 64, height - 3, 255, false);
      expectModelCoefficients(format, 18, height, 7, false);
      // A single pixel has to fill the whole MCU by repetition.
      expectModelCoefficients(format, 1, 1, 7, false);
    }
  });
}

TEST(BlockEncoder, CodesUnitsBeyondTheImageAsMidGrey) {
  for (const BlockFormat& format : {BlockFormat{.sampling = lumaChromaSampling(2, 2)},
                                    BlockFormat{.precision = 12, .sampling = GREY, .pixelCode = PIX_GREY12}}) {
    BlockEncoder encoder;
    ASSERT_EQ(encoder.start(format), STATUS_CONTINUE);
    for (int c = 0; c < format.sampling.componentCount; ++c) setSteps(encoder, c, unevenSteps(c, 1));
    RowSet noise(4, pixelBytes(format.pixelCode, 5), 5);
    // Below the image, and to the right of an edge that lies in the first MCU.
    for (const int rowCount : {0, 4}) {
      BlockPlanes output(format.sampling, 48);
      // Marks every block as nonempty beforehand, so one that the encoder skips without clearing
      // its mask is noticed.
      for (auto& masks : output.masks) std::ranges::fill(masks, 1);
      encoder.encode({noise.pointers.data(), rowCount, 0, 5}, output.run);
      for (int c = 0; c < format.sampling.componentCount; ++c) {
        // Mid grey gives only zero coefficients and so an empty mask. With no rows this must hold
        // for every block; with 4 rows, only from the second MCU on, which for 2x2 sampling is
        // luma column 2 and chroma column 1.
        const int firstBeyond = rowCount == 0 ? 0 : format.sampling.factors[c].h;
        for (int i = 0; i < std::ssize(output.masks[c]); ++i) {
          EXPECT_TRUE(i % output.blocksAcross(c) < firstBeyond || output.masks[c][i] == 0) << c << ", block " << i;
        }
      }
    }
  }
}

TEST(BlockEncoder, RefusesWhatItHasNoConverterFor) {
  BlockEncoder encoder;
  EXPECT_EQ(encoder.start({.sampling = lumaChromaSampling(4, 1)}), ERR_BAD_SAMPLING);
  EXPECT_EQ(encoder.start({.sampling = lumaChromaSampling(1, 1), .pixelCode = PIX_IRGB4}),
            ERR_UNSUPPORTED_PIXEL_FORMAT);
  // Packed 12-bit grey is refused at the default precision, while the main test starts it with
  // precision 12.
  EXPECT_EQ(encoder.start({.sampling = GREY, .pixelCode = PIX_GREY12}), ERR_UNSUPPORTED_PIXEL_FORMAT);
}

}  // namespace
}  // namespace zokap::test

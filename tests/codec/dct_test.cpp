// The transforms against the definition in T.81 A.3.3, and fixed values that pin the scalar model.
#include <cmath>
#include <numbers>

#include "block_model.h"
#include "block_support.h"

namespace zokap::test {
namespace {

using Exact = std::array<double, BLOCK_SIZE>;

// The weight of a sample in a coefficient, both by natural index.
double basis(int coefficient, int sample) {
  // Row i / 8 holds one frequency and column i % 8 one sample position. The divisors make the
  // transform orthonormal, so the same weights serve in both directions. Frequency 0 in both
  // directions weighs 1/8, which gives a flat block of level v a first coefficient of 8v.
  static const Exact LINE = [] {
    Exact line;
    for (int i = 0; i < 64; ++i) {
      line[i] = std::cos((2 * (i % 8) + 1) * (i / 8) * std::numbers::pi / 16) / (i < 8 ? std::sqrt(8.0) : 2);
    }
    return line;
  }();
  return LINE[coefficient / 8 * 8 + sample / 8] * LINE[coefficient % 8 * 8 + sample % 8];
}

Exact exactCoefficients(const model::Block& levels, int levelShift) {
  Exact coefficients{};
  for (int k = 0; k < 64; ++k) {
    for (int i = 0; i < 64; ++i) coefficients[k] += basis(k, i) * (levels[i] - levelShift);
  }
  return coefficients;
}

model::Block flat(int value) {
  model::Block block;
  block.fill(value);
  return block;
}

TEST(Dct, MultipliersHaveTheirFixedValues) {
  const auto build = [](auto table, uint16_t step) {
    std::array<uint16_t, BLOCK_SIZE> steps;
    steps.fill(step);
    qntBuildScaledTable(steps, table);
    return table;
  };
  // Encoder multipliers are stored in zigzag order and decoder ones in natural order, hence the
  // lookup here only. The steps are all alike, so their own order does not matter.
  const auto encoder = [&](uint16_t step, int natural) {
    return build(QuantScaledTable::Encoder{}, step).zigzagMultipliers[zigzagPosition[natural]];
  };
  const auto decoder = [&](uint16_t step, int natural) {
    return build(QuantScaledTable::Decoder{}, step).dequantMultipliers[natural];
  };
  // The largest step shows the rounding: (1024 + 16383) / 32767 is 0, while (31520 + 16383) /
  // 32767 is 1.
  EXPECT_EQ((std::vector<int>{encoder(16, 0), encoder(16, 1), encoder(16, 9), encoder(16, 63), encoder(1, 9),
                              encoder(32767, 0), encoder(32767, 9)}),
            (std::vector{64, 355, 1970, 78, 31520, 0, 1}));
  // The last value is 32768 * 131072, which no longer fits in 32 bits.
  EXPECT_EQ(
      (std::vector{decoder(1, 0), decoder(1, 9), decoder(1, 63), decoder(255, 0), decoder(0, 5), decoder(32768, 0)}),
      (std::vector<int64_t>{131072, 252160, 9984, 33423360, 0, int64_t{1} << 32}));
}

TEST(Dct, ModelGivesTheFixedColourValues) {
  using model::Triple;
  EXPECT_EQ(model::bgrToYcc(false, {0, 0, 0}, 1), (Triple{-16382, -1, -1}));
  EXPECT_EQ(model::bgrToYcc(false, {255, 255, 255}, 1), (Triple{16255, 1, 1}));
  EXPECT_EQ(model::yccToBgr(false, {0, 0, 32760}), (Triple{128, 37, 255}));
  // The chroma columns are totals over all sharers. Each plain share is rounded down by itself, so
  // -5507 becomes 2 * -2754 = -5508 and 4 * -1378 = -5512.
  constexpr struct {
    bool lanes;
    int sharers, cb, cr;
  } RED[] = {{false, 1, -5507, 16319},
             {false, 2, -5508, 16318},
             {false, 4, -5512, 16316},
             {true, 2, -5508, 16320},
             {true, 4, -5508, 16320}};
  for (const auto& [lanes, sharers, cb, cr] : RED) {
    const Triple share = model::bgrToYcc(lanes, {0, 0, 255}, sharers);
    EXPECT_EQ(std::pair(share[1] * sharers, share[2] * sharers), std::pair(cb, cr)) << sharers;
  }
}

TEST(Dct, ModelStaysCloseToTheDefinition) {
  constexpr int STEP = 16;
  for (uint32_t seed = 0; seed < 20; ++seed) {
    model::Block levels, samples;
    std::ranges::copy(randomBytes(64, seed), levels.begin());
    // The forward transform takes 128 units per level, while the inverse returns 256, which is why
    // decoded values are divided by 256 below.
    std::ranges::transform(levels, samples.begin(), [](int level) { return (level - 128) * 128; });
    const Exact exact = exactCoefficients(levels, 128);
    for (const DctMethod method : {DCT_INT, DCT_MMX, DCT_SSE}) {
      const model::Block coefficients = model::forwardDct(method, 8, samples, flat(STEP));
      const model::Block decoded = model::inverseDct(method, 8, coefficients, flat(STEP));
      for (int i = 0; i < 64; ++i) {
        double level = 0;
        for (int k = 0; k < 64; ++k) level += basis(k, i) * coefficients[k] * STEP;
        // Rounding to a whole step alone can cost 0.5, which leaves 0.3 of a step for the
        // arithmetic of the transform.
        ASSERT_NEAR(coefficients[i], exact[i] / STEP, 0.8) << method;
        // The reference is rebuilt from the quantised coefficients, so the loss by quantisation
        // does not count against the inverse. It is clamped because the model clamps as well.
        ASSERT_NEAR(decoded[i] / 256.0, std::clamp(level, -128.0, 128.0), 1.5) << method;
      }
    }
  }
}

// Its dequantised values pass 100,000, and their products 32 bits.
TEST(Dct, TwelveBitBlocksKeepFullEdgesAndTheirLevel) {
  BlockDecoder decoder;
  ASSERT_EQ(decoder.start({.precision = 12, .sampling = GREY, .pixelCode = PIX_RGB555}), STATUS_CONTINUE);
  setSteps(decoder, 0, flat(1));
  model::Block edge, corner;
  for (int i = 0; i < 64; ++i) {
    // The edge is bright in its left half. The corner is bright in the top left and bottom right
    // quarters, so it has detail in both directions.
    edge[i] = i % 8 < 4 ? 4095 : 0;
    corner[i] = (i % 8 < 4) == (i < 32) ? 4095 : 0;
  }
  // Flat blocks have a single whole coefficient, such as (3000 - 2048) * 8 = 7616, and must come
  // back exactly. The others lose fractions when their coefficients are rounded, so they may be
  // off by one.
  for (const auto& [levels, tolerance] : {std::pair(flat(2048), 0), {flat(3000), 0}, {edge, 1}, {corner, 1}}) {
    BlockPlanes input(GREY, 8);
    std::ranges::transform(exactCoefficients(levels, 2048), input.blocks[0][0].values,
                           [](double value) { return static_cast<int16_t>(std::lround(value)); });
    RowSet output(8, 16, 0);
    decoder.decode(input.run, {output.pointers.data(), 8, 0, 8});
    for (int i = 0; i < 64; ++i) {
      // Each pixel is two bytes, low byte first, and the whole 16-bit value is the grey level.
      EXPECT_NEAR(output.rows[i / 8][i % 8 * 2] | output.rows[i / 8][i % 8 * 2 + 1] << 8, levels[i], tolerance);
    }
  }
}

}  // namespace
}  // namespace zokap::test

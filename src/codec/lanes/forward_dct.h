// The forward transform of the MMX and SSE methods, one block in each group of lanes: columns, then
// rows. Halvings along the way keep every value within 16 bits; the column pass makes one more.
#pragma once

#include "codec/dct/transform.h"
#include "codec/lanes/lanes.h"

namespace zokap {

enum class DctPass : uint8_t { Columns, Rows };

// What both methods start from: halved sums and differences of the eight inputs.
template <typename W>
struct FoldedInputs {
  explicit FoldedInputs(const W (&x)[BLOCK_SIDE])
      : d07((x[0] - x[7]) >> 1), d16((x[1] - x[6]) >> 1), d25((x[2] - x[5]) >> 1), d34((x[3] - x[4]) >> 1) {
    const W s07 = (x[0] + x[7]) >> 1;
    const W s16 = (x[1] + x[6]) >> 1;
    const W s25 = (x[2] + x[5]) >> 1;
    const W s34 = (x[3] + x[4]) >> 1;
    t0 = (s07 + s34) >> 1;
    t1 = (s16 + s25) >> 1;
    t2 = (s16 - s25) >> 1;
    t3 = (s07 - s34) >> 1;
  }

  W d07, d16, d25, d34;
  W t0, t1, t2, t3;
};

// The last butterfly of a pair of frequencies.
template <int HALVINGS, typename W>
inline void sumAndDifference(W a, W b, W& sum, W& difference) {
  sum = HALVINGS == 0 ? a + b : (a + b) >> HALVINGS;
  difference = HALVINGS == 0 ? a - b : (a - b) >> HALVINGS;
}

struct MmxForward {
  template <DctPass PASS, typename W>
  static void run(W (&x)[BLOCK_SIDE]) {
    constexpr int HALVINGS = PASS == DctPass::Columns ? 1 : 0;
    const auto finish = [](W difference, W product, W& first, W& second) {
      const W scaled = HALVINGS == 0 ? product + product : product;
      sumAndDifference<0>(difference >> (1 + HALVINGS), scaled, first, second);
    };

    const FoldedInputs<W> in(x);
    W p, q, r, s;
    sumAndDifference<0>((in.d16 - in.d25) >> 2, scaledBy<COS_QUARTER_PI>(in.d34), q, p);
    sumAndDifference<0>((in.d07 - in.d34) >> 2, scaledBy<COS_QUARTER_PI>(in.d25), s, r);
    sumAndDifference<HALVINGS>(in.t0, in.t1, x[0], x[4]);
    finish(in.t3 - in.t2, scaledBy<COS_QUARTER_PI>(in.t2), x[2], x[6]);
    finish(r - p, scaledBy<SIN_EIGHTH_PI>(p), x[3], x[5]);
    finish(s - q, scaledBy<COS_EIGHTH_PI>(q), x[1], x[7]);
  }
};

struct SseForward {
  template <DctPass PASS, typename W>
  static void run(W (&x)[BLOCK_SIDE]) {
    constexpr int HALVINGS = PASS == DctPass::Columns ? 1 : 0;

    const FoldedInputs<W> in(x);
    W p, q, r, s;
    sumAndDifference<1>((in.d16 - in.d25) >> 1, scaledBy<2 * COS_QUARTER_PI>(in.d34), q, p);
    sumAndDifference<1>((in.d07 - in.d34) >> 1, scaledBy<2 * COS_QUARTER_PI>(in.d25), s, r);
    sumAndDifference<HALVINGS>(in.t0, in.t1, x[0], x[4]);
    sumAndDifference<HALVINGS>((in.t3 - in.t2) >> 1, scaledBy<2 * COS_QUARTER_PI>(in.t2), x[2], x[6]);
    sumAndDifference<HALVINGS>((r - p) >> 1, scaledBy<2 * SIN_EIGHTH_PI>(p), x[3], x[5]);
    sumAndDifference<HALVINGS>((s - q) >> 1, scaledBy<2 * COS_EIGHTH_PI>(q), x[1], x[7]);
  }
};

template <int SHIFT, typename W>
inline W quantiseRow(W values, const EncoderQuantTable& table, int row) {
  const W multipliers = W::loadRepeated(&table.zigzagMultipliers[row * BLOCK_SIDE]);
  return SHIFT == MULTIPLIER_BITS ? mulRounded(values, multipliers)
                                  : roundedProductByHalves<SHIFT>(values, multipliers);
}

template <typename W, typename Method, int SHIFT>
[[gnu::flatten]] void dctForwardLanes(SampleRows input, const EncoderQuantTable& table, BlockRow row,
                                      CoefficientBlock* blocks, NonZeroMask* masks) {
  for (; !row.done(); input.samples += W::LANES) {
    size_t indexes[W::GROUPS];
    for (size_t& index : indexes) index = row.next();

    W x[BLOCK_SIDE];
    for (int y = 0; y < BLOCK_SIDE; ++y) x[y] = W::load(input.row(y));
    Method::template run<DctPass::Columns>(x);
    transpose(x);
    Method::template run<DctPass::Rows>(x);
    W::toZigzag(x);
    for (int i = 0; i < BLOCK_SIDE; ++i) x[i] = quantiseRow<SHIFT>(x[i], table, i);
    W::storeBlocks(x, indexes, blocks, masks);
  }
}

}  // namespace zokap

// The inverse transform of the MMX and SSE methods, one block in each group of lanes. All sums wrap at 16 bits, which
// only corrupt data makes them do.
#pragma once

#include "codec/dct/inverse_pass.h"
#include "codec/lanes/lanes.h"

namespace zokap {

struct MmxProduct {
  template <int K, typename W>
  static W of(W d) {
    const W half = scaledBy<K>(d + d);
    return half + half;
  }
};

struct SseProduct {
  template <int K, typename W>
  static W of(W d) {
    return scaledBy<2 * K>(d + d);
  }
};

template <typename W>
inline W dequantiseRow(W coefficients, const QuantScaledTable::Decoder& table, int row) {
  return coefficients * W::loadRepeated(&table.whole[row * BLOCK_SIDE]) +
         mulRounded(coefficients, W::loadRepeated(&table.fraction[row * BLOCK_SIDE]));
}

template <typename W>
inline W limitToSamples(W values) {
  return clamp(values, W(-INVERSE_LIMIT), W(INVERSE_LIMIT - 1)) << INVERSE_OUTPUT_SHIFT;
}

// Transforms blocks whose coefficients all lie in the first SIZE rows and columns. The compiler drops the work on the
// zeros, so a smaller size gives the same samples sooner.
template <int SIZE, typename Product, typename W>
inline void transformBlocks(W (&x)[BLOCK_SIDE], const QuantScaledTable::Decoder& table, SampleRows output) {
  const W zero(int16_t{0});
  for (int u = 0; u < BLOCK_SIDE; ++u) x[u] = u < SIZE ? dequantiseRow(x[u], table, u) : zero;
  inversePass<Product>(x);
  transpose(x);
  for (int v = SIZE; v < BLOCK_SIDE; ++v) x[v] = zero;
  inversePass<Product>(x);
  transpose(x);
  for (int y = 0; y < BLOCK_SIDE; ++y) limitToSamples(x[y]).store(output.row(y));
}

// With a DC coefficient alone, both passes only copy it.
template <typename W>
inline void fillBlocks(W firstRow, const QuantScaledTable::Decoder& table, SampleRows output) {
  const W samples = limitToSamples(spreadFirstLane(dequantiseRow(firstRow, table, 0)));
  for (int y = 0; y < BLOCK_SIDE; ++y) samples.store(output.row(y));
}

template <typename W, typename Product>
[[gnu::flatten]] void dctInverseLanes(const CoefficientBlock* blocks, BlockRow row,
                                      const QuantScaledTable::Decoder& table, SampleRows output) {
  constexpr int HALF = BLOCK_SIDE / 2;
  for (; row.blocksLeft() > 0; output.samples += W::LANES) {
    const CoefficientBlock* group[W::GROUPS];
    for (auto& block : group) block = &blocks[row.next()];
    W x[BLOCK_SIDE];
    for (int u = 0; u < BLOCK_SIDE; ++u) x[u] = W::loadRow(group, u);

    const W lowRows = x[1] | x[2] | x[3];
    if (!isZero(x[4] | x[5] | x[6] | x[7] | W::template dropLanes<HALF>(x[0] | lowRows))) {
      transformBlocks<BLOCK_SIDE, Product>(x, table, output);
    } else if (!isZero(lowRows | W::template dropLanes<1>(x[0]))) {
      transformBlocks<HALF, Product>(x, table, output);
    } else {
      fillBlocks(x[0], table, output);
    }
  }
}

}  // namespace zokap

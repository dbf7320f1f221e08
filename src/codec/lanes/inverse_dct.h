// The inverse transform of the MMX and SSE methods, one block in each group of lanes. All sums wrap
// at 16 bits, which only corrupt data makes them do.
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
inline W dequantiseRow(W coefficients, const DecoderQuantTable& table, int row) {
  return coefficients * W::loadRepeated(&table.whole[row * BLOCK_SIDE]) +
         mulRounded(coefficients, W::loadRepeated(&table.fraction[row * BLOCK_SIDE]));
}

template <typename W>
inline W limitToSamples(W values) {
  return clamp(values, W(-INVERSE_LIMIT), W(INVERSE_LIMIT - 1)) << INVERSE_OUTPUT_SHIFT;
}

template <typename W, typename Product>
[[gnu::flatten]] void dctInverseLanes(const CoefficientBlock* blocks, BlockRow row, const DecoderQuantTable& table,
                                      SampleRows output) {
  for (; !row.done(); output.samples += W::LANES) {
    const CoefficientBlock* group[W::GROUPS];
    for (auto& block : group) block = &blocks[row.next()];

    W x[BLOCK_SIDE];
    for (int u = 0; u < BLOCK_SIDE; ++u) x[u] = dequantiseRow(W::loadRow(group, u), table, u);
    inversePass<Product>(x);
    transpose(x);
    inversePass<Product>(x);
    transpose(x);
    for (int y = 0; y < BLOCK_SIDE; ++y) limitToSamples(x[y]).store(output.row(y));
  }
}

}  // namespace zokap

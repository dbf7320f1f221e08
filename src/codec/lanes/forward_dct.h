// The forward transforms of all three methods, one block in each group of lanes. They share the flow graph of Arai,
// Agui and Nakajima and differ in where they round. Halvings along the way keep every value within 16 bits.
//
// A method's `firstPass` takes rows of samples, and its `secondPass` leaves the coefficients transposed.
#pragma once

#include "codec/dct/transform.h"
#include "codec/lanes/lanes.h"

namespace zokap {

template <int HALVINGS, typename W>
inline void butterfly(W a, W b, W& sum, W& difference) {
  sum = (a + b) >> HALVINGS;
  difference = (a - b) >> HALVINGS;
}

// What every pass starts from: halved sums and differences of its eight inputs.
template <typename W>
struct FoldedInputs {
  explicit FoldedInputs(const W (&x)[BLOCK_SIDE]) {
    W s07, s16, s25, s34;
    butterfly<1>(x[0], x[7], s07, d07);
    butterfly<1>(x[1], x[6], s16, d16);
    butterfly<1>(x[2], x[5], s25, d25);
    butterfly<1>(x[3], x[4], s34, d34);
    butterfly<1>(s07, s34, t0, t3);
    butterfly<1>(s16, s25, t1, t2);
  }

  W d07, d16, d25, d34;
  W t0, t1, t2, t3;
};

// The pass of the plain and the SSE method. `Product::of<K>(x)` approximates x * K / 2^15.
template <typename Product, int HALVINGS, typename W>
inline void forwardPass(W (&x)[BLOCK_SIDE]) {
  const FoldedInputs<W> in(x);
  W p, q, r, s;
  butterfly<1>((in.d16 - in.d25) >> 1, Product::template of<COS_QUARTER_PI>(in.d34), q, p);
  butterfly<1>((in.d07 - in.d34) >> 1, Product::template of<COS_QUARTER_PI>(in.d25), s, r);
  butterfly<HALVINGS>(in.t0, in.t1, x[0], x[4]);
  butterfly<HALVINGS>((in.t3 - in.t2) >> 1, Product::template of<COS_QUARTER_PI>(in.t2), x[2], x[6]);
  butterfly<HALVINGS>((r - p) >> 1, Product::template of<SIN_EIGHTH_PI>(p), x[3], x[5]);
  butterfly<HALVINGS>((s - q) >> 1, Product::template of<COS_EIGHTH_PI>(q), x[1], x[7]);
}

// Rows first, with rounded products. No value of a pass leaves the samples' own range of 15 bits, so lanes give what
// wider integers would.
struct IntForward {
  template <int K, typename W>
  static W of(W x) {
    return mulRounded(x, W(K));
  }

  template <typename W>
  static void firstPass(W (&x)[BLOCK_SIDE]) {
    transpose(x);
    forwardPass<IntForward, 1>(x);
    transpose(x);
  }

  template <typename W>
  static void secondPass(W (&x)[BLOCK_SIDE]) {
    forwardPass<IntForward, 1>(x);
    for (W& row : x) row = row + row;
    transpose(x);
  }
};

// Columns first, with products rounded down.
struct SseForward {
  template <int K, typename W>
  static W of(W x) {
    return scaledBy<2 * K>(x);
  }

  template <typename W>
  static void firstPass(W (&x)[BLOCK_SIDE]) {
    forwardPass<SseForward, 1>(x);
    transpose(x);
  }

  template <typename W>
  static void secondPass(W (&x)[BLOCK_SIDE]) {
    forwardPass<SseForward, 0>(x);
  }
};

// Columns first. Its products come out halved, so the terms that they meet are halved before the butterfly.
struct MmxForward {
  template <int HALVINGS, typename W>
  static void pass(W (&x)[BLOCK_SIDE]) {
    const auto finish = [](W difference, W product, W& first, W& second) {
      butterfly<0>(difference >> (1 + HALVINGS), product << (1 - HALVINGS), first, second);
    };

    const FoldedInputs<W> in(x);
    W p, q, r, s;
    butterfly<0>((in.d16 - in.d25) >> 2, scaledBy<COS_QUARTER_PI>(in.d34), q, p);
    butterfly<0>((in.d07 - in.d34) >> 2, scaledBy<COS_QUARTER_PI>(in.d25), s, r);
    butterfly<HALVINGS>(in.t0, in.t1, x[0], x[4]);
    finish(in.t3 - in.t2, scaledBy<COS_QUARTER_PI>(in.t2), x[2], x[6]);
    finish(r - p, scaledBy<SIN_EIGHTH_PI>(p), x[3], x[5]);
    finish(s - q, scaledBy<COS_EIGHTH_PI>(q), x[1], x[7]);
  }

  template <typename W>
  static void firstPass(W (&x)[BLOCK_SIDE]) {
    pass<1>(x);
    transpose(x);
  }

  template <typename W>
  static void secondPass(W (&x)[BLOCK_SIDE]) {
    pass<0>(x);
  }
};

template <int SHIFT, typename W>
inline W quantiseRow(W values, const QuantScaledTable::Encoder& table, int row) {
  const W multipliers = W::loadRepeated(&table.zigzagMultipliers[row * BLOCK_SIDE]);
  return SHIFT == MULTIPLIER_BITS ? mulRounded(values, multipliers)
                                  : roundedProductByHalves<SHIFT>(values, multipliers);
}

// Each pass has a loop of its own: the processor overlaps short rounds better than long ones.
template <typename W, typename Method, int SHIFT>
[[gnu::flatten]] void dctForwardLanes(SampleRows samples, const QuantScaledTable::Encoder& table, BlockRow row,
                                      CoefficientBlock* blocks, NonZeroMask* masks) {
  W x[BLOCK_SIDE];
  for (int column = 0; column < row.blocksLeft() * BLOCK_SIDE; column += W::LANES) {
    for (int y = 0; y < BLOCK_SIDE; ++y) x[y] = W::load(samples.row(y) + column);
    Method::firstPass(x);
    for (int y = 0; y < BLOCK_SIDE; ++y) x[y].store(samples.row(y) + column);
  }
  for (int column = 0; row.blocksLeft() > 0; column += W::LANES) {
    size_t indexes[W::GROUPS];
    for (size_t& index : indexes) index = row.next();
    for (int y = 0; y < BLOCK_SIDE; ++y) x[y] = W::load(samples.row(y) + column);
    Method::secondPass(x);
    W::toZigzag(x);
    for (int i = 0; i < BLOCK_SIDE; ++i) x[i] = quantiseRow<SHIFT>(x[i], table, i);
    W::storeBlocks(x, indexes, blocks, masks);
  }
}

}  // namespace zokap

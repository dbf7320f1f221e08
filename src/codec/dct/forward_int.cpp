// The plain forward transform: rows, then columns, in 32 bits. Every butterfly halves its results,
// which keeps all values within 16 bits.
#include "codec/dct/transform.h"

namespace zokap {
namespace {

// Half the sum and half the difference of two values.
struct Halves {
  int32_t sum;
  int32_t difference;
};

// The two passes differ only in how they round a difference.
constexpr Halves rowButterfly(int32_t a, int32_t b) { return {(a + b) >> 1, ((a + b) >> 1) - b}; }
constexpr Halves columnButterfly(int32_t a, int32_t b) { return {(a + b) >> 1, (a - b) >> 1}; }

template <int SHIFT>
constexpr int32_t roundedProduct(int32_t a, int32_t b) {
  return (a * b + (1 << (SHIFT - 1))) >> SHIFT;
}

// Transforms the eight values that lie STEP apart.
template <Halves butterfly(int32_t, int32_t), int STEP>
void forwardPass(int32_t* values) {
  const auto at = [values](int i) -> int32_t& { return values[i * STEP]; };
  const auto turn = [](int32_t a, int32_t b, int32_t constant, int32_t c) {
    return butterfly((a - b) >> 1, roundedProduct<MULTIPLIER_BITS>(constant, c));
  };

  const auto [s07, d07] = butterfly(at(0), at(7));
  const auto [s16, d16] = butterfly(at(1), at(6));
  const auto [s25, d25] = butterfly(at(2), at(5));
  const auto [s34, d34] = butterfly(at(3), at(4));
  const auto [t0, t3] = butterfly(s07, s34);
  const auto [t1, t2] = butterfly(s16, s25);
  const auto [u, v] = turn(d16, d25, COS_QUARTER_PI, d34);
  const auto [w, z] = turn(d07, d34, COS_QUARTER_PI, d25);

  const auto store = [&](int first, int second, Halves pair) {
    at(first) = pair.sum;
    at(second) = pair.difference;
  };
  store(0, 4, butterfly(t0, t1));
  store(2, 6, turn(t3, t2, COS_QUARTER_PI, t2));
  store(3, 5, turn(z, v, SIN_EIGHTH_PI, v));
  store(1, 7, turn(w, u, COS_EIGHTH_PI, u));
}

template <int SHIFT>
NonZeroMask transformBlock(SampleRows input, const EncoderQuantTable& table, CoefficientBlock& block) {
  int32_t values[BLOCK_SIZE];
  for (int y = 0; y < BLOCK_SIDE; ++y) {
    for (int x = 0; x < BLOCK_SIDE; ++x) values[y * BLOCK_SIDE + x] = input.row(y)[x];
  }
  for (int y = 0; y < BLOCK_SIDE; ++y) forwardPass<rowButterfly, 1>(&values[y * BLOCK_SIDE]);
  for (int x = 0; x < BLOCK_SIDE; ++x) forwardPass<columnButterfly, BLOCK_SIDE>(&values[x]);

  NonZeroMask mask = 0;
  for (int k = 0; k < BLOCK_SIZE; ++k) {
    // The multipliers expect one halving fewer than the two passes made.
    const int32_t value = 2 * values[zigzagOrder[k]];
    block.values[k] = static_cast<int16_t>(roundedProduct<SHIFT>(value, table.zigzagMultipliers[k]));
    mask |= NonZeroMask{block.values[k] != 0} << k;
  }
  return mask;
}

template <int SHIFT>
void transformRow(SampleRows input, const EncoderQuantTable& table, BlockRow row, CoefficientBlock* blocks,
                  NonZeroMask* masks) {
  for (; !row.done(); input.samples += BLOCK_SIDE) {
    const size_t index = row.next();
    masks[index] = transformBlock<SHIFT>(input, table, blocks[index]);
  }
}

}  // namespace

void dctForwardInt(SampleRows input, const EncoderQuantTable& table, BlockRow row, CoefficientBlock* blocks,
                   NonZeroMask* masks) {
  transformRow<MULTIPLIER_BITS>(input, table, row, blocks, masks);
}

void dctForwardInt12(SampleRows input, const EncoderQuantTable& table, BlockRow row, CoefficientBlock* blocks,
                     NonZeroMask* masks) {
  transformRow<MULTIPLIER_BITS_12>(input, table, row, blocks, masks);
}

}  // namespace zokap

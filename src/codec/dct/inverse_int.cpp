// The plain inverse transform. It works in 64 bits: valid 12-bit edges overflow 32-bit products, and no coefficient or
// table, however corrupt, can overflow these.
#include <algorithm>

#include "codec/dct/inverse_pass.h"

namespace zokap {
namespace {

// Halves d first, so that a shift of 13 gives d * K / 2^14, at the price of the lowest bit of d.
// With K = COS_QUARTER_PI and d = 100: (50 * 23170 + 4096) >> 13 = 141, against an exact 141.42.
struct PlainProduct {
  template <int K>
  static int64_t of(int64_t d) {
    constexpr int SHIFT = 13;
    return (K * (d >> 1) + (1 << (SHIFT - 1))) >> SHIFT;
  }
};

// The multiplier carries 18 fraction bits and 15 are shifted out, so the result is 8 * coefficient
// * step * gain. A DC coefficient of 10 with step 16 has the multiplier 2^21 and gives 640, which
// is 32 * 20.
int64_t dequantise(int16_t coefficient, int64_t multiplier) {
  return (coefficient * multiplier + (1 << (MULTIPLIER_BITS - 1))) >> MULTIPLIER_BITS;
}

int16_t toSample8(int64_t value) {
  // Limiting before the shift keeps the result within 16 bits: -4096 becomes -32768 and 4095
  // becomes 32760.
  const int64_t limited = std::clamp<int64_t>(value, -INVERSE_LIMIT, INVERSE_LIMIT - 1);
  return static_cast<int16_t>(limited << INVERSE_OUTPUT_SHIFT);
}

int16_t toSample12(int64_t value) {
  // Sixteen 12-bit levels make one 8-bit level, so each is worth 256 / 16 = 16 here, half of the
  // 32 that the passes leave. Level 2148, 100 above the middle, goes from 3200 to 1600.
  return static_cast<int16_t>(std::clamp<int64_t>(value >> 1, INT16_MIN, INT16_MAX));
}

void transformColumn(const CoefficientBlock& block, const QuantScaledTable::Decoder& table, int x,
                     int64_t (&column)[BLOCK_SIDE]) {
  int higherFrequencies = 0;
  for (int u = 1; u < BLOCK_SIDE; ++u) higherFrequencies |= block.values[u * BLOCK_SIDE + x];
  if (higherFrequencies == 0) {  // The pass would give the same: every product is 0.
    std::ranges::fill(column, dequantise(block.values[x], table.dequantMultipliers[x]));
    return;
  }
  for (int u = 0; u < BLOCK_SIDE; ++u) {
    const int natural = u * BLOCK_SIDE + x;
    column[u] = dequantise(block.values[natural], table.dequantMultipliers[natural]);
  }
  inversePass<PlainProduct>(column);
}

template <int16_t toSample(int64_t)>
void transformBlock(const CoefficientBlock& block, const QuantScaledTable::Decoder& table, SampleRows output) {
  // Held column by column: row y is gathered from entry y of each.
  int64_t columns[BLOCK_SIDE][BLOCK_SIDE];
  for (int x = 0; x < BLOCK_SIDE; ++x) transformColumn(block, table, x, columns[x]);
  for (int y = 0; y < BLOCK_SIDE; ++y) {
    int64_t row[BLOCK_SIDE];
    for (int x = 0; x < BLOCK_SIDE; ++x) row[x] = columns[x][y];
    inversePass<PlainProduct>(row);
    std::ranges::transform(row, output.row(y), toSample);
  }
}

template <int16_t toSample(int64_t)>
void transformRow(const CoefficientBlock* blocks, BlockRow row, const QuantScaledTable::Decoder& table,
                  SampleRows output) {
  // The count is tested before next(), which would repeat the last index once no block is left.
  for (; row.blocksLeft() > 0; output.samples += BLOCK_SIDE) {
    transformBlock<toSample>(blocks[row.next()], table, output);
  }
}

}  // namespace

void dctInverseInt(const CoefficientBlock* blocks, BlockRow row, const QuantScaledTable::Decoder& table,
                   SampleRows output) {
  transformRow<toSample8>(blocks, row, table, output);
}

void dctInverseInt12(const CoefficientBlock* blocks, BlockRow row, const QuantScaledTable::Decoder& table,
                     SampleRows output) {
  transformRow<toSample12>(blocks, row, table, output);
}

}  // namespace zokap

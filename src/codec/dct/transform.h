// The interface of the forward and inverse discrete cosine transforms, which do one row of blocks at a call. Those that
// fit 16-bit lanes come from codec/lanes/kernels.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/dct/block.h"
#include "codec/dct/quant_table.h"

namespace zokap {

// The rotation constants of both transforms, times 2^15.
inline constexpr int COS_QUARTER_PI = 23170;
inline constexpr int SIN_EIGHTH_PI = 12540;
inline constexpr int COS_EIGHTH_PI = 30274;

// Rows of samples without the level shift. On the 8-bit scale, whatever the precision, a level x is 128 * (x - 128)
// before the forward transform and 256 * (x - 128) after the inverse one. A row has room for an even number of blocks,
// because lanes may hold two at once.
struct SampleRows {
  int16_t* samples;
  ptrdiff_t stride;

  int16_t* row(int y) const { return samples + y * stride; }
  SampleRows from(int y) const { return {row(y), stride}; }
};

// The blocks of one component that lie side by side in the picture. In memory they come in groups, one for each MCU.
class BlockRow {
 public:
  BlockRow(int blocksPerMcu, size_t mcuStep, int mcuCount)
      : perMcu_(blocksPerMcu), gap_(mcuStep - static_cast<size_t>(blocksPerMcu)), left_(blocksPerMcu * mcuCount) {}

  int blocksLeft() const { return left_; }

  // The index of the next block. When none is left, that of the last one again.
  size_t next() {
    const size_t index = index_;
    if (--left_ > 0) advance();
    return index;
  }

 private:
  void advance() {
    ++index_;
    if (++column_ < perMcu_) return;
    column_ = 0;
    index_ += gap_;
  }

  int perMcu_;
  size_t gap_;
  int left_;
  int column_ = 0;
  size_t index_ = 0;
};

// Transforms and quantises eight rows of samples into blocks in zigzag order, with their masks. The samples serve as
// working storage.
using ForwardDct = void(SampleRows samples, const QuantScaledTable::Encoder& table, BlockRow row,
                        CoefficientBlock* blocks, NonZeroMask* masks);

// Dequantises and transforms blocks in natural order into eight rows of clamped samples.
using InverseDct = void(const CoefficientBlock* blocks, BlockRow row, const QuantScaledTable::Decoder& table,
                        SampleRows output);

// The plain method, and every method at 12 bits.
InverseDct dctInverseInt, dctInverseInt12;

}  // namespace zokap

// Quantisation tables in the form the transforms use. Both transforms are scaled (Arai, Agui and Nakajima), so one
// multiplication per coefficient both quantises and corrects the scale.
#pragma once

#include <cstdint>

#include "codec/dct/block.h"

namespace zokap {

// A product with a multiplier is rounded and shifted right by this.
inline constexpr int MULTIPLIER_BITS = 15;

// The same when 12-bit samples are quantised: they carry four fraction bits fewer.
inline constexpr int MULTIPLIER_BITS_12 = 11;

// One form for each direction.
struct QuantScaledTable {
  struct alignas(16) Encoder {
    int16_t zigzagMultipliers[BLOCK_SIZE];  // 0..32767
  };

  // In natural order. 16-bit lanes cannot hold a multiplier, so it is also kept split at the binary point: c * whole +
  // round(c * fraction) has the low 16 bits of the exact result.
  struct alignas(16) Decoder {
    int16_t whole[BLOCK_SIZE];
    int16_t fraction[BLOCK_SIZE];
    int64_t dequantMultipliers[BLOCK_SIZE];  // A 16-bit DQT value needs up to 34 bits.
  };
};

void qntBuildScaledTable(QuantValues values, QuantScaledTable::Encoder& table);
void qntBuildScaledTable(QuantValues values, QuantScaledTable::Decoder& table);

}  // namespace zokap

/*
 * Turns the steps of a DQT segment into fixed-point multipliers that also cancel the gain of the
 * scaled transforms. The encoder's form divides by step and gain and stays in zigzag order; the
 * decoder's multiplies by both and is reordered to natural order. All arithmetic is on integers,
 * with gains held as multiples of 1 / SCALE_ONE.
 */
#include "codec/dct/quant_table.h"

#include <algorithm>
#include <bit>

namespace zokap {
namespace {

constexpr uint64_t SCALE_ONE = 30000;
constexpr uint64_t MAX_MULTIPLIER = 32767;

// The transform's gain at each frequency k: 1 / sqrt(2), then cos(k * pi / 16), truncated.
constexpr uint64_t qntScaleFactors[BLOCK_SIDE] = {21213, 29423, 27716, 24944, 21213, 16667, 11480, 5852};

// The extra halvings by which the forward transform keeps each frequency within 16 bits.
constexpr int qntFrequencyShift[BLOCK_SIDE] = {0, 2, 1, 2, 0, 2, 1, 2};

constexpr uint64_t divideRounded(uint64_t dividend, uint64_t divisor) { return (dividend + divisor / 2) / divisor; }

// The gains of row and column multiply, and one division takes the product back to a single
// SCALE_ONE: 21213 * 21213 / 30000 gives 15000, a gain of 0.5, for DC.
constexpr uint64_t gainAt(int natural) {
  return divideRounded(qntScaleFactors[natural / BLOCK_SIDE] * qntScaleFactors[natural % BLOCK_SIDE], SCALE_ONE);
}

int16_t encoderMultiplier(int natural, uint16_t step) {
  constexpr int UNIT_BITS = 11;
  const int halvings = qntFrequencyShift[natural / BLOCK_SIDE] + qntFrequencyShift[natural % BLOCK_SIDE];
  // Each halving made by the forward transform is undone by a doubling here. For DC, 15000 << 11
  // over 30000 is 1024, which step 16 turns into 64. A step of 0 counts as 1, so the division is
  // defined.
  const uint64_t unquantised = divideRounded(gainAt(natural) << (UNIT_BITS + halvings), SCALE_ONE);
  const uint64_t multiplier = divideRounded(unquantised, std::max<uint16_t>(step, 1));
  return static_cast<int16_t>(std::min(multiplier, MAX_MULTIPLIER));
}

// About step * gain * 2^18, with 15 significant bits whatever the size of the step.
int64_t decoderMultiplier(int natural, uint16_t step) {
  constexpr int INPUT_SCALE_BITS = 3;
  const auto stepBits = static_cast<int>(std::bit_width(step | 1U));
  // For DC and step 16, stepBits is 5 and the mantissa 8192; shifting it back by 5 + 3 gives 2^21.
  // A step of 0 gives the multiplier 0.
  const uint64_t normalised = (gainAt(natural) * step << MULTIPLIER_BITS) >> stepBits;
  const uint64_t mantissa = std::min(divideRounded(normalised, SCALE_ONE), MAX_MULTIPLIER);
  return static_cast<int64_t>(mantissa << (stepBits + INPUT_SCALE_BITS));
}

}  // namespace

void qntBuildScaledTable(QuantValues values, QuantScaledTable::Encoder& table) {
  for (size_t k = 0; k < BLOCK_SIZE; ++k) {
    table.zigzagMultipliers[k] = encoderMultiplier(zigzagOrder[k], values[k]);
  }
}

void qntBuildScaledTable(QuantValues values, QuantScaledTable::Decoder& table) {
  for (int natural = 0; natural < BLOCK_SIZE; ++natural) {
    const int64_t multiplier = decoderMultiplier(natural, values[zigzagPosition[natural]]);
    table.dequantMultipliers[natural] = multiplier;
    // Large steps exceed 16 bits here, and the cast keeps the low ones.
    table.whole[natural] = static_cast<int16_t>(multiplier >> MULTIPLIER_BITS);
    table.fraction[natural] = static_cast<int16_t>(multiplier % (1 << MULTIPLIER_BITS));
  }
}

}  // namespace zokap

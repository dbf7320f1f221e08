// A coefficient or difference as T.81 F.1.2.1 codes it: by the size of its magnitude, which goes into the symbol, and
// that many extra bits, inverted if the value is negative.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace zokap {

constexpr uint32_t lowBits(uint32_t value, unsigned count) { return value & ((1U << count) - 1); }

struct CodedValue {
  uint16_t size;
  uint16_t extraBits;
};

// The one value of size 16 has no extra bits (T.81 H.1.2.2).
constexpr CodedValue workOutCode(int value) {
  const int sign = value >> 31;
  const uint32_t magnitude = (value ^ sign) - sign;
  const unsigned size = std::bit_width(2 * magnitude + 1) - 1;  // Of a number that is never 0, which spares a branch.
  return {static_cast<uint16_t>(size), static_cast<uint16_t>(lowBits(value + sign, size % 16))};
}

// The AC coefficients of 8-bit data stay within this limit, and are quicker looked up than worked out.
inline constexpr int TABULATED_MAGNITUDE = 1024;
inline constexpr auto CODED_VALUES = [] {
  std::array<CodedValue, 2 * TABULATED_MAGNITUDE> codes{};
  for (int i = 0; i < 2 * TABULATED_MAGNITUDE; ++i) codes[i] = workOutCode(i - TABULATED_MAGNITUDE);
  return codes;
}();

// Leaves out the lowest bits of the magnitude (T.81 G.1.2.2). The size always fits an AC symbol.
inline CodedValue codeOfAcCoefficient(ptrdiff_t coefficient, int droppedBits) {
  const ptrdiff_t towardsZero = lowBits(coefficient >> 16, droppedBits);
  const ptrdiff_t value = (coefficient + towardsZero) >> droppedBits;
  const size_t index = value + TABULATED_MAGNITUDE;
  if (index < CODED_VALUES.size()) [[likely]] {
    return CODED_VALUES[index];
  }
  return workOutCode(std::max<int>(value, -INT16_MAX));
}

}  // namespace zokap

// The levels of an 8-bit sample, into which colour arithmetic has to fit its results.
#pragma once

#include <algorithm>
#include <cstdint>

namespace zokap {

inline constexpr int BYTE_MAX = 255;

// Clamps to 0..255, then truncates. A NaN gives 0.
template <class Number>
constexpr uint8_t clampToByte(Number value) {
  return static_cast<uint8_t>(std::min<Number>(std::max<Number>(0, value), BYTE_MAX));
}

}  // namespace zokap

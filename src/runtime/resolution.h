// Hosts count dots per inch; files may count them per centimetre.
#pragma once

#include <algorithm>
#include <cstdint>

namespace zokap {

inline constexpr int32_t CM_PER_100_INCHES = 254;

constexpr int32_t perCmToPerInch(int32_t dots) {
  const int64_t perInch = (int64_t{dots} * CM_PER_100_INCHES + 50) / 100;
  return static_cast<int32_t>(std::clamp<int64_t>(perInch, INT32_MIN, INT32_MAX));
}

}  // namespace zokap

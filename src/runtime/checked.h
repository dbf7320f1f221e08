// Arithmetic on sizes that come from outside. A CheckedSize that has wrapped or gone negative stays invalid through
// every further step, so that a whole formula is tested once, at its end.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

namespace zokap {

class [[nodiscard]] CheckedSize {
 public:
  // Implicit, so that plain integers can join a formula: CheckedSize(width) * height + 4.
  template <std::integral T>
  constexpr CheckedSize(T value) : value_(static_cast<uint64_t>(value)), valid_(std::cmp_greater_equal(+value, 0)) {}

  // Whether the result is valid and T can hold it.
  template <std::integral T = size_t>
  constexpr bool fits() const {
    return valid_ && std::in_range<T>(value_);
  }

  // Only after fits<T>() or atMost().
  template <std::integral T = size_t>
  constexpr T value() const {
    return static_cast<T>(value_);
  }

  // False when either side is invalid.
  constexpr bool atMost(CheckedSize limit) const { return valid_ && limit.valid_ && value_ <= limit.value_; }

  constexpr CheckedSize dividedUp(CheckedSize divisor) const { return (*this + divisor - 1) / divisor; }
  constexpr CheckedSize roundedUp(CheckedSize multiple) const { return dividedUp(multiple) * multiple; }

  friend constexpr CheckedSize operator+(CheckedSize a, CheckedSize b) {
    return a.unless(__builtin_add_overflow(a.value_, b.value_, &a.value_) || !b.valid_);
  }
  friend constexpr CheckedSize operator-(CheckedSize a, CheckedSize b) {
    return a.unless(__builtin_sub_overflow(a.value_, b.value_, &a.value_) || !b.valid_);
  }
  friend constexpr CheckedSize operator*(CheckedSize a, CheckedSize b) {
    return a.unless(__builtin_mul_overflow(a.value_, b.value_, &a.value_) || !b.valid_);
  }
  friend constexpr CheckedSize operator/(CheckedSize a, CheckedSize b) {
    if (b.value_ != 0) a.value_ /= b.value_;
    return a.unless(b.value_ == 0 || !b.valid_);
  }
  constexpr CheckedSize& operator+=(CheckedSize other) { return *this = *this + other; }

 private:
  constexpr CheckedSize unless(bool failed) const {
    CheckedSize result = *this;
    result.valid_ = valid_ && !failed;
    return result;
  }

  uint64_t value_;
  bool valid_;
};

// The bytes of a bitmap row, which ends on a 4-byte boundary.
constexpr CheckedSize paddedRowBytes(CheckedSize width, CheckedSize bitsPerPixel) {
  return (width * bitsPerPixel).dividedUp(32) * 4;
}

// For values already known to be small and not negative.
template <std::integral T>
constexpr T divideUp(T value, std::type_identity_t<T> divisor) {
  return value / divisor + (value % divisor != 0 ? 1 : 0);
}

// value * numerator / denominator with a 64-bit product, rounded half away from zero as MulDiv of Windows does;
// -1 when the denominator is 0 or the result needs more than 32 bits.
constexpr int32_t mulDiv(int32_t value, int32_t numerator, int32_t denominator) {
  if (denominator == 0) return -1;
  const int64_t product = int64_t{value} * numerator;
  const int64_t half = denominator / 2;
  const int64_t result = ((product < 0) == (denominator < 0) ? product + half : product - half) / denominator;
  return std::in_range<int32_t>(result) ? static_cast<int32_t>(result) : -1;
}

}  // namespace zokap

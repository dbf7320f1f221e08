// Runs of bytes, and numbers stored in them at any alignment and in either byte order.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <span>

namespace zokap {

static_assert(std::endian::native == std::endian::little, "records shared with the host are little-endian");

using Bytes = std::span<const uint8_t>;
using MutableBytes = std::span<uint8_t>;

enum class ByteOrder { Little, Big };

template <std::unsigned_integral T>
constexpr T byteSwapped(T value) {
  if constexpr (sizeof(T) == 2) return __builtin_bswap16(value);
  if constexpr (sizeof(T) == 4) return __builtin_bswap32(value);
  if constexpr (sizeof(T) == 8) return __builtin_bswap64(value);
  return value;
}

// Any trivially copyable value, in the host's order.
template <class T>
T load(const void* from) {
  T value;
  std::memcpy(&value, from, sizeof value);
  return value;
}

template <class T>
void store(void* to, std::type_identity_t<T> value) {
  std::memcpy(to, &value, sizeof value);
}

template <std::unsigned_integral T>
T load(const void* from, ByteOrder order) {
  return order == ByteOrder::Big ? byteSwapped(load<T>(from)) : load<T>(from);
}

template <std::unsigned_integral T>
void store(void* to, std::type_identity_t<T> value, ByteOrder order) {
  store<T>(to, order == ByteOrder::Big ? byteSwapped(value) : value);
}

}  // namespace zokap

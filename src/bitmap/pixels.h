// How pixels lie in a stored row. Samples of up to 7 bits are packed from the most significant bit on; 12-bit samples
// form a little-endian bit stream, two in three bytes; 16-bit samples are words at any alignment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "runtime/bytes.h"
#include "runtime/pixel_types.h"

namespace zokap {

inline constexpr int32_t MAX_PALETTE_BITS = 8;

inline constexpr uint32_t WHITE_LEVEL = 255;  // of an 8-bit channel
inline constexpr uint32_t FIELD_MASK = 31;    // one channel of a 5-5-5 colour

// Between a 5-bit field and an 8-bit level. Widening repeats the top bits, so that white stays white.
constexpr uint8_t widenField(uint32_t field) { return static_cast<uint8_t>(field << 3 | field >> 2); }
constexpr uint32_t narrowToField(uint32_t level) { return level >> 3; }

// Whether pixels are grey samples of 12 or 16 bits, to which a bit range and a grey table apply.
constexpr bool isDeepGray(uint32_t depth, uint32_t order) {
  return depth == 12 || (depth == 16 && order == ORDER_GRAY);
}

template <int Bits>
using Depth = std::integral_constant<int, Bits>;

namespace detail {

template <int... Depths, class Action>
constexpr bool withDepthAmong(int32_t bits, Action& action) {
  return ((bits == Depths && (action(Depth<Depths>{}), true)) || ...);
}

}  // namespace detail

// Calls action(Depth<bits>{}), so that a loop is compiled once per depth. False for a depth that no bitmap has.
template <class Action>
constexpr bool withDepth(int32_t bits, Action action) {
  return detail::withDepthAmong<1, 2, 3, 4, 5, 6, 7, 8, 12, 16, 24, 32, 48, 64>(bits, action);
}

constexpr bool bmpIsValidDepth(int32_t bits) {
  return withDepth(bits, [](auto) {});
}

// The whole bytes that `pixels` pixels fill, which is also the offset of the byte in which that column begins.
// An unknown depth counts as one byte a pixel.
constexpr uint32_t bmpPixelBytes(int32_t bits, uint32_t pixels) {
  return bmpIsValidDepth(bits) ? static_cast<uint32_t>(uint64_t{pixels} * static_cast<uint32_t>(bits) / 8) : pixels;
}

// The bits of that byte which belong to earlier columns.
constexpr uint32_t bmpPixelBitOffset(int32_t bits, uint32_t column) { return column * static_cast<uint32_t>(bits) % 8; }

// Each channel's share of a grey level, in eighths.
inline constexpr uint32_t RED_WEIGHT = 2;
inline constexpr uint32_t GREEN_WEIGHT = 5;
inline constexpr uint32_t BLUE_WEIGHT = 1;
inline constexpr uint32_t GRAY_SHIFT = 3;
inline constexpr uint32_t GRAY_ROUNDING = 1 << (GRAY_SHIFT - 1);

// The grey level of a colour, in the precision of its channels.
constexpr uint32_t grayLevel(uint32_t red, uint32_t green, uint32_t blue) {
  return (RED_WEIGHT * red + GREEN_WEIGHT * green + BLUE_WEIGHT * blue + GRAY_ROUNDING) >> GRAY_SHIFT;
}

constexpr uint32_t grayLevel(RGBQUAD color) { return grayLevel(color.rgbRed, color.rgbGreen, color.rgbBlue); }

// Sample `index` of a row of 1 to 8, 12 or 16 bits. Only the bytes that hold it are read.
template <int Bits>
uint32_t getSample(const uint8_t* row, uint32_t index) {
  constexpr uint32_t MASK = (1U << Bits) - 1;
  const uint8_t* first = row + static_cast<size_t>(uint64_t{index} * Bits / 8);
  const uint32_t offset = bmpPixelBitOffset(Bits, index);
  if constexpr (Bits > 8) {
    return (uint32_t{load<uint16_t>(first)} >> offset) & MASK;
  } else {
    const bool straddles = 8 % Bits != 0 && offset + Bits > 8;
    const uint32_t word = uint32_t{first[0]} << 8 | (straddles ? first[1] : 0U);
    return (word >> (16 - Bits - offset)) & MASK;
  }
}

// Stores the low `Bits` bits of `value` as sample `index` and keeps every other bit of the row.
template <int Bits>
void setSample(uint8_t* row, uint32_t index, uint32_t value) {
  constexpr uint32_t MASK = (1U << Bits) - 1;
  uint8_t* first = row + static_cast<size_t>(uint64_t{index} * Bits / 8);
  const uint32_t offset = bmpPixelBitOffset(Bits, index);
  const uint32_t shift = Bits > 8 ? offset : 16 - Bits - offset;
  const auto merge = [&](uint8_t& byte, uint32_t positionInWord) {
    const uint32_t mask = MASK << shift >> positionInWord;
    byte = static_cast<uint8_t>((byte & ~mask) | (value << shift >> positionInWord & mask));
  };
  if constexpr (Bits > 8) {
    merge(first[0], 0);
    merge(first[1], 8);
  } else {
    merge(first[0], 8);
    if (8 % Bits != 0 && offset + Bits > 8) merge(first[1], 0);
  }
}

// Copies one pixel of any depth between two rows.
template <int Bits>
void copyPixel(uint8_t* to, uint32_t toColumn, const uint8_t* from, uint32_t fromColumn) {
  if constexpr (Bits % 8 == 0) {
    constexpr size_t BYTES = Bits / 8;
    std::memcpy(to + toColumn * BYTES, from + fromColumn * BYTES, BYTES);
  } else {
    setSample<Bits>(to, toColumn, getSample<Bits>(from, fromColumn));
  }
}

}  // namespace zokap

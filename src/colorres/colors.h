// The colour of one pixel in 8 or 16 bits a channel, and the steps between the two.
#pragma once

#include <cstdint>

#include "bitmap/palette.h"
#include "bitmap/pixels.h"

namespace zokap {

// `fourth` is the fourth component of the formats that have one, and 0 for all others.
template <class Channel>
struct Color {
  Channel red, green, blue, fourth;
};

using Color8 = Color<uint8_t>;
using Color16 = Color<uint16_t>;

// A number that orders colours by red, then green, then blue.
constexpr uint32_t colorNumber(RGBQUAD color) {
  return uint32_t{color.rgbRed} << 16 | uint32_t{color.rgbGreen} << 8 | color.rgbBlue;
}

// Widening repeats the byte, so that white stays white; narrowing keeps the high byte.
template <class To, class From>
constexpr To channelAs(From value) {
  if constexpr (sizeof(To) > sizeof(From)) return static_cast<To>(value * 0x101);
  if constexpr (sizeof(To) < sizeof(From)) return static_cast<To>(value >> 8);
  return static_cast<To>(value);
}

// A colour in the precision of `Channel`.
template <class Channel, class From>
constexpr Color<Channel> colorAs(Color<From> color) {
  return {channelAs<Channel>(color.red), channelAs<Channel>(color.green), channelAs<Channel>(color.blue),
          channelAs<Channel>(color.fourth)};
}

// A palette entry's reserved byte is no fourth component.
constexpr Color8 colorOf(RGBQUAD entry) { return {entry.rgbRed, entry.rgbGreen, entry.rgbBlue, 0}; }

// Entry i is grey level i.
inline constexpr PaletteQuads GRAY_LEVELS = palGrayRamp(WHITE_LEVEL);

}  // namespace zokap

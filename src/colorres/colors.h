// The colour of one pixel in 8 or 16 bits a channel, and the steps between the two and to 5-bit fields.
#pragma once

#include <cstdint>

#include "bitmap/palette.h"
#include "runtime/pixel_types.h"

namespace zokap {

// `fourth` is the fourth component of the formats that have one, and 0 for all others.
template <class Channel>
struct Color {
  Channel red, green, blue, fourth;
};

using Color8 = Color<uint8_t>;
using Color16 = Color<uint16_t>;

inline constexpr uint32_t MAX_LEVEL = 255;
inline constexpr uint32_t FIELD_MASK = 31;  // one channel of a 5-5-5 colour

constexpr uint8_t widenField(uint32_t field) { return static_cast<uint8_t>(field << 3 | field >> 2); }
constexpr uint32_t narrowToField(uint32_t level) { return level >> 3; }

constexpr RGBQUAD makeQuad(uint32_t red, uint32_t green, uint32_t blue) {
  return {static_cast<uint8_t>(blue), static_cast<uint8_t>(green), static_cast<uint8_t>(red), 0};
}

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

// Entries 0 to `top` rise from black to white.
constexpr PaletteQuads grayRamp(uint32_t top) {
  PaletteQuads ramp{};
  for (uint32_t i = 0; i <= top; ++i) ramp[i] = makeQuad(i * MAX_LEVEL / top, i * MAX_LEVEL / top, i * MAX_LEVEL / top);
  return ramp;
}

// Entry i is grey level i.
inline constexpr PaletteQuads GRAY_LEVELS = grayRamp(MAX_LEVEL);

}  // namespace zokap

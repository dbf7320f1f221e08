// Colour references: 0x00BBGGRR colours, or a palette index, sample or grey level marked in the top byte.
#pragma once

#include <cstdint>

#include "runtime/pixel_types.h"

namespace zokap {

inline constexpr uint32_t CREF_INDEX = 0x01000000;     // as the top byte: a palette index or a grey sample
inline constexpr uint32_t CREF_SAMPLE16 = 0x02000000;  // as the top byte: a 16-bit sample
inline constexpr uint32_t CREF_GRAY = 0x04000000;      // as a flag: a grey level in the place of green

constexpr uint32_t crefKind(uint32_t reference) { return reference & 0xFF000000; }
constexpr uint8_t crefRed(uint32_t reference) { return static_cast<uint8_t>(reference); }
constexpr uint8_t crefGreen(uint32_t reference) { return static_cast<uint8_t>(reference >> 8); }
constexpr uint8_t crefBlue(uint32_t reference) { return static_cast<uint8_t>(reference >> 16); }

constexpr uint32_t crefFromRgb(uint8_t red, uint8_t green, uint8_t blue) {
  return uint32_t{red} | uint32_t{green} << 8 | uint32_t{blue} << 16;
}

// The reference that shows in `target` the colour which `reference` shows in `source`. Either may be null.
uint32_t bmpResolveColor(const BitmapRecord* target, const BitmapRecord* source, uint32_t reference);

}  // namespace zokap

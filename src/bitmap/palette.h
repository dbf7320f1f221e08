// The palettes of bitmaps of up to 8 bits. A record holds a system palette handle; colours cross every interface as
// RGBQUADs, whose reserved byte is the entry's flags. Operations that make a palette answer null on failure.
#pragma once

#include <array>
#include <cstdint>

#include "bitmap/pixels.h"
#include "platform/palettes.h"
#include "runtime/pixel_types.h"
#include "runtime/status.h"

namespace zokap {

using PaletteHandle = platform::Palette;

inline constexpr uint32_t MAX_PALETTE_ENTRIES = 256;
using PaletteQuads = std::array<RGBQUAD, MAX_PALETTE_ENTRIES>;

// What palClassifyGray and bmpIsGray answer.
enum GrayClass : uint8_t { GRAY_NONE = 0, GRAY_RISING = 1, GRAY_FALLING = 2, GRAY_UNORDERED = 3 };

constexpr RGBQUAD makeQuad(uint32_t red, uint32_t green, uint32_t blue) {
  return {static_cast<uint8_t>(blue), static_cast<uint8_t>(green), static_cast<uint8_t>(red), 0};
}

constexpr bool sameColor(RGBQUAD a, RGBQUAD b) {
  return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
}

// Entries 0 to `top` rise from black to white.
constexpr PaletteQuads palGrayRamp(uint32_t top) {
  PaletteQuads ramp{};
  for (uint32_t i = 0; i <= top; ++i) {
    const uint32_t level = i * WHITE_LEVEL / top;
    ramp[i] = makeQuad(level, level, level);
  }
  return ramp;
}

[[nodiscard]] PaletteHandle palCreate(const RGBQUAD* quads, uint32_t count);
[[nodiscard]] PaletteHandle palDuplicate(PaletteHandle palette);
[[nodiscard]] PaletteHandle palCreateGray(uint32_t bits);   // a ramp from black to white; 0 bits count as 8
[[nodiscard]] PaletteHandle palCreateFixed(uint32_t bits);  // 0 bits count as 1
[[nodiscard]] PaletteHandle palCopySystem();                // null unless the screen has a palette
void palDelete(PaletteHandle palette);                      // null is ignored

uint32_t palGetCount(PaletteHandle palette);

// These answer how many entries they moved; 0 when asked for more than MAX_PALETTE_ENTRIES.
uint32_t palGetQuads(PaletteHandle palette, uint32_t first, uint32_t count, RGBQUAD* quads);
uint32_t palSetQuads(PaletteHandle palette, uint32_t first, uint32_t count, const RGBQUAD* quads);

// Compares the colours, not the flags, of the palette's first entries.
bool palEqualsQuads(PaletteHandle palette, const RGBQUAD* quads, uint32_t count);

// The fixed palette of 1 to 8 bits; null for other depths.
const RGBQUAD* palGetFixed(uint32_t bits);

// Copies it; 0 bits give the 256 grey levels.
Status palCopyFixed(RGBQUAD* quads, uint32_t bits);

GrayClass palClassifyGray(const RGBQUAD* quads, uint32_t count);

// Sets the fixed palette of `colorCount` entries without deleting a previous one.
[[nodiscard]] bool bmpSetFixedPalette(BitmapRecord* bitmap);

// The class of the palette. Grey samples count as GRAY_RISING unless their grey table shows a colour.
GrayClass bmpIsGray(const BitmapRecord* bitmap);

Status bmpGetPaletteQuads(const BitmapRecord* bitmap, uint32_t first, uint32_t count, RGBQUAD* quads);

// Gives the bitmap a new palette with these entries replaced. On failure it keeps the old one.
Status bmpSetPaletteQuads(BitmapRecord* bitmap, int32_t first, uint32_t count, const RGBQUAD* quads);

}  // namespace zokap

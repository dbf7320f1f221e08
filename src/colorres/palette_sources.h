// Where the entries of a destination palette come from, other than the image: the colour cube, the system's static
// colours and the caller, whose reserved bytes say which entries an optimized palette may fill.
#pragma once

#include <cstdint>

#include "colorres/colors.h"
#include "runtime/status.h"

namespace zokap {

// Marks in the reserved byte. An entry without either is a fixed colour.
inline constexpr uint8_t ENTRY_KEPT = 1;  // keeps its colour, and dithering never chooses it
inline constexpr uint8_t ENTRY_FREE = 2;  // unless it is also kept

constexpr uint32_t marksOf(RGBQUAD entry) { return entry.rgbReserved & (ENTRY_KEPT | ENTRY_FREE); }

inline constexpr uint32_t CUBE_LEVELS = 6;
inline constexpr uint32_t CUBE_STEP = WHITE_LEVEL / (CUBE_LEVELS - 1);
inline constexpr uint32_t CUBE_COLORS = CUBE_LEVELS * CUBE_LEVELS * CUBE_LEVELS;

// Six levels a channel, blue changing fastest; the remaining entries are black.
inline constexpr PaletteQuads crsCubePalette = [] {
  PaletteQuads cube{};
  for (uint32_t i = 0; i < CUBE_COLORS; ++i) {
    const auto level = [&](uint32_t stride) { return i / stride % CUBE_LEVELS * CUBE_STEP; };
    cube[i] = makeQuad(level(CUBE_LEVELS * CUBE_LEVELS), level(CUBE_LEVELS), level(1));
  }
  return cube;
}();

// Writes the static colours of a palette screen at the two ends of `wanted` entries, and answers how many they are.
uint32_t crsSystemColors(RGBQUAD* quads, uint32_t wanted);

// Reads `count` entries of a palette, or all when it is 0, and turns their system flags into marks. Entries that the
// palette lacks are free.
Status crsReadMarkedPalette(PaletteHandle palette, PaletteQuads& quads, uint32_t& count);

// The same into a new block of 256 entries, which the caller frees with memFree.
Status crsPaletteFromHandle(RGBQUAD** quads, PaletteHandle palette, uint32_t* count);

// A palette whose first `count` entries are partly given and partly free for optimized colours.
class OpenPalette {
 public:
  // `given` may be null.
  OpenPalette(const RGBQUAD* given, uint32_t count, bool withSystemColors);

  uint32_t freeCount() const { return freeCount_; }

  // Whether the n-th optimized colour becomes entry n, for all n. Only then do the builder's indexes hold.
  bool freeEntriesLead() const;

  // Deals the colours out to the free entries, here and in `given` unless that is null.
  void fill(const PaletteQuads& colors, RGBQUAD* given);

  // What is left of `size` entries without those at the end that stay unused when only `used` colours are needed.
  uint32_t trimmedSize(uint32_t size, uint32_t used) const;

  const PaletteQuads& entries() const { return entries_; }

 private:
  PaletteQuads entries_;
  std::array<uint8_t, MAX_PALETTE_ENTRIES> freePositions_{};
  uint32_t freeCount_ = 0;
  uint32_t givenEnd_ = 0;  // one past the last entry that is not free
};

}  // namespace zokap

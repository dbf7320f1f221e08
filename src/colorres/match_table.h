// The palette entry for a colour in one memory read, at five bits a channel.
// Tables are mostly filled as colours turn up, and can be lent to a whole thread through its colour-match cache.
#pragma once

#include <array>
#include <cstdint>

#include "colorres/colors.h"
#include "runtime/owners.h"
#include "runtime/status.h"

namespace zokap {

inline constexpr uint32_t MATCH_KEY_COUNT = 1U << 15;

// The cell of a colour: its 5-5-5 form with red in the highest bits.
constexpr uint32_t cmatchKey(RGBQUAD color) {
  return narrowToField(color.rgbRed) << 10 | narrowToField(color.rgbGreen) << 5 | narrowToField(color.rgbBlue);
}

// Red, green and blue of a key, five bits each.
using KeyFields = std::array<uint32_t, 3>;
constexpr KeyFields cmatchKeyFields(uint32_t key) { return {key >> 10, key >> 5 & FIELD_MASK, key & FIELD_MASK}; }

struct ColorMatchTable {
  static constexpr uint32_t NO_INDEX = UINT32_MAX;

  // The palette index plus 1; 0 while a key has no answer.
  std::array<uint32_t, MATCH_KEY_COUNT> entries;

  uint32_t index(uint32_t key) const { return entries[key] - 1; }
  void setIndex(uint32_t key, uint32_t paletteIndex) { entries[key] = paletteIndex + 1; }
};

using OwnedMatchTable = HeapPtr<ColorMatchTable>;

// A table without answers; null when memory runs out.
OwnedMatchTable cmatchAllocTable();

// The entry nearest to the colour that stands for a key, which is the darkest corner of its cell.
uint32_t cmatchNearestToCell(const RGBQUAD* palette, uint32_t count, uint32_t key);

// A table with every answer; null when memory runs out.
[[nodiscard]] ColorMatchTable* cmatchBuildTable(const RGBQUAD* palette, uint32_t count);

// Accepts null.
Status cmatchFreeTable(ColorMatchTable* table);

}  // namespace zokap

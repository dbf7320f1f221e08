// Per-pixel models of the flips and turns, and the table of depths and storage kinds that the tests run over.
#pragma once

#include <algorithm>

#include "bitmap/support.h"
#include "support/resources.h"

namespace zokap::test {

inline constexpr uint32_t PERSPECTIVES[] = {0, 1, 2, 3, 4, 5, 7, 8};
inline constexpr Status REFUSAL{5};

inline Pixels flipped(Pixels pixels) {
  std::ranges::reverse(pixels);
  return pixels;
}

inline Pixels reversed(Pixels pixels) {
  for (auto& row : pixels) std::ranges::reverse(row);
  return pixels;
}

// Clockwise.
inline Pixels turned(const Pixels& pixels, int quarters = 1) {
  if (quarters == 0) return pixels;
  Pixels result(pixels[0].size());
  for (const auto& row : flipped(pixels)) {
    for (size_t x = 0; x < row.size(); ++x) result[x].push_back(row[x]);
  }
  return turned(result, quarters - 1);
}

// What the screen shows.
inline Pixels displayed(TestBitmap& bitmap) {
  constexpr bool FLIPS[] = {false, true, true, false, false, true, false, true, false};
  constexpr int QUARTERS[] = {0, 2, 0, 2, 1, 1, 0, 3, 3};
  const uint32_t code = bitmap->viewPerspective;
  return turned(FLIPS[code] ? flipped(bitmap.pixels()) : bitmap.pixels(), QUARTERS[code]);
}

template <class Check>
void forEachFormat(Check check) {
  for (const int bits : DEPTHS) {
    for (const Storage storage : losslessStorages(bits)) {
      SCOPED_TRACE(testing::Message() << bits << " bits in " << storage);
      check(bits, storage);
    }
  }
}

// One format for each way in which the operations reach pixels.
inline constexpr std::pair<int, Storage> ACCESS_PATHS[] = {
    {24, Storage::Mapping}, {4, Storage::Global}, {3, Storage::SwapFile}, {1, Storage::Packed}, {1, Storage::Strips}};

}  // namespace zokap::test

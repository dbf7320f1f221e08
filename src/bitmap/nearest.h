// The search for the entry of a colour table that is nearest to a colour.
#pragma once

#include <cstdint>

#include "runtime/pixel_types.h"

namespace zokap {

// A number from 0 to 6 that is the same for colours whose channels rank alike.
constexpr int cmatchOrderClass(int red, int green, int blue) {
  const bool greenIsLowest = green < red && green < blue;
  const bool greenIsHighest = green > red && green > blue;
  return (red < blue ? 4 : 0) + (greenIsLowest ? 2 : 0) + (greenIsHighest ? 1 : 0);
}

// The index of the entry at the least squared distance; -1 for an empty table. Black and white are looked for at the
// ends first. A later entry at the same distance wins when it has the colour's order class, which keeps the hue.
int32_t cmatchNearest(const RGBQUAD* entries, uint32_t count, int red, int green, int blue);

}  // namespace zokap

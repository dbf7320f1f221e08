/*
 * Looks colours up in palettes and builds whole index maps, leaving the nearest-entry search to
 * cmatchNearest. The map builder searches only where neither a grey conversion nor an identical
 * palette gives the answer at once.
 */
#include "colorres/color_match.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "bitmap/pixels.h"
#include "colorres/colors.h"

namespace zokap {

int32_t cmatchExact(const RGBQUAD* palette, uint32_t count, uint8_t red, uint8_t green, uint8_t blue) {
  const RGBQUAD wanted = makeQuad(red, green, blue);
  const RGBQUAD* found =
      std::find_if(palette, palette + count, [&](RGBQUAD entry) { return sameColor(entry, wanted); });
  return found == palette + count ? -1 : static_cast<int32_t>(found - palette);
}

bool cmatchSameEntries(const RGBQUAD* first, const RGBQUAD* second, uint32_t count) {
  return std::memcmp(first, second, count * sizeof(RGBQUAD)) == 0;
}

void cmatchBuildMap(const RGBQUAD* source, uint32_t sourceCount, const RGBQUAD* destination, uint32_t destinationCount,
                    IndexMap& map) {
  const auto nearest = [&](RGBQUAD color) {
    return cmatchNearest(destination, destinationCount, color.rgbRed, color.rgbGreen, color.rgbBlue);
  };
  // Here the whole map is filled, whatever sourceCount says. With both palettes null the map stays
  // as it came.
  if (!source) {
    if (destination) std::ranges::transform(GRAY_LEVELS, map.begin(), nearest);
  } else if (!destination) {
    std::transform(source, source + sourceCount, map.begin(), [](RGBQUAD color) { return grayLevel(color); });
  } else if (destinationCount >= sourceCount && cmatchSameEntries(source, destination, sourceCount)) {
    // The identity also keeps duplicates apart: if entries 3 and 7 share a colour, 7 stays 7,
    // while a search by colour would give both one index.
    std::iota(map.begin(), map.begin() + sourceCount, 0);
  } else {
    std::transform(source, source + sourceCount, map.begin(), nearest);
  }
}

}  // namespace zokap

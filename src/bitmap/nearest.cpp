#include "bitmap/nearest.h"

#include <limits>

#include "bitmap/pixels.h"

namespace zokap {
namespace {

int distance(RGBQUAD entry, int red, int green, int blue) {
  const int dr = entry.rgbRed - red;
  const int dg = entry.rgbGreen - green;
  const int db = entry.rgbBlue - blue;
  return dr * dr + dg * dg + db * db;
}

int32_t search(const RGBQUAD* entries, uint32_t count, int red, int green, int blue) {
  const int orderClass = cmatchOrderClass(red, green, blue);
  int least = std::numeric_limits<int>::max();
  uint32_t best = 0;
  for (uint32_t i = 0; i < count && least != 0; ++i) {
    const RGBQUAD entry = entries[i];
    const int apart = distance(entry, red, green, blue);
    if (apart > least) continue;
    if (apart < least || cmatchOrderClass(entry.rgbRed, entry.rgbGreen, entry.rgbBlue) == orderClass) {
      least = apart;
      best = i;
    }
  }
  return static_cast<int32_t>(best);
}

}  // namespace

int32_t cmatchNearest(const RGBQUAD* entries, uint32_t count, int red, int green, int blue) {
  if (count == 0) return -1;

  // The search stops at once on an exact first entry, so only the last one needs a look ahead.
  const bool isBlack = (red | green | blue) == 0;
  const bool isWhite = (red & green & blue) == WHITE_LEVEL;
  const bool prefersLast = isWhite || (isBlack && distance(entries[0], 0, 0, 0) != 0);
  if (prefersLast && distance(entries[count - 1], red, green, blue) == 0) return static_cast<int32_t>(count - 1);
  return search(entries, count, red, green, blue);
}

}  // namespace zokap

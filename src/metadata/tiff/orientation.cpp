/*
 * One table serves both directions: indexing it turns an Orientation into a view, and searching it
 * turns a view back.
 */
#include "metadata/tiff/orientation.h"

#include <zokap/filter.h>

#include <algorithm>
#include <iterator>

#include "metadata/tiff/tags.h"

namespace zokap {
namespace {

// Indexed by Orientation - 1.
constexpr int32_t VIEWS[] = {VP_TOP_LEFT,     VP_TOP_RIGHT, VP_BOTTOM_RIGHT,  VP_BOTTOM_LEFT,
                             VP_FLIP_TURN_90, VP_TURN_90,   VP_FLIP_TURN_270, VP_TURN_270};

}  // namespace

int32_t tifOrientationToView(uint32_t orientation) {
  // An Orientation of 0 wraps to 0xFFFFFFFF, so the single bound check catches it as well as 9.
  const uint32_t index = orientation - ORIENTATION_TOP_LEFT;
  return VIEWS[index < std::size(VIEWS) ? index : 0];
}

uint16_t tifViewToOrientation(int32_t view, bool rowsFlipped) {
  const int32_t* found = std::ranges::find(VIEWS, view);
  // Rows already flipped to top-down need no bottom-left mark.
  if (found == std::end(VIEWS) || (view == VP_BOTTOM_LEFT && rowsFlipped)) return ORIENTATION_TOP_LEFT;
  return static_cast<uint16_t>(ORIENTATION_TOP_LEFT + (found - VIEWS));
}

}  // namespace zokap

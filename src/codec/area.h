// A rectangle of pixels: an image, a tile, a strip or the part of one that lies in another.
#pragma once

#include <algorithm>
#include <cstdint>

namespace zokap {

// `right` and `bottom` are the first column and row outside it.
struct Area {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }

  Area clippedTo(const Area& other) const {
    return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
            std::min(bottom, other.bottom)};
  }

  // The same pixels, counted from the other's top left corner.
  Area relativeTo(const Area& other) const {
    return {left - other.left, top - other.top, right - other.left, bottom - other.top};
  }

  bool operator==(const Area&) const = default;
};

}  // namespace zokap

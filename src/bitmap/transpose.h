// Quarter turns of bare blocks of rows: each source row is written as a column of the target.
// At 1 and 4 bits a column is a whole byte wide, so that every target byte is written once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bitmap/pixels.h"
#include "runtime/owners.h"
#include "runtime/status.h"

namespace zokap {

// The pixels that one column write puts side by side into each row.
constexpr uint32_t geoColumnWidth(int32_t bits) { return bits == 1 || bits == 4 ? 8 / static_cast<uint32_t>(bits) : 1; }

// Stores what a column buffer holds for one row. The neighbouring pixels keep their values.
template <int Bits>
void geoPutColumnUnit(uint8_t* row, uint32_t column, const uint8_t* units, uint32_t index) {
  if constexpr (geoColumnWidth(Bits) > 1) {
    row[column / geoColumnWidth(Bits)] = units[index];
  } else {
    copyPixel<Bits>(row, column, units, index);
  }
}

// Writes unit k of a column buffer into row k of the block or, upward, into row count - 1 - k.
void geoPutColumnRaw(uint8_t* block, const uint8_t* units, uint32_t column, uint32_t count, int32_t bits, size_t stride,
                     bool upward);

// Makes column buffers of rows. At 1 and 4 bits several rows go into one; at other depths a row is one already.
class ColumnGatherer {
 public:
  // For `height` rows of `width` pixels.
  Status prepare(uint32_t width, uint32_t height, int32_t bits);

  // Takes the rows in the order of their columns. Answers the buffer that is now to be written, or null.
  const uint8_t* add(const uint8_t* row, uint32_t column);

 private:
  HeapArray<uint8_t> units_;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  int32_t bits_ = 0;
};

// Turns `height` rows of `width` pixels into `width` rows of `height` pixels, both padded to 4 bytes: with row 0 on
// top, counter-clockwise, or clockwise for `reverse`. The target's padding is not written.
Status geoTransposeBits(const uint8_t* source, uint8_t* target, bool reverse, uint32_t width, uint32_t height,
                        int32_t bits);

// Whether turning the displayed image one way turns its stored rows the other way.
constexpr bool geoIsMirrored(uint32_t viewPerspective) {
  return viewPerspective == VP_TOP_RIGHT || viewPerspective == VP_BOTTOM_LEFT || viewPerspective == VP_FLIP_TURN_90 ||
         viewPerspective == VP_FLIP_TURN_270;
}

}  // namespace zokap

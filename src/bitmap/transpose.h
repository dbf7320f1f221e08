// Quarter turns of bare blocks of rows: each source row is written as a column of the target.
// At 1 and 4 bits a column is a whole byte wide, so that every target byte is written once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bitmap/pixels.h"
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

// The size of the column buffer in which geoGatherRow collects 1-bit or 4-bit rows of `width` pixels.
size_t geoGatherBytes(uint32_t width, int32_t bits);

// Adds a row as pixel `position` of every byte of that buffer. Position 0 starts afresh and clears the other pixels.
void geoGatherRow(uint8_t* units, const uint8_t* row, uint32_t width, int32_t bits, uint32_t position);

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

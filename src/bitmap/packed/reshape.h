// Splices, mirrors, pads and turns packed rows without unpacking them.
#pragma once

#include <cstdint>

#include "bitmap/packed/table.h"

namespace zokap {

// For each pair (start, end) of `ranges`, pixels start to end - 1 of `bits` go to the row, `baseColumn` further on.
Status packSetColumnBits(BitmapRecord* bitmap, const uint8_t* bits, uint32_t row, uint32_t baseColumn,
                         const uint32_t* ranges, uint32_t valueCount);

// Mirrors a stored row.
Status packReverseRow(BitmapRecord* bitmap, uint32_t row);

// Copy a sequence with every row mirrored, which may lengthen each by one run; or with the last row first.
Status packReverseRuns(const uint8_t* in, uint8_t* out, uint32_t rows);
Status packReverseOrder(const uint8_t* in, uint8_t* out, uint32_t rows);

// Stores a source row in the same row of a wider target, `left` pixels in, between margins of the fill colour.
Status packPadRow(BitmapRecord* target, const BitmapRecord* source, uint32_t row, uint32_t left, bool fillWithOnes);

// The pixels at the end of a growing row that are not stored yet.
struct PackedColumnState {
  static constexpr uint16_t NO_ONES = 0xFFFF;

  uint16_t pendingZeros = 0;
  uint16_t pendingOnes = NO_ONES;
  PackedRowEntry* entry = nullptr;
};

// Appends one pixel to every row of a new bitmap: pixel p of `column` to the row of states[p].
// There is one state for each row of the target. A blank column may be given as no runs.
Status packColumnsToRows(BitmapRecord* target, PackedColumnState* states, RunList column);

// Stores what is still pending after the last column.
Status packFlushColumns(BitmapRecord* target, const PackedColumnState* states);

}  // namespace zokap

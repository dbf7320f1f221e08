// Reads and writes parts of packed rows, as pixels or as runs.
// Where a result is a count, a failure is a negative code: ERR_BAD_ARGUMENT for a column beyond the row.
#pragma once

#include <cstdint>

#include "bitmap/packed/table.h"

namespace zokap {

// Move `bytes` bytes as if the rows were stored plain, from the byte that holds `column` on through the following rows.
// Reading leaves the buffer's padding bytes as they are.
[[nodiscard]] int32_t packReadRowPart(BitmapRecord* bitmap, uint8_t* buffer, const PackedRowEntry* entry,
                                      uint32_t column, uint32_t bytes);
[[nodiscard]] int32_t packWriteRowPart(BitmapRecord* bitmap, const uint8_t* buffer, PackedRowEntry* entry,
                                       uint32_t column, uint32_t bytes);

// Replaces `count` pixels of one row from pixel `first` on by `bits`, which begin at the top of their first byte.
Status packWriteBits(BitmapRecord* bitmap, PackedRowEntry* entry, const uint8_t* bits, uint32_t first, uint32_t count);

// Writes one PackedRow for each row that the `count` pixels reach, and answers `count`.
[[nodiscard]] int32_t packReadRuns(BitmapRecord* bitmap, uint8_t* out, const PackedRowEntry* entry, uint32_t column,
                                   uint32_t count);

// Replaces `count` pixels of one row, and answers `count`.
[[nodiscard]] int32_t packWriteRuns(BitmapRecord* bitmap, RunList runs, PackedRowEntry* entry, uint32_t column,
                                    uint32_t count);

// Whole rows to and from a sequence, run for run.
Status packRowsIn(BitmapRecord* bitmap, const uint8_t* sequence, PackedRowEntry* entry, uint32_t rows);
void packRowsOut(BitmapRecord* bitmap, uint8_t* sequence, const PackedRowEntry* entry, uint32_t rows);

// Copies every row, run for run, between two packed bitmaps of one size.
Status packCopyRows(BitmapRecord* target, BitmapRecord* source);

}  // namespace zokap

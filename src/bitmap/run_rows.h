// Exchanges rows of any 1-bit bitmap as run lengths, in the PackedRow form of packed/runs.h.
// `workRow` is scratch of bytesPerLine bytes; given null, an operation that needs one allocates its own.
#pragma once

#include <cstdint>

#include "bitmap/packed/runs.h"
#include "runtime/status.h"

namespace zokap {

// Writes one PackedRow for each row that the `count` pixels reach. Answers `count` or a negative code.
[[nodiscard]] int32_t bmpGetRowRuns(BitmapRecord* bitmap, uint8_t* workRow, uint8_t* out, uint32_t row, uint32_t column,
                                    uint32_t count);

// Replaces `count` pixels of one row. Answers `count` for packed storage, else the bytes stored; or a negative code.
[[nodiscard]] int32_t bmpPutRowRuns(BitmapRecord* bitmap, uint8_t* workRow, const uint8_t* packedRow, uint32_t row,
                                    uint32_t column, uint32_t count);

// Whole rows as a sequence of PackedRows. Rows beyond the height are left out.
Status bmpGetPackedRows(BitmapRecord* bitmap, uint8_t* workRow, uint8_t* sequence, uint32_t firstRow, uint32_t rows);
Status bmpPutPackedRows(BitmapRecord* bitmap, uint8_t* workRow, const uint8_t* sequence, uint32_t firstRow,
                        uint32_t rows);

// bmpGetRowRuns for storage that is not packed.
[[nodiscard]] int32_t packRowFromPlain(BitmapRecord* bitmap, uint8_t* workRow, uint8_t* out, uint32_t row,
                                       uint32_t column, uint32_t count);

}  // namespace zokap

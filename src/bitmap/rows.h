// Reads and writes the stored rows of a bitmap, whatever its storage. The caller holds a BitmapLock and keeps rows,
// columns and byte counts inside the bitmap. A count that passes the end of a row goes on into the next rows.
#pragma once

#include <cstdint>

#include "bitmap/pixels.h"
#include "runtime/status.h"

namespace zokap {

// These answer the bytes moved or a negative code. Strips and swap files may move fewer than asked.
// The part variants begin with the byte that holds `column`.
[[nodiscard]] int32_t bmpGetRow(BitmapRecord* bitmap, void* buffer, uint32_t row, uint32_t bytes);
[[nodiscard]] int32_t bmpPutRow(BitmapRecord* bitmap, const void* buffer, uint32_t row, uint32_t bytes);
[[nodiscard]] int32_t bmpGetRowPart(BitmapRecord* bitmap, void* buffer, uint32_t row, uint32_t column, uint32_t bytes);
[[nodiscard]] int32_t bmpPutRowPart(BitmapRecord* bitmap, const void* buffer, uint32_t row, uint32_t column,
                                    uint32_t bytes);

// The same for callers that need every byte: STATUS_OK, or the code of the failed or short transfer.
// Packed storage does not write the padding of the buffer, so a work row should start zeroed.
Status bmpReadRow(BitmapRecord* bitmap, void* buffer, uint32_t row);
Status bmpWriteRow(BitmapRecord* bitmap, const void* buffer, uint32_t row);
Status bmpReadRowPart(BitmapRecord* bitmap, void* buffer, uint32_t row, uint32_t column, uint32_t bytes);
Status bmpWriteRowPart(BitmapRecord* bitmap, const void* buffer, uint32_t row, uint32_t column, uint32_t bytes);

// Where a row lies in a mapping, a tile, caller memory or a locked global block, for work without a copy.
// Null for packed rows, strips, swap files and memory that is not attached. It calls out to no host, and says so: loops
// that look up a row for each pixel are then compiled as tightly as without unwinding.
uint8_t* bmpRowAddress(const BitmapRecord* bitmap, uint32_t row) noexcept;

// Offsets in storage whose rows follow one another. The record remembers the row, as the host expects.
uint32_t bmpRowOffset(BitmapRecord* bitmap, uint32_t row);
uint32_t bmpPixelOffset(BitmapRecord* bitmap, uint32_t row, uint32_t column);

// Transfers at such an offset, in memory or in the swap file.
[[nodiscard]] int32_t bmpReadPlain(BitmapRecord* bitmap, void* buffer, uint32_t offset, uint32_t bytes);
[[nodiscard]] int32_t bmpWritePlain(BitmapRecord* bitmap, const void* buffer, uint32_t offset, uint32_t bytes);

}  // namespace zokap

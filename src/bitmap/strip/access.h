// Reads and writes the pixels of strip storage through its current strip.
// A strip that cannot be compressed stays current with its changes; one that cannot be expanded keeps its data.
#pragma once

#include <cstdint>

#include "bitmap/strip/store.h"

namespace zokap {

// Makes the strip of `row` current.
[[nodiscard]] bool stripSelect(BitmapRecord* bitmap, uint32_t row);

// Compresses the current strip.
[[nodiscard]] bool stripFlush(BitmapRecord* bitmap);

// Move bytes from a pixel on through the following rows, and answer how many before a strip failed.
[[nodiscard]] int32_t stripReadRow(BitmapRecord* bitmap, uint8_t* buffer, uint32_t row, uint32_t column,
                                   uint32_t bytes);
[[nodiscard]] int32_t stripWriteRow(BitmapRecord* bitmap, const uint8_t* buffer, uint32_t row, uint32_t column,
                                    uint32_t bytes);

// The address of a pixel, or null. Its strip counts as changed; the address lasts until another one is selected.
[[nodiscard]] uint8_t* stripPixelPointer(BitmapRecord* bitmap, uint32_t row, uint32_t column);

// Writes a column of `count` units, a byte or a 24-bit pixel each, from the first row down or from the last row up.
Status stripAccessColumn(BitmapRecord* bitmap, const uint8_t* units, uint32_t column, uint32_t count, bool fromBottom);

}  // namespace zokap

// Single pixels, columns and stretches of a row, in every kind of storage.
// The caller holds a BitmapLock and keeps every position inside the bitmap.
#pragma once

#include <cstdint>

#include "bitmap/pixels.h"
#include "bitmap/record.h"
#include "bitmap/tiles.h"
#include "runtime/status.h"

namespace zokap {

inline constexpr uint32_t COMPRESSION_FLAGS = BMF_PACKED | BMF_STRIP;

inline bool geoIsCompressed(const BitmapRecord* bitmap) { return bmpHasFlag(bitmap, COMPRESSION_FLAGS); }

// The byte in which a pixel of tiled storage begins.
inline uint8_t* geoTilePixel(const BitmapRecord* bitmap, uint32_t row, uint32_t column) {
  return bmpTileRow(bitmap, row) + bmpPixelBytes(bitmap->bitsPerPixel, column);
}

// Copies the bytes that hold a pixel, with whatever else they hold.
Status geoGetPixel(BitmapRecord* bitmap, uint8_t* bytes, uint32_t row, uint32_t column);

// Writes unit k of a column buffer into row k or, upward, into row count - 1 - k. A unit is a pixel; at 1 and 4 bits
// it is the whole byte that holds the column.
Status geoPutColumn(BitmapRecord* bitmap, const uint8_t* units, uint32_t column, uint32_t count, bool upward);

// For each pair (start, end) of `ranges`, pixels start to end - 1 of the buffer go to the row, `columnOffset` further
// on; the offset is a whole number of bytes. `keepExtra` spares what is no colour in 16-, 32- and 64-bit pixels.
Status geoPutRowRanges(BitmapRecord* bitmap, const uint8_t* pixels, uint32_t row, uint32_t columnOffset,
                       const uint32_t* ranges, uint32_t valueCount, bool keepExtra);

}  // namespace zokap

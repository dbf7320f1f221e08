// Converts a whole bitmap to another depth, colour order or palette, reporting progress.
#pragma once

#include <cstdint>

#include "bitmap/palette.h"
#include "colorres/conversion_flags.h"
#include "runtime/status.h"

namespace zokap {

// Receives each converted row, in stored order; `rowCount` is 1. Any answer but STATUS_OK stops the conversion.
using CrsRowCallback = Status(ZOKAP_CALL*)(BitmapRecord* destination, uint8_t* row, int32_t rowCount, void* userData);

// `destination` is the source itself, a record that is overwritten without being freed, or null when the rows are only
// wanted by the callback. The caller's palette, if any, is either `quads` or `palette`, and `colorCount` limits the
// entries used (0: all). An optimized palette writes its colours back into the free entries of `quads`.
//
// A conversion that fails or is stopped leaves the source as it was and the destination without storage. Only a
// separate destination whose progress callback stopped it keeps its storage, with the rows done so far.
Status crsConvertBitmap(BitmapRecord* source, BitmapRecord* destination, int32_t bits, uint32_t flags, RGBQUAD* quads,
                        uint32_t colorCount, PaletteHandle palette, CrsRowCallback callback, void* userData);

// The same with the palette handle before the count.
inline Status crsConvertBitmapEx(BitmapRecord* source, BitmapRecord* destination, int32_t bits, uint32_t flags,
                                 RGBQUAD* quads, PaletteHandle palette, uint32_t colorCount, CrsRowCallback callback,
                                 void* userData) {
  return crsConvertBitmap(source, destination, bits, flags, quads, colorCount, palette, callback, userData);
}

}  // namespace zokap

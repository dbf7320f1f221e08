// Flips and turns of strip storage, in an order that writes each new strip once. Both report progress.
#pragma once

#include <cstdint>

#include "runtime/status.h"

namespace zokap {

// Replaces the strips by ones with the last row first, each row mirrored on request, then tells geoHookFlip.
// Until then any failure leaves the bitmap as it was.
Status stripFlip(BitmapRecord* bitmap, uint32_t progressStart, uint32_t progressEnd, bool mirror);

// Turns the displayed image by a quarter into `target`, an allocated bitmap with width and height exchanged.
Status stripTurn90(BitmapRecord* source, BitmapRecord* target, bool clockwise, uint32_t progressStart,
                   uint32_t progressEnd);

// Reads `pixels` columns of every row into rows padded to 4 bytes. The padding is not written.
Status stripReadBand(BitmapRecord* bitmap, uint8_t* band, uint32_t firstColumn, uint32_t pixels);

}  // namespace zokap

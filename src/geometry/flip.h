// Mirrors and inverts a bitmap's pixels in place. The mirrors report progress and end by telling the host's hook;
// one that is stopped, or whose storage fails, leaves the rows done so far as they are.
#pragma once

#include <cstdint>

#include "bitmap/progress.h"
#include "runtime/status.h"

namespace zokap {

// The stored rows top to bottom, and left to right.
Status geoFlip(BitmapRecord* bitmap);
Status geoReverse(BitmapRecord* bitmap);

// The same for the image as its view perspective shows it.
Status geoFlipAsViewed(BitmapRecord* bitmap);
Status geoReverseAsViewed(BitmapRecord* bitmap);

// The pixel work of a flip or, with `mirror`, of a half turn. It tells no hook and is not meant for strips.
Status geoExchangeRows(BitmapRecord* bitmap, bool mirror, uint32_t progressStart = 0,
                       uint32_t progressEnd = PROGRESS_DONE);

// The same, but after a failure the rows done so far go back, unless they are packed.
Status geoExchangeRowsOrUndo(BitmapRecord* bitmap, bool mirror);

// Copies a block of rows, each padded to 4 bytes, into another one, turned by 180 degrees.
Status geoCopyRowsReversed(const uint8_t* source, uint8_t* destination, uint32_t width, uint32_t height, int32_t bits);

// Complements every stored byte, so palette indexes rather than their colours. Answers 1 when done, else 0.
[[nodiscard]] int32_t geoInvert(BitmapRecord* bitmap);

}  // namespace zokap

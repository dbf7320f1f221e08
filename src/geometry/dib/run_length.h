// The run-length payloads of a DIB, BI_RLE8 and BI_RLE4.
#pragma once

#include "runtime/bytes.h"
#include "runtime/status.h"

namespace zokap {

// Paints the runs onto a blank bitmap of 8 or 4 bits in memory. No data can be wrong: bytes beyond its end read as 0,
// and pixels beyond a row are dropped.
void dibDecodeRle(BitmapRecord* bitmap, Bytes data);

}  // namespace zokap

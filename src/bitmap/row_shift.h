// Moves the pixels of a row by a fraction of a byte, to line up columns that begin at different bits.
#pragma once

#include <cstdint>

namespace zokap {

// For depths below 8 bits. A shift of 1 to 7 moves the bits towards the start of the row; -1 to -7 moves them towards
// its end, into one byte more than `bytes`. Zeros move in.
void bmpShiftBitRow(uint8_t* row, uint32_t bytes, int32_t shift);

// For 12 bits, by half a byte: towards the start of the row for a positive direction, else towards its end.
void bmpShift12Row(uint8_t* row, uint32_t samples, int32_t direction);

}  // namespace zokap

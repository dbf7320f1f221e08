#include "bitmap/row_shift.h"

#include <cstddef>

#include "bitmap/pixels.h"

namespace zokap {

void bmpShiftBitRow(uint8_t* row, uint32_t bytes, int32_t shift) {
  if (bytes == 0 || shift == 0) return;
  if (shift > 0) {
    for (size_t i = 0; i + 1 < bytes; ++i) row[i] = static_cast<uint8_t>(row[i] << shift | row[i + 1] >> (8 - shift));
    row[bytes - 1] = static_cast<uint8_t>(row[bytes - 1] << shift);
  } else {
    for (size_t i = bytes; i > 0; --i) row[i] = static_cast<uint8_t>(row[i] >> -shift | row[i - 1] << (8 + shift));
    row[0] = static_cast<uint8_t>(row[0] >> -shift);
  }
}

void bmpShift12Row(uint8_t* row, uint32_t samples, int32_t direction) {
  if (samples == 0) return;
  const size_t last = bmpPixelBytes(12, samples);  // of the samples when they begin in the middle of a byte
  if (direction > 0) {
    for (size_t i = 0; i < last; ++i) row[i] = static_cast<uint8_t>(row[i] >> 4 | row[i + 1] << 4);
    if (samples % 2 != 0) row[last] = static_cast<uint8_t>(row[last] >> 4 | (row[last] & 0xF0));
  } else {
    for (size_t i = last; i > 0; --i) row[i] = static_cast<uint8_t>(row[i] << 4 | row[i - 1] >> 4);
    row[0] = static_cast<uint8_t>(row[0] << 4);
  }
}

}  // namespace zokap

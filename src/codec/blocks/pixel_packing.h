// Moves rows between 24-bit pixels, in which the plain converters work, and the other pixel codes.
#pragma once

#include <cstdint>

#include "codec/blocks/converter.h"

namespace zokap {

// Room for one row of a run as 24-bit pixels.
using BgrRow = uint8_t[MAX_RUN_WIDTH * BGR_BYTES];

// Gives `count` pixels of a code from 1 to 4 as 24-bit pixels: the row itself, or `spare` filled.
const uint8_t* smpUnpackPixels(PixelCode code, const uint8_t* row, int count, BgrRow& spare);

// Writes 24-bit pixels in any other colour code. The 8-bit and 4-bit codes are dithered, as row y of an MCU. The 4-bit
// code reads pixels in pairs, also when the count is odd.
void smpPackPixels(PixelCode code, const uint8_t* bgr, int count, int y, uint8_t* row);

// The two 12-bit levels that share three bytes in `PIX_GREY12`.
struct Grey12Pair {
  static constexpr int BYTES = 3;

  int first;
  int second;

  static Grey12Pair read(const uint8_t* bytes) {
    return {bytes[0] | (bytes[1] & 0x0F) << 8, bytes[1] >> 4 | bytes[2] << 4};
  }

  void write(uint8_t* bytes) const {
    bytes[0] = static_cast<uint8_t>(first);
    bytes[1] = static_cast<uint8_t>(first >> 8 | second << 4);
    bytes[2] = static_cast<uint8_t>(second >> 4);
  }
};

}  // namespace zokap

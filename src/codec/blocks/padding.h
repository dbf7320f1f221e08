// Completes the encoder's input at the edges of the image. Repeating the last column and the last row, unlike a
// constant, adds no edge that would cost bits and ring into the picture.
#pragma once

#include <cstdint>

#include "codec/blocks/block_format.h"
#include "codec/blocks/converter.h"

namespace zokap {

// Room for the pixels of one run in any layout that can be encoded.
struct PaddedRows {
  static constexpr int MAX_HEIGHT = 2 * BLOCK_SIDE;
  static constexpr int MAX_PIXELS = MAX_RUN_WIDTH * BLOCK_SIDE;

  const uint8_t* rows[MAX_HEIGHT];
  uint8_t pixels[pixelBytes(PIX_BGR32, MAX_PIXELS)];
};

// Gives `input` extended to `width` columns and the height of an MCU. Pixels are copied into `room` only when
// columns are missing. An MCU without any input, as a tile may have beyond the image, is mid-grey.
InputRows smpPadInputRows(const BlockFormat& format, const InputRows& input, int width, PaddedRows& room);

}  // namespace zokap

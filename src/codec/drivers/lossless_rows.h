// Moves the samples of lossless coding between a row of 16-bit words, in which a colour pixel is R, G, B, and the
// host's row in one of the pixel codes.
#pragma once

#include <cstdint>

#include "codec/blocks/pixel_rows.h"

namespace zokap {

// The samples of a pixel; 0 for a code that lossless data cannot have. `PIX_RGB555` stands for 16-bit grey.
constexpr int losslessComponents(PixelCode code) {
  if (code == PIX_BGR24) return 3;
  return code == PIX_8BIT || code == PIX_GREY12 || code == PIX_RGB555 ? 1 : 0;
}

// The bits of a sample that the host's row holds.
constexpr uint16_t losslessSampleMask(PixelCode code) {
  if (code == PIX_RGB555) return 0xFFFF;
  return code == PIX_GREY12 ? 0xFFF : 0xFF;
}

void smpLoadLosslessRow(uint16_t* samples, const uint8_t* row, int pixels, PixelCode code);

// Undoes the point transform on the way, by a shift to the left.
void smpStoreLosslessRow(uint8_t* row, const uint16_t* samples, int pixels, PixelCode code, int pointTransform);

}  // namespace zokap

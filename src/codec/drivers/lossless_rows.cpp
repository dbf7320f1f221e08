/*
 * Converts rows between the host's pixel layouts and the 16-bit samples of lossless coding, with
 * one branch per pixel code in each direction. Loading keeps sample values as they are, while
 * storing also shifts them left by the point transform.
 */
#include "codec/drivers/lossless_rows.h"

#include <algorithm>
#include <cstring>

#include "codec/blocks/pixel_packing.h"
#include "runtime/bytes.h"

namespace zokap {
namespace {

constexpr int MASK_12 = losslessSampleMask(PIX_GREY12);

void loadGrey12(uint16_t* samples, const uint8_t* row, int pixels) {
  for (; pixels >= 2; pixels -= 2, row += Grey12Pair::BYTES) {
    const Grey12Pair pair = Grey12Pair::read(row);
    *samples++ = pair.first;
    *samples++ = pair.second;
  }
  // An odd last pixel has no partner to form a pair, so it is read from two bytes, of which the
  // low 12 bits count.
  if (pixels == 1) *samples = load<uint16_t>(row) & MASK_12;
}

// An odd last pixel leaves the rest of its second byte alone.
void storeGrey12(uint8_t* row, const uint16_t* samples, int pixels, int shift) {
  // The shift comes before the mask, so bits pushed past the twelfth are dropped: 0x123 shifted by
  // 4 gives 0x230. Each call moves on by one sample, and the braces below evaluate their two calls
  // from left to right.
  const auto next = [&] { return *samples++ << shift & MASK_12; };
  for (; pixels >= 2; pixels -= 2, row += Grey12Pair::BYTES) Grey12Pair{next(), next()}.write(row);
  if (pixels == 1) store<uint16_t>(row, (load<uint16_t>(row) & ~MASK_12) | next());
}

// Swapping the outer samples turns R, G, B into B, G, R and back, so one function serves both
// directions. With a shift of 1, 10, 20, 30 becomes 60, 40, 20.
template <class From, class To>
void copyReversingTriples(To* to, const From* from, int pixels, int shift) {
  for (int i = 0; i < 3 * pixels; i += 3) {
    for (int c = 0; c < 3; ++c) to[i + c] = static_cast<To>(from[i + 2 - c] << shift);
  }
}

}  // namespace

void smpLoadLosslessRow(uint16_t* samples, const uint8_t* row, int pixels, PixelCode code) {
  if (code == PIX_8BIT) {
    std::copy_n(row, pixels, samples);
  } else if (code == PIX_GREY12) {
    loadGrey12(samples, row, pixels);
  } else if (code == PIX_RGB555) {
    std::memcpy(samples, row, pixelBytes(code, pixels));
  } else {
    copyReversingTriples(samples, row, pixels, 0);
  }
}

void smpStoreLosslessRow(uint8_t* row, const uint16_t* samples, int pixels, PixelCode code, int pointTransform) {
  if (code == PIX_8BIT) {
    for (int x = 0; x < pixels; ++x) row[x] = static_cast<uint8_t>(samples[x] << pointTransform);
  } else if (code == PIX_GREY12) {
    storeGrey12(row, samples, pixels, pointTransform);
  } else if (code == PIX_RGB555) {
    for (int x = 0; x < pixels; ++x) store<uint16_t>(row + 2 * x, samples[x] << pointTransform);
  } else {
    copyReversingTriples(row, samples, pixels, pointTransform);
  }
}

}  // namespace zokap

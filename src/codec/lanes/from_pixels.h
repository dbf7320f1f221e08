// The encoder converters of the MMX and SSE methods: 8-bit grey, and 24-bit pixels to YCbCr with averaged chroma. Every
// product is rounded down on its own.
#pragma once

#include "codec/blocks/converter.h"
#include "codec/lanes/lanes.h"

namespace zokap {

// 256 * (x - 128) for the bytes x in the high halves of the lanes.
template <typename W>
inline W centred(W highBytes) {
  return highBytes ^ W(INT16_MIN);
}

template <typename W>
[[gnu::flatten]] void mcuGreyToBlockLanes(const McuConversion& conversion, const InputRows& input) {
  const SampleRows plane = conversion.planes[0];
  const int columns = input.columns();
  for (int y = 0; y < BLOCK_SIDE; ++y) {
    const uint8_t* const row = input.start(y, PIX_8BIT);
    for (int x = 0; x < columns; x += W::LANES) {
      (centred(W::loadHighBytes(row + x)) >> 1).store(plane.row(y) + x);
    }
  }
}

template <typename W>
struct LaneChroma {
  W cb;
  W cr;
};

// Stores the luma of LANES pixels and returns their chroma, divided by 2 * V: the JFIF equations at 2^15. Two pixels
// across and V down thus add up to their average.
template <typename W, int V>
inline LaneChroma<W> splitPixels(const uint8_t* pixels, int16_t* lumaSamples) {
  const LaneColors<W> bytes = W::loadBgr(pixels);
  const W blue = centred(bytes.blue);
  const W red = centred(bytes.red);
  const W luma = scaledBy<9797>(red) + scaledBy<19234>(centred(bytes.green)) + scaledBy<3735>(blue);
  luma.store(lumaSamples);
  return {scaledBy<18492 / V>((blue >> 1) - luma), scaledBy<23372 / V>((red >> 1) - luma)};
}

// The same for V rows, with the chroma of each column added up.
template <typename W, int V>
inline LaneChroma<W> splitColumns(const uint8_t* const (&rows)[V], SampleRows luma, int x) {
  LaneChroma<W> sum = splitPixels<W, V>(rows[0] + x * BGR_BYTES, luma.row(0) + x);
  if constexpr (V == 2) {
    const LaneChroma<W> lower = splitPixels<W, V>(rows[1] + x * BGR_BYTES, luma.row(1) + x);
    sum = {sum.cb + lower.cb, sum.cr + lower.cr};
  }
  return sum;
}

template <typename W, int H, int V>
[[gnu::flatten]] void mcuRgbToYccLanes(const McuConversion& conversion, const InputRows& input) {
  const int columns = input.columns();
  for (int y = 0; y < BLOCK_SIDE; ++y) {
    const uint8_t* rows[V];
    for (int i = 0; i < V; ++i) rows[i] = input.start(V * y + i, PIX_BGR24);
    const SampleRows luma = conversion.planes[0].from(V * y);
    int16_t* const cb = conversion.planes[1].row(y);
    int16_t* const cr = conversion.planes[2].row(y);
    for (int x = 0; x < columns; x += H * W::LANES) {
      const LaneChroma<W> left = splitColumns<W, V>(rows, luma, x);
      if constexpr (H == 2) {
        const LaneChroma<W> right = splitColumns<W, V>(rows, luma, x + W::LANES);
        pairSums(left.cb, right.cb).store(cb + x / 2);
        pairSums(left.cr, right.cr).store(cr + x / 2);
      } else {
        (left.cb + left.cb).store(cb + x);
        (left.cr + left.cr).store(cr + x);
      }
    }
  }
}

}  // namespace zokap

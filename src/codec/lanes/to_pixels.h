// The decoder converters of the MMX and SSE methods: 8-bit grey, and YCbCr to 24-bit pixels with repeated chroma. A
// step makes 2 * LANES pixels, one register of bytes for each channel.
#pragma once

#include <cstring>

#include "codec/blocks/converter.h"
#include "codec/lanes/lanes.h"

namespace zokap {

// Lets `store` write a whole step even where the row ends sooner.
template <int STEP, int PIXEL_BYTES, typename Store>
inline void storeWithin(uint8_t* target, int columnsLeft, Store store) {
  if (columnsLeft >= STEP) [[likely]] {
    store(target);
    return;
  }
  uint8_t step[STEP * PIXEL_BYTES];
  store(step);
  std::memcpy(target, step, static_cast<size_t>(columnsLeft) * PIXEL_BYTES);
}

// Samples plus the level shift, as unsigned values.
template <typename W>
inline W levelShifted(W samples) {
  return samples ^ W(INT16_MIN);
}

template <typename W>
[[gnu::flatten]] void mcuBlockToGreyLanes(const McuConversion& conversion, const OutputRows& output) {
  constexpr int STEP = 2 * W::LANES;
  const SampleRows plane = conversion.planes[0];
  const int columns = output.columns();
  const auto levels = [](W samples) { return shiftRightUnsigned(levelShifted(samples), 8); };
  for (int y = 0; y < output.rowCount; ++y) {
    uint8_t* const row = output.start(y, PIX_8BIT);
    for (int x = 0; x < columns; x += STEP) {
      const auto [low, high] = W::loadForPacking(plane.row(y) + x);
      const W grey = packBytes(levels(low), levels(high));
      storeWithin<STEP, 1>(row + x, columns - x, [&](uint8_t* target) { grey.store(target); });
    }
  }
}

// What the chroma adds to the luma in each channel: the JFIF equations at 2^14. The blue and the red factor are a
// little low, and stay so because decoded pixels are not to change. The level shift and the rounding of the sum are
// added here too, where they are shared by the most pixels.
template <typename W>
inline LaneColors<W> chromaTerms(W cb, W cr) {
  const W offset((MID_LEVEL << CHANNEL_FRACTION_BITS) + CHANNEL_ROUNDING);
  return {offset + scaledBy<29028>(cb), offset - scaledBy<5638>(cb) - scaledBy<11700>(cr),
          offset + scaledBy<22890>(cr)};
}

// The terms for one step, in the lane order of `loadForPacking`.
template <typename W, int H>
inline LaneColors<LanePair<W>> loadChromaTerms(const int16_t* cb, const int16_t* cr) {
  if constexpr (H == 2) {
    const auto [blue, green, red] = chromaTerms(W::load(cb), W::load(cr));
    return {W::template zip<1>(blue, blue), W::template zip<1>(green, green), W::template zip<1>(red, red)};
  } else {
    const LanePair<W> cbs = W::loadForPacking(cb);
    const LanePair<W> crs = W::loadForPacking(cr);
    const LaneColors<W> low = chromaTerms(cbs.low, crs.low);
    const LaneColors<W> high = chromaTerms(cbs.high, crs.high);
    return {{low.blue, high.blue}, {low.green, high.green}, {low.red, high.red}};
  }
}

template <typename W>
inline LaneColors<W> addLuma(const LaneColors<LanePair<W>>& terms, const int16_t* samples) {
  const LanePair<W> luma = W::loadForPacking(samples);
  const auto channel = [low = luma.low >> 2, high = luma.high >> 2](LanePair<W> term) {
    return packBytes((low + term.low) >> CHANNEL_FRACTION_BITS, (high + term.high) >> CHANNEL_FRACTION_BITS);
  };
  return {channel(terms.blue), channel(terms.green), channel(terms.red)};
}

template <typename W, int H, int V>
[[gnu::flatten]] void mcuYccToRgbLanes(const McuConversion& conversion, const OutputRows& output) {
  constexpr int STEP = 2 * W::LANES;
  const SampleRows luma = conversion.planes[0];
  const SampleRows cb = conversion.planes[1];
  const SampleRows cr = conversion.planes[2];
  const int columns = output.columns();
  for (int top = 0; top < output.rowCount; top += V) {
    uint8_t* rows[V];
    for (int i = 0; i < V; ++i) {
      rows[i] = top + i < output.rowCount ? output.start(top + i, PIX_BGR24) : nullptr;
    }
    for (int x = 0; x < columns; x += STEP) {
      const auto terms = loadChromaTerms<W, H>(cb.row(top / V) + x / H, cr.row(top / V) + x / H);
#pragma GCC unroll 2
      for (int i = 0; i < V; ++i) {
        if (!rows[i]) break;
        const LaneColors<W> channels = addLuma(terms, luma.row(top + i) + x);
        storeWithin<STEP, BGR_BYTES>(rows[i] + x * BGR_BYTES, columns - x,
                                     [&](uint8_t* target) { W::storeBgr(channels, target); });
      }
    }
  }
}

template <typename W>
[[gnu::flatten]] void interleaveLanes(const uint8_t* first, const uint8_t* second, const uint8_t* third, int count,
                                      uint8_t* pixels) {
  constexpr int STEP = 2 * W::LANES;
  for (int x = 0; x < count; x += STEP) {
    const LaneColors<W> channels{W::load(first + x), W::load(second + x), W::load(third + x)};
    storeWithin<STEP, BGR_BYTES>(pixels + x * BGR_BYTES, count - x,
                                 [&](uint8_t* target) { W::storeBgr(channels, target); });
  }
}

}  // namespace zokap

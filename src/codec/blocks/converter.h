// The interface of the block converters, which stand between the host's pixels and the samples of the transforms. One
// is chosen for an image, and each call converts one run of MCUs.
#pragma once

#include <array>
#include <cstdint>

#include "codec/blocks/coefficients.h"
#include "codec/blocks/pixel_rows.h"
#include "codec/dct/transform.h"

namespace zokap {

struct ColorConverter;

// No run is wider than this, and the widest vector kernel takes this many pixels at a step.
inline constexpr int MAX_RUN_WIDTH = 512;
inline constexpr int CONVERTER_STEP = 32;

inline constexpr int MID_LEVEL = 128;
inline constexpr int MAX_LEVEL = 255;
inline constexpr int BGR_BYTES = 3;
inline constexpr int YUYV_PAIR_BYTES = 4;

// The decoders sum a channel at 64 times its level, and round it.
inline constexpr int CHANNEL_FRACTION_BITS = 6;
inline constexpr int CHANNEL_ROUNDING = 1 << (CHANNEL_FRACTION_BITS - 1);

// One component's samples for a run, as an image of their own.
struct SamplePlane : SampleRows {
  int repeatX;  // The pixels that a sample covers across
  int repeatY;  // and down.
};

struct McuConversion {
  std::array<SamplePlane, MAX_COMPONENTS> planes;
  PixelCode pixelCode;
  ColorConverter* converter;  // For CIELab and four-component data.
};

// Fills the planes. The rows are as many as the MCU is high, and hold whole converter steps.
using McuEncodeFn = void(const McuConversion& conversion, const InputRows& input);

// Writes exactly the given rows and columns from the planes.
using McuDecodeFn = void(const McuConversion& conversion, const OutputRows& output);

// Picks the member of a family of converters that serves the sampling; null when none does.
template <typename Converter>
constexpr Converter* converterFor(const Sampling& sampling, Converter* h1v1, Converter* h2v1, Converter* h2v2) {
  if (sampling == lumaChromaSampling(1, 1)) return h1v1;
  if (sampling == lumaChromaSampling(2, 1)) return h2v1;
  return sampling == lumaChromaSampling(2, 2) ? h2v2 : nullptr;
}

}  // namespace zokap

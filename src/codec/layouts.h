// The sampling layouts that the codec codes and decodes, and the formats of the host's rows.
#pragma once

#include <cstdint>

#include "codec/blocks/pixel_rows.h"
#include "codec/blocks/sampling.h"

namespace zokap {

enum Layout : int32_t {
  LAYOUT_GREY = 0,
  LAYOUT_H2V1 = 1,
  LAYOUT_H1V1 = 2,
  LAYOUT_H2V2 = 3,
  LAYOUT_H4V1 = 4,  // Reserved, like the next: such files decode as LAYOUT_CUSTOM3.
  LAYOUT_H1V2 = 5,
  LAYOUT_CUSTOM3 = 6,
  LAYOUT_CUSTOM4 = 7,
  LAYOUT_GREY12 = 8,
  LAYOUT_LOSSLESS_GREY8 = 9,
  LAYOUT_LOSSLESS_GREY12 = 10,
  LAYOUT_LOSSLESS_GREY16 = 11,
  LAYOUT_LOSSLESS_RGB = 12,
  LAYOUT_LAB = 13,
};

// The rows that a save is given.
enum class PixelFormat : uint8_t { Grey8, Grey12, Grey16, Rgb555, Bgr24, Bgr32, Yuyv };

constexpr PixelCode pixelCodeOf(PixelFormat format) {
  switch (format) {
    case PixelFormat::Grey8:
      return PIX_8BIT;
    case PixelFormat::Grey12:
      return PIX_GREY12;
    case PixelFormat::Bgr24:
      return PIX_BGR24;
    case PixelFormat::Bgr32:
      return PIX_BGR32;
    default:
      return PIX_RGB555;
  }
}

// The usual format of a depth, which must be one of these.
constexpr PixelFormat pixelFormatOf(int32_t bitsPerPixel) {
  switch (bitsPerPixel) {
    case 8:
      return PixelFormat::Grey8;
    case 12:
      return PixelFormat::Grey12;
    case 16:
      return PixelFormat::Grey16;
    case 32:
      return PixelFormat::Bgr32;
    default:
      return PixelFormat::Bgr24;
  }
}

// Eight pixels take as many bytes as one takes bits.
constexpr int32_t cdcBitsPerPixel(PixelCode code) { return static_cast<int32_t>(pixelBytes(code, 8)); }

// The factors of a layout. Those that take theirs from a file start out as LAYOUT_H2V1.
constexpr Sampling samplingOf(Layout layout) {
  switch (layout) {
    case LAYOUT_GREY:
    case LAYOUT_GREY12:
    case LAYOUT_LOSSLESS_GREY8:
    case LAYOUT_LOSSLESS_GREY12:
    case LAYOUT_LOSSLESS_GREY16:
      return {1, {{{1, 1}}}};
    case LAYOUT_H1V1:
    case LAYOUT_LOSSLESS_RGB:
      return lumaChromaSampling(1, 1);
    case LAYOUT_H2V2:
      return lumaChromaSampling(2, 2);
    default:
      return lumaChromaSampling(2, 1);
  }
}

}  // namespace zokap

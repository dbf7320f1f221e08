// The sampling layouts that the codec codes and decodes, and the formats of the host's rows.
#pragma once

#include <array>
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

// The factors of a layout. They are 0 in those that take theirs from a file.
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
    case LAYOUT_H2V1:
      return lumaChromaSampling(2, 1);
    case LAYOUT_H2V2:
      return lumaChromaSampling(2, 2);
    default:
      return {.componentCount = layout == LAYOUT_CUSTOM4 ? 4 : 3};
  }
}

constexpr Layout losslessLayout(int32_t bitsPerPixel) {
  switch (bitsPerPixel) {
    case 8:
      return LAYOUT_LOSSLESS_GREY8;
    case 12:
      return LAYOUT_LOSSLESS_GREY12;
    case 16:
      return LAYOUT_LOSSLESS_GREY16;
    default:
      return LAYOUT_LOSSLESS_RGB;
  }
}

// The bits of a host pixel, channel by channel.
struct ChannelBits {
  std::array<uint8_t, MAX_COMPONENTS> sample{};
  std::array<uint8_t, MAX_COMPONENTS> unused{};  // Behind the sample.

  bool operator==(const ChannelBits&) const = default;
};

// The rows that a save is given, in the order of PIXEL_FORMATS.
enum PixelFormat : uint32_t {
  PIXFMT_GREY8,
  PIXFMT_WORD,  // 5-5-5 colour.
  PIXFMT_BGR24,
  PIXFMT_BGR32,
  PIXFMT_IRGB4,
  PIXFMT_FOUR_CHANNELS,
  PIXFMT_GREY12,
  PIXFMT_LOSSLESS_GREY16,
  PIXFMT_LOSSLESS_BGR24,
  PIXFMT_YUYV,
  PIXEL_FORMAT_COUNT,
};

struct PixelFormatEntry {
  ChannelBits channelBits;
  PixelCode pixelCode;
  int precision = 8;  // Of the samples that are coded.
};

inline constexpr std::array<PixelFormatEntry, PIXEL_FORMAT_COUNT> PIXEL_FORMATS{{
    {{{8}}, PIX_8BIT},
    {{{16}}, PIX_RGB555},
    {{{8, 8, 8}}, PIX_BGR24},
    {{{8, 8, 8}, {0, 0, 8}}, PIX_BGR32},
    {{{1, 1, 1}, {1}}, PIX_IRGB4},
    {{{8, 8, 8}}, PIX_BGR32},
    {{{12}}, PIX_GREY12, 12},
    {{{16}}, PIX_RGB555, 16},
    {{{8, 8, 8}}, PIX_BGR24},
    {{{16}}, PIX_RGB555},
}};

// The channels of a bitmap of 8 to 32 bits.
constexpr ChannelBits channelBitsOf(int32_t bitsPerPixel) {
  if (bitsPerPixel < 24) return {{static_cast<uint8_t>(bitsPerPixel)}};
  return PIXEL_FORMATS[bitsPerPixel == 24 ? PIXFMT_BGR24 : PIXFMT_BGR32].channelBits;
}

// Eight pixels take as many bytes as one takes bits.
constexpr int32_t cdcBitsPerPixel(PixelCode code) { return static_cast<int32_t>(pixelBytes(code, 8)); }

}  // namespace zokap

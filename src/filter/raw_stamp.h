// Raw stamps: thumbnails kept as plain pixels in a JFIF or JFXX segment or behind a proprietary header. A side is one
// byte; the rows run top-down with nothing between them, as colour triples or as indexes behind 256 such triples.
#pragma once

#include <cstdint>

#include "runtime/bytes.h"
#include "runtime/owners.h"
#include "runtime/status.h"

namespace zokap {

struct RawStamp {
  static constexpr uint32_t INDEXED_BITS = 8;
  static constexpr uint32_t COLOR_BITS = 24;
  static constexpr size_t PALETTE_SIZE = 256 * 3;
  static constexpr size_t BLOCK_HEAD_SIZE = 3;  // width, height and bits

  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bits = COLOR_BITS;
  uint32_t colorOrder = ORDER_RGB;

  bool hasKnownDepth() const { return bits == INDEXED_BITS || bits == COLOR_BITS; }
  uint32_t pixelBytes() const { return bits / 8; }
  uint32_t rowBytes() const { return width * pixelBytes(); }
  size_t paletteBytes() const { return bits == INDEXED_BITS ? PALETTE_SIZE : 0; }
  size_t dataBytes() const { return paletteBytes() + rowBytes() * height; }
};

// Makes `bitmap`, which holds nothing yet, from the palette and the pixels in `data`. ERR_NO_STAMP when there are no
// pixels, too few, or pixels of another depth.
Status doStampFromPixels(BitmapRecord& bitmap, const RawStamp& stamp, Bytes data);

// Describes the raw stamp that shows a host's bitmap. ERR_BAD_ARGUMENT unless that is allocated and has 8 or 24 bits,
// ERR_STAMP_TOO_LARGE when a side does not fit its byte.
Status describeRawStamp(const BitmapRecord& bitmap, RawStamp& stamp);

// The block for the header writers: head, palette and pixels, as the bitmap is displayed and in RGB order.
Status buildRawStampBlock(BitmapRecord& bitmap, HeapArray<uint8_t>& block);

}  // namespace zokap

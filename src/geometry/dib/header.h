// The start of a packed device-independent bitmap (DIB): header, bit-field masks and colour table.
// A DIB may come from anywhere, so nothing in it is believed before it has been checked against the size of its block.
#pragma once

#include <cstdint>

#include "runtime/bytes.h"
#include "runtime/checked.h"
#include "runtime/status.h"

namespace zokap {

inline constexpr uint32_t DIB_CORE_HEADER_BYTES = 12;
inline constexpr uint32_t DIB_INFO_HEADER_BYTES = 40;

constexpr uint32_t fourCc(const char (&code)[5]) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= uint32_t{static_cast<uint8_t>(code[i])} << 8 * i;
  return value;
}

// The compressions that are no four-character codes.
inline constexpr uint32_t BI_RGB = 0;
inline constexpr uint32_t BI_RLE8 = 1;
inline constexpr uint32_t BI_RLE4 = 2;
inline constexpr uint32_t BI_BITFIELDS = 3;

inline constexpr int64_t TENTHS_OF_MM_PER_INCH = 254;
inline constexpr int64_t TENTHS_OF_MM_PER_METER = 10000;

struct DibMasks {
  uint32_t red, green, blue;

  bool operator==(const DibMasks&) const = default;
};

struct DibHeader {
  uint32_t size;
  int32_t width, height;  // both positive
  bool topDown;
  uint16_t planes;
  uint16_t bits;
  uint32_t compression;
  uint32_t imageSize;
  int32_t xPixelsPerMeter, yPixelsPerMeter;  // 0: unknown
  DibMasks masks;                            // for BI_BITFIELDS
  Bytes colorTable;                          // the entries that the depth can use
  bool isTableCut;                           // the block ends within the colour table, so there is no payload
  size_t payloadOffset;                      // at most the size of the block
};

// ERR_BAD_ARGUMENT for a DIB without pixels, or one that ends within its header. One that ends within its colour
// table is only marked: what it holds is refused first when it is nothing that can be decoded.
Status dibReadHeader(Bytes dib, DibHeader* header);

// The bytes of the rows when they are not compressed.
CheckedSize dibPlainBytes(const DibHeader& header);

// These fill in an initialised record. An unknown resolution is the screen's.
Status dibSetPalette(BitmapRecord* bitmap, const DibHeader& header);
void dibSetAttributes(BitmapRecord* bitmap, const DibHeader& header);

}  // namespace zokap

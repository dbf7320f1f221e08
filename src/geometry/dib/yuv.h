// The packed and planar YUV payloads of video frames, named by four-character codes, as 24-bit BGR rows.
#pragma once

#include <cstdint>
#include <string_view>

#include "geometry/dib/header.h"

namespace zokap {

struct YuvFormat {
  enum Arrangement : uint8_t { PACKED, PLANAR };
  enum Range : uint8_t { STUDIO, FULL };

  uint32_t code;
  uint32_t bits;  // for each pixel, on average
  Arrangement arrangement;
  std::string_view order;  // of the planes, or of the bytes of one group of pixels
  uint32_t step;           // the pixels of a group, or the side of the square that shares a chroma sample
  Range range;
};

// Null for any other compression.
const YuvFormat* dibFindYuvFormat(uint32_t compression);

// Whether the header's depth and width suit the format.
bool dibYuvAccepts(const YuvFormat& format, const DibHeader& header);

CheckedSize dibYuvBytes(const YuvFormat& format, const DibHeader& header);

// Fills a 24-bit bitmap in memory from a payload of at least that many bytes.
void dibDecodeYuv(BitmapRecord* bitmap, const YuvFormat& format, const uint8_t* payload);

}  // namespace zokap

// What the directory of an uncompressed Exif thumbnail says, and whether that is a kind that can be loaded: three 8-bit
// samples, RGB or chunky YCbCr 4:2:2, top row first.
#pragma once

#include <cstdint>

#include "metadata/exif/thumbnail_ycc.h"
#include "metadata/tiff/tiff_file.h"
#include "runtime/owners.h"

namespace zokap {

// Tiles count as strips that are narrower, or wider, than the image.
struct ThumbIfdInfo {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t tileWidth = 0;
  uint32_t rowsPerStrip = 0;
  bool ycc = false;
  bool planar = false;
  YccEncoding encoding;
  int32_t xResolution = 0;  // per inch
  int32_t yResolution = 0;
  HeapArray<uint32_t> stripOffsets;     // at least one
  HeapArray<uint32_t> stripByteCounts;  // may be absent
};

// Parses the current directory; on success none of the sizes is 0. Besides the codes of reading: ERR_UNSUPPORTED_STAMP
// for another kind of image, and ERR_UNSUPPORTED_SAMPLING or ERR_INVALID_VALUE for another YCbCrSubSampling.
Status tifParseIfd(const TiffFile& file, ThumbIfdInfo& info);

}  // namespace zokap

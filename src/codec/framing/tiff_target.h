// Where in a TIFF file the page being saved goes, and the places in it that wait for the sizes of the coded data.
#pragma once

#include <zokap/filter.h>

#include <cstdint>

#include "metadata/tiff/tiff_file.h"

namespace zokap {

struct TiffTarget {
  // Set by the worker.
  uint32_t tiffStart = 0;  // Where the directory begins; 0 for a new file, whose header comes first.
  uint32_t tiffNextIfd = 0;
  uint16_t pageNumber = 0;  // From 0.
  uint8_t tiffByteOrder = TIFF_LITTLE_ENDIAN;
  const TagNode* tagList = nullptr;

  // Left by tifStartContainer for tifWriteStripTables.
  uint32_t tiffDataStart = 0;
  uint32_t tiffOffsetsPos = 0;  // The arrays, or with one strip the value fields of their entries.
  uint32_t tiffCountsPos = 0;
  uint32_t streamLengthPos = 0;  // The value field of JPEGInterchangeFormatLength; 0 when the page has none.

  bool bigEndian() const { return tiffByteOrder == TIFF_BIG_ENDIAN; }
};

}  // namespace zokap

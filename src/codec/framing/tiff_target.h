// Where in a TIFF file the page being saved goes, and the places in it that wait for the sizes of the coded data.
#pragma once

#include <zokap/filter.h>

#include <cstdint>

namespace zokap {

struct TiffTarget {
  // Set by the worker.
  uint32_t tiffStart = 0;  // Where the directory begins; 0 for a new file, whose header comes first.
  uint32_t tiffNextIfd = 0;
  uint16_t pageIndex = 0;  // The PageNumber, from 0.
  bool bigEndian = false;
  const TagNode* tagList = nullptr;

  // Left by tifStartContainer for tifWriteStripTables.
  uint32_t tiffDataStart = 0;
  uint32_t tiffOffsetsPos = 0;  // The arrays, or with one strip the value fields of their entries.
  uint32_t tiffCountsPos = 0;
  uint32_t streamLengthPos = 0;  // The value field of JPEGInterchangeFormatLength; 0 when the page has none.
};

}  // namespace zokap

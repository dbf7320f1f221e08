// Huffman decoding of one scan of a progressive image (T.81 G.2), or of a sequential one in several scans.
#pragma once

#include "codec/drivers/outside_blocks.h"
#include "codec/entropy/scan_decoding.h"
#include "codec/entropy/units.h"

namespace zokap {

// Adds the scan's band or bit to blocks in natural order, and keeps the masks of their AC coefficients up to date.
int hufDecodeProgressive(ScanDecoding& scan, const UnitLine& line, UnitRange units);

// The blocks of a line of one component that lie right of the picture, in a scan of AC coefficients.
struct OutsideLine {
  OutsideBlocks::Cursor cursor;  // Its units are the columns.
  CoefficientBlock scratch{};    // Takes their values, which nothing shows.
  uint64_t visited = 0;          // Blocks that the data codes, or that have correction bits.
  bool outOfMemory = false;      // A mask could not be kept.
};

// Decodes those of the units that the data reaches, as hufDecodeProgressive does.
int hufDecodeOutside(ScanDecoding& scan, OutsideLine& line, UnitRange units);

}  // namespace zokap

// Huffman decoding of one scan of a progressive image (T.81 G.2), or of a sequential one in several scans.
#pragma once

#include "codec/entropy/scan_decoding.h"
#include "codec/entropy/units.h"

namespace zokap {

// Adds the scan's band or bit to blocks in natural order, and keeps the masks of their AC coefficients up to date.
int hufDecodeProgressive(ScanDecoding& scan, const UnitLine& line, UnitRange units);

}  // namespace zokap

// Conversion through a precomputed table: three bytes for each point of a regular grid, the last axis varying fastest.
// A colour between grid points gets the mean of the two corners of its cell that lie all below and all above it.
#pragma once

#include "color/color_options.h"
#include "color/rows.h"

namespace zokap {

// The table of one pair of spaces. CIELab is coded as in cie_float.h.
struct GridTableKind {
  uint16_t resourceId;
  size_t tableBytes;
  size_t largestImage;  // a table file holds its table as an image, which need not come out even
  Status (*convert)(const uint8_t* table, const RowBatch& rows, RgbOrder order);
};

// There are three: CMYK to RGB, CIELab to RGB and RGB to CIELab. Null for any other pair.
const GridTableKind* clrFindGridTableKind(ColorSpace srcSpace, ColorSpace dstSpace);

// ERR_PROFILE_OPEN when the host has no such resource, or a short one.
Status clrFindResourceTable(const GridTableKind& kind, Bytes& table);

// The file is a little-endian TIFF with the table as its one strip. ERR_PROFILE_OPEN when it cannot be opened,
// ERR_READ when it does not hold a table of this kind.
Status clrReadTableFile(const GridTableKind& kind, const char* path, HeapArray<uint8_t>& table);

}  // namespace zokap

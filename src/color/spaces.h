// The seventeen colour spaces in one table: how many bytes their rows take, which sizes they allow, and their plain
// formulas to and from RGB.
#pragma once

#include "color/color_options.h"
#include "color/rows.h"
#include "runtime/checked.h"

namespace zokap {

using ColorFormula = Status (*)(const RowBatch& rows, RgbOrder order);

struct SpaceTraits {
  ColorSpace space;
  int storedBits;  // per pixel
  ColorFormula fromRgb;
  ColorFormula toRgb;
  int unitWidth = 1;  // the pixels that share their chroma, or are packed together
  int unitHeight = 1;

  constexpr bool isPlanar() const { return unitHeight > 1; }
};

// Null for a number that is no space.
const SpaceTraits* clrFindSpace(ColorSpace space);

constexpr bool clrIsRgbSide(ColorSpace space) { return space == CS_RGB || space == CS_BGR; }

// Where the rows of one side lie in their buffer. A planar image counts as one row.
struct RowLayout {
  size_t rowBytes = 0;
  size_t stride = 0;
  size_t totalBytes = 0;  // without a gap after the last row
};

// ERR_BAD_ARGUMENT when no buffer could be that large.
Status clrLayOutRows(const SpaceTraits& traits, const RowBatch& rows, int alignment, RowLayout& layout);

// ERR_UNSUPPORTED_CONVERSION for a planar or unknown space. CS_XYZ answers 24, although its pixels are 24 bytes.
int clrBitsPerPixel(ColorSpace space);

// Whether a buffer of the space can hold an image of this size.
Status clrCheckSize(ColorSpace space, int width, int height, const void* buffer);

}  // namespace zokap

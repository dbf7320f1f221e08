// Reads the values of a TIFF page that lie outside its directory into the context: resolution, strip table and JPEG
// tables. They are read in the order of their offsets, so that the buffered input moves forward.
#pragma once

#include "codec/context.h"
#include "codec/framing/tiff_page.h"

namespace zokap {

// What the values say that has no place in the context until the kind of data is known.
struct TiffValues {
  uint32_t bitsPerSample = 0;
  bool hasTables = false;  // The page brings usable tables of its own, so its strips may be bare coded data.
  bool noChroma = false;   // ReferenceBlackWhite gives the colour differences no midpoint.
};

// The separate tables of the older scheme go into the record with their component's number.
Status tifReadValues(CodecContext& ctx, TiffSource& source, const TiffPage& page, TiffValues& values);

}  // namespace zokap

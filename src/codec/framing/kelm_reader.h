// Reads the headers of the proprietary format (docs/formats.md). Each reader leaves the context ready for decoding and
// the input at the first byte of coded data, unscrambled.
#pragma once

#include "codec/context.h"

namespace zokap {

// The header of a file of its own.
Status hdrRead(CodecContext& ctx);

// The header of a TIFF page's strip. The directory has given the size and the strip table.
Status hdrReadInTiff(CodecContext& ctx);

// Data that the caller's `fields.rawHeader` describes.
Status hdrReadRaw(CodecContext& ctx);

}  // namespace zokap

// Writes the headers of the proprietary format (docs/formats.md). Each writer opens the scramble window behind its
// header and the stamp.
#pragma once

#include "codec/context.h"

namespace zokap {

// The header of a file of its own.
Status hdrWrite(CodecContext& ctx);

// The header of a TIFF page's strip.
Status hdrWriteInTiff(CodecContext& ctx);

// The header of a video field, whose size cdcFinishStream fills in.
Status hdrWriteField(CodecContext& ctx);

// Ends the data and closes the scramble window. The output stays at the data's end.
Status cdcFinishStream(CodecContext& ctx);

}  // namespace zokap

// Tells the block coders what an image is: its sampling, the meaning of its components and the host's pixels.
#pragma once

#include "codec/context.h"

namespace zokap {

// Settles the pixel format, the layout, the precision and `format.blocks` from what the save asked for.
Status cdcSelectEncoderLayout(CodecContext& ctx);

// Settles `format.blocks` and the layout from the headers that were read and from `hostPixelCode`.
Status cdcSelectDecoderLayout(CodecContext& ctx);

}  // namespace zokap

// Reads the headers of a TIFF page that holds JPEG data (Compression 7, the older 6, or a private variant) or
// proprietary data.
#pragma once

#include "codec/context.h"

namespace zokap {

// Reads the page that `ctx.page` names, or the last one, and leaves there the page that it was. The input is left at
// the page's coded data.
Status tifReadContainer(CodecContext& ctx);

}  // namespace zokap

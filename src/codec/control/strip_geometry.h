// Settles how an image is cut up for coding: the sizes of its coding units, its tiles and the strips of host rows.
#pragma once

#include "codec/context.h"

namespace zokap {

// Checks the image's and the frame's size, once the layout is chosen, and fills in the coding unit and `strips`. What
// it has settled it would settle again. ERR_STRIP_BUFFER_SMALL when the strip asked for cannot hold one unit.
Status cdcSetStripGeometry(CodecContext& ctx);

}  // namespace zokap

// What the application segments tell the codec: resolution, thumbnails, video fields and the meaning of the
// components. Segments that are unknown or too short are passed over.
#pragma once

#include "codec/context.h"

namespace zokap {

// Answers the part of the body that the marker callback is to see.
Bytes mkrReadApp(CodecContext& ctx, int code, Bytes body);

}  // namespace zokap

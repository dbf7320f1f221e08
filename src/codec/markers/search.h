// Regaining a marker in a stream that does not stand at one. Every search leaves the input at the marker's first byte,
// or fails with ERR_INVALID_FILE once it has covered the context's `searchLimit`.
#pragma once

#include "codec/context.h"

namespace zokap {

enum class SearchDirection : uint8_t { Forward, Backward };

// Finds the nearest start of an image.
Status mkrFindSoi(CodecContext& ctx, SearchDirection direction);

// Finds the next marker of any kind.
Status mkrResync(CodecContext& ctx);

}  // namespace zokap

// Regaining a marker in a stream that does not stand at one. Every search leaves the input at the
// marker's first byte, or fails with ERR_INVALID_FILE once it has covered SEARCH_LIMIT bytes.
#pragma once

#include "codec/stream/input.h"

namespace zokap {

inline constexpr int32_t SEARCH_LIMIT = 4000;

enum class SearchDirection : uint8_t { Forward, Backward };

Status mkrFindSoi(InputStream& in, SearchDirection direction);

// Finds the next marker of any kind.
Status mkrResync(InputStream& in);

}  // namespace zokap

// Positions in the codec's streams: signed 32-bit byte offsets, as the host's I/O callbacks count.
#pragma once

#include <cstdint>

namespace zokap {

// Asks a read or write callback to go on where it stopped.
inline constexpr int32_t CURRENT_POSITION = -1;
inline constexpr int32_t MAX_POSITION = INT32_MAX;

}  // namespace zokap

// The scrambler of the proprietary format: every byte inside a window of the stream is combined
// with one fixed byte by exclusive or, so that the same step also undoes it.
#pragma once

#include <cstdint>

#include "runtime/bytes.h"

namespace zokap {

// Stored files depend on this value: it must never change.
inline constexpr uint8_t SCRAMBLE_KEY = 0xA7;

// The stream positions from `start` up to but not including `end`. Empty by default.
struct ScrambleWindow {
  static constexpr int64_t STREAM_END = INT64_MAX;

  int64_t start = STREAM_END;
  int64_t end = STREAM_END;

  bool touches(int64_t position, size_t length) const {
    return start < position + static_cast<int64_t>(length) && position < end;
  }
};

// Scrambles or unscrambles those of the bytes that lie inside the window. `position` is the stream
// position of the first byte.
void scrXorRange(MutableBytes bytes, int64_t position, ScrambleWindow window);

}  // namespace zokap

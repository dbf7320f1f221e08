// The codec's buffered output. A write callback grants a buffer, takes it back filled and grants
// the next. Bytes inside the scramble window are scrambled on their way out.
#pragma once

#include <cstdint>

#include "codec/callback.h"
#include "codec/stream/position.h"
#include "codec/stream/scrambler.h"

namespace zokap {

// Moves to the position unless it is CURRENT_POSITION, takes the first `count` bytes of the buffer
// that it granted before, and grants the next one.
using WriteCallback = Callback<int32_t /*position*/, uint32_t /*count*/, MutableBytes& /*buffer*/>;

struct OutputStream {
  WriteCallback writeCallback;
  int32_t bufPosition = 0;  // Stream position of the buffer's first byte.
  MutableBytes buffer;      // Empty until the first write.
  size_t used = 0;
  ScrambleWindow window;
};

inline int32_t bufTell(const OutputStream& out) { return out.bufPosition + static_cast<int32_t>(out.used); }

// Appends bytes, and hands over each buffer as soon as it is full. ERR_BUFFER_SHORT when the callback grants no room.
Status bufWrite(OutputStream& out, Bytes bytes);

// Moves to the position, then writes. The next bufWrite goes on behind these bytes.
Status bufWriteAt(OutputStream& out, int32_t position, Bytes bytes);

Status bufOutputSeek(OutputStream& out, int32_t position);

// Hands everything written so far to the callback.
Status bufFlush(OutputStream& out);

// Scrambles the window from now on. What was written before goes out under the old one.
void scrSetWindow(OutputStream& out, ScrambleWindow window);

}  // namespace zokap

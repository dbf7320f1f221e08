// The codec's buffered input. A read callback lends one chunk at a time, and readers work in that
// chunk without a copy. The lent bytes are never written to: scrambled ones are restored aside.
#pragma once

#include <cstdint>

#include "codec/callback.h"
#include "codec/stream/position.h"
#include "codec/stream/scrambler.h"
#include "runtime/owners.h"

namespace zokap {

// No read asks for more.
inline constexpr uint32_t MAX_CHUNK_SIZE = 65534;

// Moves to the position unless it is CURRENT_POSITION, then lends at most the wanted number of
// bytes until the next call. No bytes mean the end of the data.
using ReadCallback = Callback<int32_t /*position*/, uint32_t /*wanted*/, Bytes& /*chunk*/>;

struct InputStream {
  ReadCallback readCallback;
  int32_t bufPosition = 0;       // Stream position of the chunk's first byte.
  Bytes lent;                    // The chunk as the callback lent it.
  Bytes chunk;                   // The same bytes, unscrambled.
  size_t used = 0;               // How many of them have been read.
  int32_t limit = MAX_POSITION;  // The data counts as ended here.
  ScrambleWindow window;
  HeapArray<uint8_t> unscrambled;
};

inline int32_t bufTell(const InputStream& in) { return in.bufPosition + static_cast<int32_t>(in.used); }

// Shows the next bytes without reading them. They are empty only at the end of the data.
Status bufInput(InputStream& in, Bytes& bytes);

// Counts the first bytes that bufInput showed as read.
inline void bufConsume(InputStream& in, size_t count) { in.used += count; }

// Copies bytes out of the stream; ERR_BUFFER_SHORT when it ends first.
Status bufRead(InputStream& in, MutableBytes destination);
inline Status bufRead(InputStream& in, uint8_t& byte) { return bufRead(in, {&byte, 1}); }
Status bufReadAt(InputStream& in, int64_t position, MutableBytes destination);

// Moves inside the stream; ERR_BUFFER_SHORT for a position outside it.
Status bufSeek(InputStream& in, int64_t position);
Status bufSkip(InputStream& in, int64_t count);

// Lets the data end `count` bytes from here, as a TIFF strip does, or where the source ends.
void bufSetLimit(InputStream& in, uint32_t count);
inline void bufClearLimit(InputStream& in) { in.limit = MAX_POSITION; }

// Unscrambles the window from now on, the rest of the current chunk included.
Status scrSetWindow(InputStream& in, ScrambleWindow window);

}  // namespace zokap

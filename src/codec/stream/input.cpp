/*
 * Serves reads and seeks from the chunk that the callback lent last, and fetches another only when
 * that one is used up or the target lies outside it. The read position is always bufPosition +
 * used, and the source itself stands at the chunk's end. bufRead goes through bufInput, which
 * applies the limit; bufSeek does not look at the limit.
 */
#include "codec/stream/input.h"

#include <algorithm>

namespace zokap {
namespace {

// Up to here behind a chunk, reading on is cheaper than moving the source.
constexpr int32_t NEAR_DISTANCE = 512;

int32_t chunkEnd(const InputStream& in) { return in.bufPosition + static_cast<int32_t>(in.chunk.size()); }

// Starts from the lent bytes each time, so a second call with another window does not unscramble
// twice.
Status scrXorInputBuffer(InputStream& in) {
  in.chunk = in.lent;
  if (!in.window.touches(in.bufPosition, in.lent.size())) return STATUS_CONTINUE;
  if (!in.unscrambled) in.unscrambled = HeapArray<uint8_t>::uninitialised(MAX_CHUNK_SIZE);
  if (!in.unscrambled) return ERR_NO_MEMORY;
  const MutableBytes copy = in.unscrambled.span().first(in.lent.size());
  std::ranges::copy(in.lent, copy.begin());
  scrXorRange(copy, in.bufPosition, in.window);
  in.chunk = copy;
  return STATUS_CONTINUE;
}

Status fetchChunk(InputStream& in, int32_t position) {
  // Must be worked out before the chunk is dropped.
  const bool sequential = position == chunkEnd(in);
  // If the callback fails, an empty chunk is left at the old chunk's end.
  in.bufPosition = chunkEnd(in);
  in.chunk = in.lent = {};
  in.used = 0;

  Bytes lent;
  // Keeps the chunk's end within MAX_POSITION: 100 bytes before it, only 100 are wanted.
  const uint32_t wanted = std::min<uint32_t>(MAX_CHUNK_SIZE, MAX_POSITION - position);
  TRY(in.readCallback(sequential ? CURRENT_POSITION : position, wanted, lent));
  in.bufPosition = position;
  in.lent = lent;
  return scrXorInputBuffer(in);
}

}  // namespace

Status bufInput(InputStream& in, Bytes& bytes) {
  bytes = {};
  const int32_t position = bufTell(in);
  if (position >= in.limit) return STATUS_CONTINUE;
  if (in.used == in.chunk.size()) TRY(fetchChunk(in, position));
  // With the limit 10 bytes ahead and 50 left in the chunk, 10 are shown.
  bytes = in.chunk.subspan(in.used, std::min<size_t>(in.chunk.size() - in.used, in.limit - position));
  return STATUS_CONTINUE;
}

Status bufRead(InputStream& in, MutableBytes destination) {
  while (!destination.empty()) {
    Bytes bytes;
    TRY(bufInput(in, bytes));
    // Bytes copied before the end was met stay read.
    if (bytes.empty()) return ERR_BUFFER_SHORT;
    const size_t count = std::min(bytes.size(), destination.size());
    std::copy_n(bytes.begin(), count, destination.begin());
    bufConsume(in, count);
    destination = destination.subspan(count);
  }
  return STATUS_CONTINUE;
}

Status bufReadAt(InputStream& in, int64_t position, MutableBytes destination) {
  TRY(bufSeek(in, position));
  return bufRead(in, destination);
}

Status bufSeek(InputStream& in, int64_t position) {
  if (position < 0 || position > MAX_POSITION) return ERR_BUFFER_SHORT;
  // From a chunk end of 1000, a seek to 1200 reads on. If the new chunk ends before 1200, the
  // source is moved after all.
  if (position > chunkEnd(in) && position - chunkEnd(in) < NEAR_DISTANCE) TRY(fetchChunk(in, chunkEnd(in)));
  if (position >= in.bufPosition && position <= chunkEnd(in)) {
    in.used = static_cast<size_t>(position - in.bufPosition);
    return STATUS_CONTINUE;
  }
  TRY(fetchChunk(in, static_cast<int32_t>(position)));
  return in.chunk.empty() ? ERR_BUFFER_SHORT : STATUS_CONTINUE;
}

Status bufSkip(InputStream& in, int64_t count) { return bufSeek(in, bufTell(in) + count); }

void bufSetLimit(InputStream& in, uint32_t count) {
  in.limit = static_cast<int32_t>(std::min<int64_t>(int64_t{bufTell(in)} + count, MAX_POSITION));
}

Status scrSetWindow(InputStream& in, ScrambleWindow window) {
  in.window = window;
  // `used` is untouched, so the read position stays.
  return scrXorInputBuffer(in);
}

}  // namespace zokap

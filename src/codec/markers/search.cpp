#include "codec/markers/search.h"

#include <algorithm>
#include <optional>

#include "codec/markers/markers.h"

namespace zokap {
namespace {

constexpr uint16_t SOI_BYTES = MKR_PREFIX << 8 | MKR_SOI;

// Shifts the next byte into the last ones read.
Status readInto(InputStream& in, uint32_t& recent) {
  uint8_t byte = 0;
  TRY(bufRead(in, byte));
  recent = recent << 8 | byte;
  return STATUS_CONTINUE;
}

// Reads on until `matches` accepts the last bytes read, then steps back over `length` of them.
template <typename Predicate>
Status searchForward(CodecContext& ctx, int length, Predicate matches) {
  uint32_t recent = 0;
  for (int64_t left = int64_t{ctx.reader.searchLimit} + length; left > 0; --left) {
    TRY(readInto(ctx.input, recent));
    if (matches(recent)) return bufSkip(ctx.input, -length);
  }
  return ERR_INVALID_FILE;
}

// The input is read forwards only, so the nearest SOI is the last one met on the way back to the starting point.
Status findSoiBackward(CodecContext& ctx) {
  InputStream& in = ctx.input;
  const int32_t end = bufTell(in);
  TRY(bufSeek(in, std::max<int64_t>(int64_t{end} - ctx.reader.searchLimit, 0)));
  std::optional<int32_t> nearest;
  for (uint32_t recent = 0; bufTell(in) < end;) {
    TRY(readInto(in, recent));
    if (static_cast<uint16_t>(recent) == SOI_BYTES) nearest = bufTell(in) - MARKER_SIZE;
  }
  return nearest ? bufSeek(in, *nearest) : ERR_INVALID_FILE;
}

}  // namespace

Status mkrFindSoi(CodecContext& ctx, SearchDirection direction) {
  if (direction == SearchDirection::Backward) return findSoiBackward(ctx);
  // The next marker's first byte is asked for too, since two bytes alone turn up in any data.
  return searchForward(ctx, MARKER_SIZE + 1, [](uint32_t recent) {
    return static_cast<uint16_t>(recent >> 8) == SOI_BYTES && static_cast<uint8_t>(recent) == MKR_PREFIX;
  });
}

Status mkrResync(CodecContext& ctx) {
  return searchForward(ctx, MARKER_SIZE, [](uint32_t recent) {
    const int code = static_cast<uint8_t>(recent);
    return static_cast<uint8_t>(recent >> 8) == MKR_PREFIX && code >= MKR_SOF0 && code <= MKR_COM;
  });
}

}  // namespace zokap

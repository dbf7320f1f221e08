#include "codec/markers/search.h"

#include <algorithm>
#include <array>

#include "codec/markers/markers.h"

namespace zokap {
namespace {

// Reads on until `matches` accepts the last bytes read (the newest lowest), then steps back over `length` of them.
template <typename Predicate>
Status searchForward(InputStream& in, int length, Predicate matches) {
  uint32_t recent = 0;
  for (int32_t count = 0; count < SEARCH_LIMIT + length; ++count) {
    uint8_t byte = 0;
    TRY(bufRead(in, byte));
    recent = recent << 8 | byte;
    if (matches(recent)) return bufSkip(in, -length);
  }
  return ERR_INVALID_FILE;
}

Status findSoiBackward(InputStream& in) {
  static constexpr std::array<uint8_t, 2> SOI{MKR_PREFIX, MKR_SOI};
  std::array<uint8_t, SEARCH_LIMIT> storage{};
  const int32_t start = std::max(bufTell(in) - SEARCH_LIMIT, 0);
  const MutableBytes before = MutableBytes(storage).first(bufTell(in) - start);
  TRY(bufReadAt(in, start, before));
  const auto found = std::find_end(before.begin(), before.end(), SOI.begin(), SOI.end());
  return found == before.end() ? ERR_INVALID_FILE : bufSeek(in, start + (found - before.begin()));
}

}  // namespace

Status mkrFindSoi(InputStream& in, SearchDirection direction) {
  if (direction == SearchDirection::Backward) return findSoiBackward(in);
  // The next marker's first byte is asked for too, since two bytes alone turn up in any data.
  return searchForward(in, 3, [](uint32_t recent) { return (recent & 0xFFFFFF) == 0xFFD8FF; });
}

Status mkrResync(InputStream& in) {
  return searchForward(in, 2, [](uint32_t recent) {
    const int code = static_cast<uint8_t>(recent);
    return static_cast<uint8_t>(recent >> 8) == MKR_PREFIX && code >= MKR_SOF0 && code <= MKR_COM;
  });
}

}  // namespace zokap

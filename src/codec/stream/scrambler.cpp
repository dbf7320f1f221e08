/*
 * Clamps the window to the buffer, then applies the key to that part, sixteen bytes at a time and
 * the rest singly.
 */
#include "codec/stream/scrambler.h"

#include <algorithm>

namespace zokap {

void scrXorRange(MutableBytes bytes, int64_t position, ScrambleWindow window) {
  using Lanes = uint8_t __attribute__((vector_size(16)));

  const int64_t length = std::ssize(bytes);
  const int64_t first = std::clamp<int64_t>(window.start - position, 0, length);
  // With first as the lower bound, a window that ends early gives an empty range.
  const int64_t last = std::clamp<int64_t>(window.end - position, first, length);
  uint8_t* next = bytes.data() + first;
  uint8_t* const end = bytes.data() + last;
  for (; end - next >= int{sizeof(Lanes)}; next += sizeof(Lanes)) store<Lanes>(next, load<Lanes>(next) ^ SCRAMBLE_KEY);
  for (; next != end; ++next) *next ^= SCRAMBLE_KEY;
}

}  // namespace zokap

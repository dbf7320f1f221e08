/*
 * Averages two lines byte by byte, either singly or eight bytes at once in a 64-bit integer.
 */
#include "codec/blocks/average_rows.h"

#include "runtime/bytes.h"

namespace zokap {
namespace {

using ByteGroup = uint64_t;

ByteGroup halveEachByte(const uint8_t* bytes) {
  constexpr ByteGroup LOW_SEVEN_BITS = 0x7F7F7F7F7F7F7F7F;
  // The mask clears the bit that the shift brings in from the neighbouring byte.
  return load<ByteGroup>(bytes) >> 1 & LOW_SEVEN_BITS;
}

}  // namespace

void smpAverageRows(uint8_t* target, const uint8_t* a, const uint8_t* b, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) target[i] = static_cast<uint8_t>((a[i] + b[i]) >> 1);
}

void smpAverageRowsMmx(uint8_t* target, const uint8_t* a, const uint8_t* b, size_t bytes) {
  const size_t grouped = bytes - bytes % sizeof(ByteGroup);
  for (size_t i = 0; i < grouped; i += sizeof(ByteGroup)) {
    // Halves are at most 127, so no sum carries over. 5 and 7 give 2 + 3 = 5.
    store<ByteGroup>(target + i, halveEachByte(a + i) + halveEachByte(b + i));
  }
  smpAverageRows(target + grouped, a + grouped, b + grouped, bytes - grouped);
}

}  // namespace zokap

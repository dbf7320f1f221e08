/*
 * Joins two lookups into one table whose entries decode up to two symbols. For each first symbol,
 * build either stores it alone or lets addSeconds try every second symbol behind it. The entries
 * are copies, so the table must be built again when either lookup changes.
 */
#include "codec/tables/pair_lookup.h"

#include <algorithm>
#include <span>

namespace zokap {
namespace {

using Symbol = HuffmanLookup::Entry;

constexpr PairLookup::Entry TOO_LONG{.firstOffset = HuffmanLookup::PAST_THE_BLOCK};

PairLookup::Entry alone(Symbol symbol) {
  return {.secondOffset = static_cast<uint8_t>(symbol.advance - 1), .length = symbol.length, .secondBias = symbol.bias};
}

PairLookup::Entry paired(Symbol first, uint32_t firstBits, Symbol second) {
  return {.firstOffset = static_cast<uint8_t>(first.advance - 1),
          .secondOffset = static_cast<uint8_t>(first.advance + second.advance - 1),
          .length = static_cast<uint16_t>(first.length + second.length),
          .firstValue = static_cast<int16_t>(firstBits + first.bias),
          .secondBias = static_cast<uint16_t>(second.bias - (firstBits << second.length))};
}

// Fills the entries that begin with one symbol and its extra bits. The shorter codes come first, so that none fits
// behind the first that does not.
void addSeconds(std::span<PairLookup::Entry> entries, Symbol first, uint32_t firstBits, const HuffmanLookup& seconds) {
  const int spareBits = PairLookup::INDEX_BITS - first.length;
  size_t index = 0;
  while (index < entries.size()) {
    const uint64_t bits = uint64_t{index} << (64 - spareBits);
    // Only the code and sign of the second symbol must fit; its other extra bits may lie beyond
    // the index. A negative result means that the zeros shifted in would have helped to choose the
    // entry.
    const int unusedBits = spareBits - seconds.decidingBits(bits);
    if (unusedBits < 0) break;
    const PairLookup::Entry entry = paired(first, firstBits, seconds.shortCode(bits));
    for (const size_t end = index + (1 << unusedBits); index < end; ++index) entries[index] = entry;
  }
  std::ranges::fill(entries.subspan(index), alone(first));
}

}  // namespace

void PairLookup::build(const HuffmanLookup& firsts, const HuffmanLookup& seconds) {
  for (size_t index = 0; index < entries_.size();) {
    const uint64_t bits = uint64_t{index} << (64 - INDEX_BITS);
    const Symbol first = firsts.shortCode(bits);
    const int spareBits = INDEX_BITS - first.length;
    if (firsts.decidingBits(bits) > INDEX_BITS) {
      entries_[index++] = TOO_LONG;
    } else if (spareBits <= 0 || first.advance == HuffmanLookup::PAST_THE_BLOCK) {
      entries_[index++] = alone(first);
    } else {
      addSeconds(std::span(entries_).subspan(index, 1 << spareBits), first, index >> spareBits, seconds);
      index += 1 << spareBits;
    }
  }
}

}  // namespace zokap

// The lookup of sequential scans. A lookup has to wait for the one before it, so this one decodes two symbols at a
// time wherever their codes are short enough, which in photographs is more often than not.
#pragma once

#include <array>
#include <cstdint>

#include "codec/tables/derived_tables.h"

namespace zokap {

class PairLookup {
 public:
  static constexpr int INDEX_BITS = 10;

  // The offsets count from the zigzag index that comes next in the block. A symbol that stands alone is the second
  // of a pair whose first is a zero that takes no room. A code too long for the index has its first past the block.
  struct alignas(8) Entry {
    uint8_t firstOffset;
    uint8_t secondOffset;
    uint16_t length;
    int16_t firstValue;
    uint16_t secondBias;  // To be added to all the bits of the pair.
  };

  void build(const HuffmanLookup& firsts, const HuffmanLookup& seconds);

  // Takes the coming bits with the first at the top.
  const Entry& operator[](uint64_t bits) const { return entries_[bits >> (64 - INDEX_BITS)]; }

 private:
  std::array<Entry, 1 << INDEX_BITS> entries_;
};

}  // namespace zokap

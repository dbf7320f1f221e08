/*
 * Turns the counts and symbols of a Huffman table into codes for encoding and lookups for
 * decoding. Both walk the codes through forEachCode and ask meaningOf how many extra bits follow
 * each one. Decoding tries the index of hufBuildLookup first and goes to longCode where the entry
 * has length 0. The tables must have passed hufCheckTableSize, or the walk could run past the
 * arrays.
 */
#include "codec/tables/derived_tables.h"

#include <algorithm>

namespace zokap {
namespace {

struct SymbolCode {
  int symbol;
  uint32_t code;
  int length;
};

// T.81 Annex C: codes count up within a length and double on the way to the next.
template <class Visit>
void forEachCode(const HuffmanTable& table, Visit visit) {
  uint32_t code = 0;
  size_t place = 0;
  for (int length = 1; length <= MAX_CODE_LENGTH; ++length, code *= 2) {
    for (int i = 0; i < table.counts[length - 1]; ++i) {
      visit(SymbolCode{table.symbols[place++], code++, length});
    }
  }
}

// What a symbol says.
struct Meaning {
  int extraBits = 0;
  int advance = 0;
  int base = 0;           // The value when all the extra bits are 0, unless it is signed.
  bool isSigned = false;  // The extra bits are extended as in T.81 F.2.2.1.
};

Meaning meaningOf(int symbol, Alphabet alphabet) {
  constexpr int LARGEST_DIFFERENCE = 32768;  // Alone in category 16, so it needs no extra bits.
  const int run = symbol / 16;
  const int size = symbol % 16;
  if (size > 0) return {.extraBits = size, .advance = run + 1, .isSigned = true};
  if (alphabet == Alphabet::Difference) return {.advance = 1, .base = symbol == 0 ? 0 : LARGEST_DIFFERENCE};
  if (alphabet == Alphabet::ProgressiveAc && run < MAX_ZERO_RUN) {
    return {.extraBits = run, .advance = HuffmanLookup::PAST_THE_BLOCK, .base = 1 << run};
  }
  return {.advance = symbol == END_OF_BAND ? HuffmanLookup::PAST_THE_BLOCK : MAX_ZERO_RUN + 1};
}

HuffmanLookup::Entry entryOf(SymbolCode code, Alphabet alphabet, bool nextBit) {
  const Meaning meaning = meaningOf(code.symbol, alphabet);
  const bool negative = meaning.isSigned && !nextBit;
  // For category 3 with code 100, the extra bits 010 mean 2 - 7 = -5. Read with the code they are
  // 34, and the bias is -7 - 32 = -39, which gives -5 again.
  const int base = negative ? 1 - (1 << meaning.extraBits) : meaning.base;
  return {.length = static_cast<uint8_t>(code.length + meaning.extraBits),
          .advance = static_cast<uint8_t>(meaning.advance),
          .bias = static_cast<uint16_t>(base - (code.code << meaning.extraBits))};
}

}  // namespace

void HuffmanCodeTable::hufMakeCodes(const HuffmanTable& table, Alphabet alphabet) {
  codes = {};
  forEachCode(table, [&](SymbolCode code) {
    const int extraBits = meaningOf(code.symbol, alphabet).extraBits;
    // At most 16 + 15 bits, so this fits. A symbol without a code keeps length 0.
    codes[code.symbol] = {code.code << extraBits, static_cast<uint32_t>(code.length + extraBits)};
  });
}

void HuffmanLookup::hufBuildLookup(const HuffmanTable& table, Alphabet alphabet) {
  alphabet_ = alphabet;
  symbols_ = table.symbols;

  auto* next = entries_.begin();
  decidingBits_.fill(UINT8_MAX);
  forEachCode(table, [&](SymbolCode code) {
    // The index must also hold the bit after the code, so a code of 10 bits is already too long.
    // Codes come in ascending order, so the filled entries have no gaps.
    if (code.length >= INDEX_BITS) return;
    const int copies = 1 << (INDEX_BITS - code.length - 1);
    const int signBits = meaningOf(code.symbol, alphabet).isSigned ? 1 : 0;
    std::fill_n(&decidingBits_[next - entries_.begin()], 2 * copies, code.length + signBits);
    // The half with a next bit of 0 comes first, as in the index. The code 100 takes 512 to 575
    // for negative values and 576 to 639 for positive ones.
    next = std::fill_n(next, copies, entryOf(code, alphabet, false));
    next = std::fill_n(next, copies, entryOf(code, alphabet, true));
  });
  std::fill(next, entries_.end(), Entry{});

  int code = 0;
  int place = 0;
  for (int length = 1; length <= MAX_CODE_LENGTH; ++length, code *= 2) {
    symbolOffset_[length] = place - code;
    place += table.counts[length - 1];
    code += table.counts[length - 1];
    // A full table reaches 65536 here, one more than 16 bits can hold.
    patternsEnd_[length] = static_cast<uint32_t>(code) << (MAX_CODE_LENGTH - length);
  }
}

bool HuffmanLookup::longCode(uint64_t bits, Entry& entry) const {
  const auto pattern = static_cast<uint32_t>(bits >> (64 - MAX_CODE_LENGTH));
  if (pattern >= patternsEnd_[MAX_CODE_LENGTH]) {
    constexpr int PAST_THE_LONGEST = MAX_CODE_LENGTH + 1;
    entry = entryOf({0, static_cast<uint32_t>(bits >> (64 - PAST_THE_LONGEST)), PAST_THE_LONGEST}, alphabet_, false);
    return false;
  }
  // Valid only for patterns that the index leaves open. The ends never fall as the length grows,
  // so counting those at or below the pattern gives its length.
  int length = INDEX_BITS;
  for (int shorter = INDEX_BITS; shorter < MAX_CODE_LENGTH; ++shorter) {
    length += pattern >= patternsEnd_[shorter] ? 1 : 0;
  }
  const uint32_t code = pattern >> (MAX_CODE_LENGTH - length);
  const int symbol = symbols_[code + symbolOffset_[length]];
  entry = entryOf({symbol, code, length}, alphabet_, (bits << length) >> 63 != 0);
  return true;
}

}  // namespace zokap

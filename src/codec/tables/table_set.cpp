/*
 * Checks Huffman tables before others derive codes from them, and compares them by the codes they
 * give.
 */
#include "codec/tables/table_set.h"

#include <algorithm>
#include <numeric>

namespace zokap {
namespace {

constexpr int ALL_PATTERNS = 1 << MAX_CODE_LENGTH;

// How many of the 16-bit patterns begin with a code.
int patternsTaken(const HuffmanTable& table) {
  int patterns = 0;
  // One code of length 1 and two of length 2 give 1, then 2 * 1 + 2 = 4, and twelve or more
  // doublings end at 65536: the table is full.
  for (const int count : table.counts) patterns = 2 * patterns + count;
  return patterns;
}

bool hasRoom(const HuffmanTable* table, int maxSymbols) {
  return table && table->defined && hufSumCounts(table->counts) <= maxSymbols && patternsTaken(*table) <= ALL_PATTERNS;
}

bool holdsCategories(const HuffmanTable& table) {
  const std::span symbols = table.usedSymbols();
  return !symbols.empty() && std::ranges::max(symbols) < MAX_DC_SYMBOLS;
}

}  // namespace

std::span<const uint8_t> HuffmanTable::usedSymbols() const {
  // The counts can add up to more than 256, so the span is cut to the array.
  return std::span(symbols).first(std::min(hufSumCounts(counts), MAX_AC_SYMBOLS));
}

bool HuffmanTable::operator==(const HuffmanTable& other) const {
  return counts == other.counts && std::ranges::equal(usedSymbols(), other.usedSymbols());
}

int hufSumCounts(std::span<const uint8_t, MAX_CODE_LENGTH> counts) {
  return std::accumulate(counts.begin(), counts.end(), 0);
}

Status hufCheckTableSize(HuffmanClass tableClass, const HuffmanTable* table) {
  if (tableClass == HuffmanClass::Ac) {
    return hasRoom(table, MAX_AC_SYMBOLS) ? STATUS_CONTINUE : ERR_BAD_AC_TABLE;
  }
  // hasRoom goes first because it rules out null. An empty table passes for AC but not for DC.
  const bool sound = hasRoom(table, MAX_DC_SYMBOLS) && holdsCategories(*table);
  return sound ? STATUS_CONTINUE : ERR_BAD_DC_TABLE;
}

bool hufIsFull(const HuffmanTable& table) { return patternsTaken(table) == ALL_PATTERNS; }

}  // namespace zokap

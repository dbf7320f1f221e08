// Quantisation and Huffman tables in the form that DQT and DHT segments carry them, and the set of them that one
// coding works with.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "runtime/status.h"

namespace zokap {

inline constexpr int TABLE_SLOTS = 4;  // Tables of one class in a stream, and components in a frame.
inline constexpr int MAX_CODE_LENGTH = 16;
inline constexpr int MAX_DC_SYMBOLS = 17;
inline constexpr int MAX_AC_SYMBOLS = 256;

enum class HuffmanClass : uint8_t { Dc, Ac };

// T.81 B.2.4.1. Whoever fills a record sets `defined`; the decoder refuses the others.
struct QuantTable {
  std::array<uint16_t, 64> values{};  // In zigzag order.
  bool defined = false;

  bool operator==(const QuantTable&) const = default;
};

// T.81 B.2.4.2. Whoever fills a record sets `defined`; the decoder refuses the others.
struct HuffmanTable {
  std::array<uint8_t, MAX_CODE_LENGTH> counts{};  // BITS: codes of each length.
  std::array<uint8_t, MAX_AC_SYMBOLS> symbols{};  // HUFFVAL: the symbols in code order.
  bool defined = false;

  // The symbols that have a code.
  std::span<const uint8_t> usedSymbols() const;
  // Tables are equal when they give the same codes, whatever lies behind their last symbol.
  bool operator==(const HuffmanTable& other) const;
};

// The number of symbols that BITS declares.
int hufSumCounts(std::span<const uint8_t, MAX_CODE_LENGTH> counts);

// ERR_BAD_DC_TABLE or ERR_BAD_AC_TABLE unless the table is defined, its symbols suit its class and its counts leave
// room for every code. The codes may use up all bit patterns.
Status hufCheckTableSize(HuffmanClass tableClass, const HuffmanTable* table);

// Whether the codes use up all bit patterns, so that even a run of 1-bits is one.
bool hufIsFull(const HuffmanTable& table);

// One table for each component, null where it has none.
template <class Table>
using TableRefs = std::array<const Table*, TABLE_SLOTS>;

// The references point into the records here or at the static default tables. While a progressive image is being
// written, the Huffman references go by position in the current scan instead of by component.
struct TableSet {
  std::array<QuantTable, TABLE_SLOTS> quantRecords;
  std::array<HuffmanTable, TABLE_SLOTS> dcRecords;
  std::array<HuffmanTable, TABLE_SLOTS> acRecords;

  TableRefs<QuantTable> quantTable{};
  TableRefs<HuffmanTable> dcTable{};
  TableRefs<HuffmanTable> acTable{};
};

// The distinct tables among some references, numbered in the order of their first use.
template <class Table>
struct UsedTables {
  int count = 0;
  TableRefs<Table> tables{};                  // By number.
  std::array<uint8_t, TABLE_SLOTS> number{};  // By reference.
};

// Groups the first `count` references, none of them null, by their contents.
template <class Table>
UsedTables<Table> mkrSelectUsedTables(const TableRefs<Table>& references, int count) {
  UsedTables<Table> used;
  for (int i = 0; i < count; ++i) {
    int number = 0;
    while (number < used.count && *used.tables[number] != *references[i]) ++number;
    if (number == used.count) used.tables[used.count++] = references[i];
    used.number[i] = static_cast<uint8_t>(number);
  }
  return used;
}

}  // namespace zokap

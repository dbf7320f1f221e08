// The forms of a Huffman table that the entropy coders work with: a code for each symbol when encoding, and what the
// next bits mean when decoding. Both cover a code together with the extra bits that follow it.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "codec/tables/table_set.h"
#include "runtime/owners.h"
#include "runtime/status.h"

namespace zokap {

// What the symbols of a table stand for.
enum class Alphabet : uint8_t {
  Difference,     // The category of a DC or lossless difference (T.81 Tables F.1 and H.2).
  SequentialAc,   // A run of zeros and the size of the coefficient behind it (T.81 F.1.2.2).
  ProgressiveAc,  // The same, and the classes of end-of-band runs (T.81 Table G.1).
};

inline constexpr int MAX_ZERO_RUN = 15;
constexpr size_t acSymbol(size_t run, size_t size) { return run * 16 + size; }
inline constexpr int END_OF_BAND = acSymbol(0, 0);
inline constexpr int SIXTEEN_ZEROS = acSymbol(MAX_ZERO_RUN, 0);

struct HuffmanCodeTable {
  struct Code {
    uint32_t bits;    // Shifted left to make room for the extra bits.
    uint32_t length;  // With the extra bits.
  };

  void hufMakeCodes(const HuffmanTable& table, Alphabet alphabet);

  std::array<Code, MAX_AC_SYMBOLS> codes;
};

class HuffmanLookup {
 public:
  static constexpr int INDEX_BITS = 10;
  // The advance of an end of band, which takes any index past the block.
  static constexpr int PAST_THE_BLOCK = 64;

  // The index takes in the first extra bit, which is the sign. So an entry can say how its code and all the extra bits,
  // read as one number, turn into the value: by adding the bias.
  struct Entry {
    uint8_t length;   // With the extra bits; 0 when the code is too long for the index.
    uint8_t advance;  // From the zigzag index of the last coefficient to that of this one.
    uint16_t bias;    // Gives the coefficient, difference or end-of-band run modulo 2^16.
  };

  void hufBuildLookup(const HuffmanTable& table, Alphabet alphabet);

  // All three take the coming bits with the first at the top.
  const Entry& shortCode(uint64_t bits) const { return entries_[bits >> (64 - INDEX_BITS)]; }
  // How many of the bits settle the entry, or more than INDEX_BITS.
  int decidingBits(uint64_t bits) const { return decidingBits_[bits >> (64 - INDEX_BITS)]; }
  // Answers false when the bits begin no code; the entry then takes them as the symbol 0, with one bit beyond the
  // longest code, as the procedure DECODE of T.81 F.2.2.3 reads them before it can tell that no code ends there.
  bool longCode(uint64_t bits, Entry& entry) const;

 private:
  std::array<Entry, 1 << INDEX_BITS> entries_;
  std::array<uint8_t, 1 << INDEX_BITS> decidingBits_;
  // By length: the first 16-bit pattern behind its codes, and the place of a code's symbol less the code (T.81
  // F.2.2.3).
  std::array<uint32_t, MAX_CODE_LENGTH + 1> patternsEnd_;
  std::array<int32_t, MAX_CODE_LENGTH + 1> symbolOffset_;
  std::array<uint8_t, MAX_AC_SYMBOLS> symbols_;
  Alphabet alphabet_;
};

// The derived forms of one class of tables. Equal tables share a form, and a form is built again only when its table
// has changed. The alphabet is the same at every installation.
template <class Derived, void (Derived::*build)(const HuffmanTable&, Alphabet)>
class TableClassRecord {
 public:
  // Checks and installs the tables of the first `count` positions.
  Status hufInstallTables(const TableRefs<HuffmanTable>& tables, int count, Alphabet alphabet) {
    const HuffmanClass tableClass = alphabet == Alphabet::Difference ? HuffmanClass::Dc : HuffmanClass::Ac;
    for (int p = 0; p < count; ++p) TRY(hufCheckTableSize(tableClass, tables[p]));

    const UsedTables used = mkrSelectUsedTables(tables, count);
    for (int slot = 0; slot < used.count; ++slot) {
      HeapPtr<Installed>& installed = slots_[slot];
      if (installed && installed->sourceCopy == *used.tables[slot]) continue;
      if (!installed) installed = heapNew<Installed>();
      if (!installed) return ERR_NO_MEMORY;
      installed->sourceCopy = *used.tables[slot];
      (installed->derived.*build)(installed->sourceCopy, alphabet);
      changed_ = true;
    }
    if (std::exchange(componentSlot_, used.number) != used.number) changed_ = true;
    return STATUS_CONTINUE;
  }

  // Null before the first installation.
  const Derived* operator[](int position) const {
    const HeapPtr<Installed>& installed = slots_[componentSlot_[position]];
    return installed ? &installed->derived : nullptr;
  }

  // Whether any position has been given another table since the last call.
  bool takeChange() { return std::exchange(changed_, false); }

 private:
  struct Installed {
    HuffmanTable sourceCopy;
    Derived derived;
  };

  std::array<HeapPtr<Installed>, TABLE_SLOTS> slots_;
  std::array<uint8_t, TABLE_SLOTS> componentSlot_{};
  bool changed_ = false;
};

using InstalledCodes = TableClassRecord<HuffmanCodeTable, &HuffmanCodeTable::hufMakeCodes>;
using InstalledLookups = TableClassRecord<HuffmanLookup, &HuffmanLookup::hufBuildLookup>;

}  // namespace zokap

/*
 * Keeps the default tables as compile-time constants and hands them out by layout. The Huffman
 * tables are built from their code counts and, for AC, a list of the common symbols; the remaining
 * symbols follow by rule. setOf lines up one ComponentDefaults for each component, so the filled
 * slots begin at 0. qntUseDefaultTables ties this together: it points a TableSet at the static
 * Huffman tables, but scales the quantisation tables into the set's own records and points there.
 */
#include "codec/tables/default_tables.h"

#include <algorithm>
#include <initializer_list>

#include "codec/dct/block.h"
#include "codec/layouts.h"

namespace zokap {
namespace {

constexpr int NEUTRAL_QUALITY = 50;
constexpr int MAX_QUALITY = 255;
constexpr int MIN_QUANT_VALUE = 2;

// T.81 Tables K.1 and K.2.
// clang-format off
constexpr BaseQuantTable QUANT_LUMINANCE{
    16, 11, 10, 16,  24,  40,  51,  61,
    12, 12, 14, 19,  26,  58,  60,  55,
    14, 13, 16, 24,  40,  57,  69,  56,
    14, 17, 22, 29,  51,  87,  80,  62,
    18, 22, 37, 56,  68, 109, 103,  77,
    24, 35, 55, 64,  81, 104, 113,  92,
    49, 64, 78, 87, 103, 121, 120, 101,
    72, 92, 95, 98, 112, 100, 103,  99};

constexpr BaseQuantTable QUANT_CHROMINANCE{
    17, 18, 24, 47, 99, 99, 99, 99,
    18, 21, 26, 66, 99, 99, 99, 99,
    24, 26, 56, 99, 99, 99, 99, 99,
    47, 66, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99};
// clang-format on

using CodeCounts = std::array<uint8_t, MAX_CODE_LENGTH>;

// The DC tables list their categories in ascending order.
constexpr HuffmanTable dcTable(const CodeCounts& counts) {
  HuffmanTable table{.counts = counts, .defined = true};
  // All 17 categories are written whatever the counts say. DC_LUMINANCE has counts for 12 codes,
  // so usedSymbols() ends at category 11 and the rest is ignored.
  for (uint8_t category = 0; category < MAX_DC_SYMBOLS; ++category) {
    table.symbols[category] = category;
  }
  return table;
}

// Appends, in ascending order, the run/size symbols up to a size that the table lacks so far.
constexpr void appendMissingSymbols(HuffmanTable& table, size_t count, int maxSize) {
  std::array<bool, MAX_AC_SYMBOLS> listed{};
  for (size_t i = 0; i < count; ++i) listed[table.symbols[i]] = true;
  for (int symbol = 0; symbol < MAX_AC_SYMBOLS; ++symbol) {
    const int size = symbol % 16;
    // Size 0 is passed over, so the symbols 0x00 and 0xF0 have to be in the list of common ones.
    if (size >= 1 && size <= maxSize && !listed[symbol]) {
      table.symbols[count++] = static_cast<uint8_t>(symbol);
    }
  }
}

// The AC tables give the longest codes to all symbols but the common ones, in ascending order.
constexpr HuffmanTable acTable(const CodeCounts& counts, std::initializer_list<uint8_t> common) {
  constexpr int MAX_SIZE = 10;
  HuffmanTable table{.counts = counts, .defined = true};
  std::ranges::copy(common, table.symbols.begin());
  // For AC_LUMINANCE the list has 37 symbols, 35 of them with a size from 1 to 10. Of the 16 * 10
  // such symbols 125 are left to append, which is the count of its 16-bit codes.
  appendMissingSymbols(table, common.size(), MAX_SIZE);
  return table;
}

// The same symbols under other counts, followed by the larger sizes of 12-bit data.
constexpr HuffmanTable extendedAcTable(const CodeCounts& counts, HuffmanTable table) {
  // 16 runs times 10 sizes, and the two symbols of size 0. Only these places are marked as listed,
  // so the number has to match what acTable filled.
  constexpr size_t SYMBOLS_OF_8_BITS = 162;
  constexpr int MAX_SIZE = 14;
  table.counts = counts;
  appendMissingSymbols(table, SYMBOLS_OF_8_BITS, MAX_SIZE);
  return table;
}

}  // namespace

// The extern declarations in the header give these four external linkage, which constexpr alone
// would not.
constexpr HuffmanTable DC_LUMINANCE = dcTable({0, 1, 5, 1, 1, 1, 1, 1, 1});
constexpr HuffmanTable DC_CHROMINANCE = dcTable({0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1});

constexpr HuffmanTable AC_LUMINANCE = acTable(
    {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 125},
    {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71, 0x14,
     0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0, 0x24, 0x33, 0x62, 0x72, 0x82});

constexpr HuffmanTable AC_CHROMINANCE =
    acTable({0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 119},
            {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
             0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xA1, 0xB1, 0xC1, 0x09, 0x23, 0x33,
             0x52, 0xF0, 0x15, 0x62, 0x72, 0xD1, 0x0A, 0x16, 0x24, 0x34, 0xE1, 0x25, 0xF1});

namespace {

// For 12-bit and lossless data.
constexpr HuffmanTable DC_EXTENDED = dcTable({0, 1, 5, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
// Sizes 11 to 14 add 16 * 4 symbols to the 162, and the counts here add up to the same 226.
constexpr HuffmanTable AC_EXTENDED = extendedAcTable({0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 2, 3, 2, 0, 0, 191}, AC_LUMINANCE);

struct ComponentDefaults {
  const BaseQuantTable* quant;
  const HuffmanTable* dc;
  const HuffmanTable* ac;
};

constexpr ComponentDefaults LUMA{&QUANT_LUMINANCE, &DC_LUMINANCE, &AC_LUMINANCE};
constexpr ComponentDefaults CHROMA{&QUANT_CHROMINANCE, &DC_CHROMINANCE, &AC_CHROMINANCE};
constexpr ComponentDefaults DEEP{&QUANT_LUMINANCE, &DC_EXTENDED, &AC_EXTENDED};
constexpr ComponentDefaults LOSSLESS{nullptr, &DC_EXTENDED, nullptr};

DefaultTableSet setOf(std::initializer_list<ComponentDefaults> components) {
  DefaultTableSet set;
  for (const ComponentDefaults& component : components) {
    // The arrays have TABLE_SLOTS places, so a list can name four components at most.
    const int index = set.componentCount++;
    set.quant[index] = component.quant;
    set.dc[index] = component.dc;
    set.ac[index] = component.ac;
  }
  return set;
}

DefaultTableSet defaultsOf(int layout) {
  switch (layout) {
    case LAYOUT_GREY:
      return setOf({LUMA});
    case LAYOUT_GREY12:
      return setOf({DEEP});
    case LAYOUT_CUSTOM4:
      return setOf({LUMA, CHROMA, CHROMA, LUMA});
    case LAYOUT_LOSSLESS_GREY8:
    case LAYOUT_LOSSLESS_GREY12:
    case LAYOUT_LOSSLESS_GREY16:
      return setOf({LOSSLESS});
    case LAYOUT_LOSSLESS_RGB:
      return setOf({LOSSLESS, LOSSLESS, LOSSLESS});
    // Takes each code without a case of its own, so the range has to be checked before the call.
    default:
      return setOf({LUMA, CHROMA, CHROMA});
  }
}

}  // namespace

Status qntGetDefaultTables(int layout, DefaultTableSet& set) {
  if (layout < LAYOUT_GREY || layout > LAYOUT_LAB) return ERR_BAD_FORMAT;
  set = defaultsOf(layout);
  return STATUS_CONTINUE;
}

Status qntScaleTable(const BaseQuantTable& base, int quality, QuantLimit limit, QuantTable& scaled) {
  if (quality < 1 || quality > MAX_QUALITY) return ERR_BAD_QUANT_SCALE;
  for (int k = 0; k < BLOCK_SIZE; ++k) {
    // The base is in natural order and the result in zigzag order. Multiplying before dividing
    // keeps the precision: 16 at quality 75 gives 1200 / 50 = 24.
    const int value = base[zigzagOrder[k]] * quality / NEUTRAL_QUALITY;
    // At quality 1 a base of 16 gives 0 and is raised to 2. At quality 255 a base of 121 gives
    // 617, which Declared cuts to 255 and Implied lets stand.
    scaled.values[k] = static_cast<uint16_t>(std::clamp(value, MIN_QUANT_VALUE, static_cast<int>(limit)));
  }
  scaled.defined = true;
  return STATUS_CONTINUE;
}

Status qntUseDefaultTables(TableSet& tables, int layout, int quality, QuantLimit limit) {
  DefaultTableSet defaults;
  TRY(qntGetDefaultTables(layout, defaults));
  tables.dcTable = defaults.dc;
  tables.acTable = defaults.ac;
  // Slots behind the last component must read as null, since null ends the loop below. For a
  // lossless layout the first one is null already, so the quality is not even checked.
  tables.quantTable = {};
  for (int c = 0; c < TABLE_SLOTS && defaults.quant[c]; ++c) {
    TRY(qntScaleTable(*defaults.quant[c], quality, limit, tables.quantRecords[c]));
    // Points into this same set, so a plain copy of the set would still refer to the records of
    // its source.
    tables.quantTable[c] = &tables.quantRecords[c];
  }
  return STATUS_CONTINUE;
}

}  // namespace zokap

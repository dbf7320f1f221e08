/*
 * Checks default, hand-made and optimal coding tables against expected values, statuses and code
 * lengths. Two helpers carry most of it: tableOf builds a Huffman table from counts per length,
 * and codeLengths turns a table into one length per symbol, which can be compared whatever the
 * order of symbols of equal length. The optimal tables go through the same size check that the
 * hand-made ones test.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <random>

#include "codec/layouts.h"
#include "codec/tables/default_tables.h"
#include "codec/tables/derived_tables.h"
#include "codec/tables/optimal_table.h"

namespace zokap {
namespace {

// counts[i] is the number of codes of i + 1 bits. Symbols run upward from firstSymbol, so the
// smallest get the shortest codes.
HuffmanTable tableOf(std::array<uint8_t, MAX_CODE_LENGTH> counts, uint8_t firstSymbol = 0) {
  HuffmanTable table{.counts = counts, .defined = true};
  std::iota(table.symbols.begin(), table.symbols.end(), firstSymbol);
  return table;
}

// A symbol without a code keeps length 0. Symbols are stored by growing length, hence place runs
// on from one length to the next.
std::array<int, MAX_AC_SYMBOLS> codeLengths(const HuffmanTable& table) {
  std::array<int, MAX_AC_SYMBOLS> lengths{};
  size_t place = 0;
  for (int length = 1; length <= MAX_CODE_LENGTH; ++length) {
    for (int i = 0; i < table.counts[length - 1]; ++i) lengths[table.symbols[place++]] = length;
  }
  return lengths;
}

TEST(DefaultTables, QualityScalesWithinTheLimits) {
  const auto lastChromaValue = [](int quality, QuantLimit limit) {
    TableSet tables;
    EXPECT_EQ(qntUseDefaultTables(tables, LAYOUT_H2V2, quality, limit), STATUS_CONTINUE);
    return tables.quantTable[2]->values.back();
  };
  EXPECT_EQ(lastChromaValue(1, QuantLimit::Declared), 2);
  EXPECT_EQ(lastChromaValue(50, QuantLimit::Declared), 99);
  EXPECT_EQ(lastChromaValue(255, QuantLimit::Declared), 255);
  EXPECT_EQ(lastChromaValue(255, QuantLimit::Implied), 504);

  TableSet tables;
  EXPECT_EQ(qntUseDefaultTables(tables, LAYOUT_GREY, 0, QuantLimit::Declared), ERR_BAD_QUANT_SCALE);
  EXPECT_EQ(qntUseDefaultTables(tables, LAYOUT_GREY, 256, QuantLimit::Declared), ERR_BAD_QUANT_SCALE);
  EXPECT_EQ(qntUseDefaultTables(tables, LAYOUT_LOSSLESS_RGB, 0, QuantLimit::Declared), STATUS_CONTINUE);
  EXPECT_EQ(qntUseDefaultTables(tables, LAYOUT_LAB + 1, 50, QuantLimit::Declared), ERR_BAD_FORMAT);
  ASSERT_EQ(qntUseDefaultTables(tables, LAYOUT_CUSTOM4, 50, QuantLimit::Declared), STATUS_CONTINUE);
  EXPECT_EQ(*tables.quantTable[3], *tables.quantTable[0]) << "black is coded as luminance";
}

TEST(DefaultTables, TwelveBitDataHasACodeForEverySymbol) {
  DefaultTableSet set;
  ASSERT_EQ(qntGetDefaultTables(LAYOUT_GREY12, set), STATUS_CONTINUE);
  EXPECT_EQ(hufCheckTableSize(HuffmanClass::Ac, set.ac[0]), STATUS_CONTINUE);
  EXPECT_FALSE(hufIsFull(*set.ac[0]));
  const auto lengths = codeLengths(*set.ac[0]);
  for (int symbol = 0; symbol < MAX_AC_SYMBOLS; ++symbol) {
    // A symbol is 16 times the run of zeros plus the bit size: 30 (size 14) needs a code, 31 (size
    // 15) must have none.
    const bool needed = symbol == END_OF_BAND || symbol == SIXTEEN_ZEROS || (symbol % 16 >= 1 && symbol % 16 <= 14);
    EXPECT_EQ(lengths[symbol] > 0, needed) << symbol;
  }
}

TEST(HuffmanTables, OnlySoundTablesPassTheCheck) {
  // A code of n bits takes 1/2^n of the code space and the sum may not pass 1: {1, 1, 2} gives 1/2
  // + 1/4 + 2/8 = 1, {1, 1, 3} gives 9/8. The 257 symbols fill just half the space, so there it is
  // their number that fails.
  const struct {
    const char* name;
    HuffmanTable table;
    Status asDc, asAc;
  } cases[] = {
      {"exactly full", tableOf({1, 1, 2}), STATUS_CONTINUE, STATUS_CONTINUE},
      {"over-subscribed", tableOf({1, 1, 3}), ERR_BAD_DC_TABLE, ERR_BAD_AC_TABLE},
      {"over-subscribed by one long code", tableOf({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}), ERR_BAD_DC_TABLE,
       ERR_BAD_AC_TABLE},
      {"category 17", tableOf({0, 2}, 16), ERR_BAD_DC_TABLE, STATUS_CONTINUE},
      {"18 symbols", tableOf({0, 0, 0, 0, 18}), ERR_BAD_DC_TABLE, STATUS_CONTINUE},
      {"257 symbols", tableOf({0, 0, 0, 0, 0, 0, 0, 0, 255, 2}), ERR_BAD_DC_TABLE, ERR_BAD_AC_TABLE},
      {"empty", tableOf({}), ERR_BAD_DC_TABLE, STATUS_CONTINUE},
      {"undefined", {}, ERR_BAD_DC_TABLE, ERR_BAD_AC_TABLE},
  };
  for (const auto& [name, table, asDc, asAc] : cases) {
    EXPECT_EQ(hufCheckTableSize(HuffmanClass::Dc, &table), asDc) << name;
    EXPECT_EQ(hufCheckTableSize(HuffmanClass::Ac, &table), asAc) << name;
  }
}

TEST(OptimalTable, GivesTheTextbookLengthsAndKeepsOneCodeFree) {
  HuffmanTable table;
  ASSERT_EQ(hufBuildOptimalTable({0, 45, 13, 12, 16, 9, 5}, table), STATUS_CONTINUE);
  // Symbol 6 would get 4 bits in a plain Huffman code. With 5, the sum is 1/2 + 3/8 + 1/16 + 1/32
  // = 31/32, which leaves one code of 5 bits unused.
  EXPECT_EQ(codeLengths(table), (std::array<int, MAX_AC_SYMBOLS>{0, 1, 3, 3, 3, 4, 5}));

  ASSERT_EQ(hufBuildOptimalTable({0, 0, 7}, table), STATUS_CONTINUE);
  EXPECT_EQ(table, tableOf({1}, 2));

  HuffmanStats everySymbol;
  everySymbol.fill(1);
  EXPECT_EQ(hufBuildOptimalTable(everySymbol, table), ERR_HUFFMAN);
}

// Frequencies that spread over many powers of two would make a tree far deeper than 16.
TEST(OptimalTable, LimitsTheLengthsOfSkewedCounts) {
  std::mt19937 random(1);
  for (int round = 0; round < 300; ++round) {
    HuffmanStats stats{};
    const int symbols = 2 + random() % 254;
    const int spread = 1 + random() % 40;
    for (int symbol = 0; symbol < symbols; ++symbol) {
      // The number before the right shift has 40 bits, so shifting by 40 - k leaves a count from 1
      // to 2^k, with k below spread. The added 1 keeps every chosen symbol in use. Odd rounds let
      // k climb with the symbol, even rounds draw it at random.
      stats[symbol] = 1 + (uint64_t{random()} << 8 >> (40 - (round % 2 ? symbol : random()) % spread));
    }
    HuffmanTable table;
    ASSERT_EQ(hufBuildOptimalTable(stats, table), STATUS_CONTINUE) << round;
    EXPECT_EQ(hufCheckTableSize(HuffmanClass::Ac, &table), STATUS_CONTINUE);
    EXPECT_FALSE(hufIsFull(table));
    const auto lengths = codeLengths(table);
    for (int symbol = 0; symbol < MAX_AC_SYMBOLS; ++symbol) ASSERT_EQ(lengths[symbol] > 0, stats[symbol] > 0);
  }
}

}  // namespace
}  // namespace zokap

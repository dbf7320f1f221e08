/*
 * Checks the arithmetic that guards buffer sizes, and the reader and writer that must stay inside
 * their block.
 */
#include "runtime/checked.h"

#include <gtest/gtest.h>

#include <array>

#include "runtime/byte_reader.h"
#include "runtime/byte_writer.h"

namespace zokap {
namespace {

TEST(CheckedSize, AFailedStepSpoilsTheWholeFormula) {
  // A negative start, a sum and a product past 64 bits, a difference below zero and a division by
  // zero.
  const CheckedSize spoiled[] = {-1, CheckedSize(UINT64_MAX) + 1, CheckedSize(1ULL << 32) * (1ULL << 32),
                                 CheckedSize(3) - 4, CheckedSize(3) / 0};
  for (const CheckedSize size : spoiled) {
    // Multiplying by zero must not wash the failure out, and a spoiled limit admits nothing, not
    // even 0.
    EXPECT_FALSE((size * 0 + 1).fits<uint64_t>());
    EXPECT_FALSE((CheckedSize(0) * size).fits<uint64_t>());
    EXPECT_FALSE(CheckedSize(0).atMost(size));
  }
}

TEST(CheckedSize, FitsOnlyTypesThatHoldIt) {
  // A row is 65535 * 3 = 196605 bytes, padded to 196608. The product needs 34 bits, so size_t
  // holds it only where it has 64.
  const CheckedSize bytes = paddedRowBytes(65535, 24) * 65535;
  EXPECT_EQ(bytes.value<uint64_t>(), 196608ULL * 65535);
  EXPECT_FALSE(bytes.fits<uint32_t>());
  EXPECT_EQ(bytes.fits(), sizeof(size_t) == 8);
}

TEST(MulDiv, RoundsHalfAwayFromZero) {
  // INT32_MAX * 4 passes 32 bits on the way, yet the quotient fits. A zero denominator or a
  // quotient too large gives -1.
  const int32_t cases[][4] = {{5, 1, 2, 3},
                              {-5, 1, 2, -3},
                              {5, 1, -2, -3},
                              {-5, 1, -2, 3},
                              {7, 1, 3, 2},
                              {1, 1, 0, -1},
                              {INT32_MAX, 4, 8, 1 << 30},
                              {INT32_MAX, 2, 1, -1}};
  for (const auto& [value, numerator, denominator, expected] : cases) {
    EXPECT_EQ(mulDiv(value, numerator, denominator), expected) << value << " " << numerator << " " << denominator;
  }
}

TEST(ByteReader, ReadsWhatTheWriterWroteAndNeitherPassesTheEnd) {
  std::array<uint8_t, 9> block{};
  ByteWriter writer(block);
  writer.text("ab");
  writer.u16be(0x0102);
  writer.u32le(0x03040506);
  // One byte is left for two, so nothing is written and the last byte stays 0.
  writer.u16be(0xFFFF);
  EXPECT_TRUE(writer.overran());
  EXPECT_EQ(block, (std::array<uint8_t, 9>{'a', 'b', 1, 2, 6, 5, 4, 3, 0}));

  ByteReader reader(block);
  EXPECT_FALSE(reader.consume("ax"));
  EXPECT_TRUE(reader.consume("ab"));
  EXPECT_EQ(reader.u16le(), 0x0201);
  EXPECT_EQ(reader.u32be(), 0x06050403U);
  EXPECT_FALSE(reader.overran());
  // One byte short again: the read gives 0 and uses up the rest.
  EXPECT_EQ(reader.u16be(), 0);
  EXPECT_TRUE(reader.overran() && reader.empty());
}

}  // namespace
}  // namespace zokap

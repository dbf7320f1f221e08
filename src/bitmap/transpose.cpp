/*
 * Turns a block of rows by a quarter, making each source row a column of the target. Where a byte
 * holds several pixels, ColumnGatherer first merges 8 or 2 rows into a buffer with one byte per
 * target row; at other depths the row itself serves as the buffer. Rows must arrive in column
 * order, because the buffer is handed out only when its group is complete.
 */
#include "bitmap/transpose.h"

#include <array>

#include "bitmap/sizes.h"

namespace zokap {
namespace {

// For each byte value, a little-endian word with one byte for each of its samples, which stands at that byte's top.
template <int Bits, class Word>
constexpr auto SPREAD_SAMPLES = [] {
  std::array<Word, 256> table{};
  for (uint32_t byte = 0; byte < table.size(); ++byte) {
    for (uint32_t sample = 0; sample < sizeof(Word); ++sample) {
      // At 4 bits, byte 0xA5 gives 0xA0 for sample 0 and 0x50 for sample 1, so the word is 0x50A0.
      const Word atTop = (byte << (sample * Bits)) & (0xFF00U >> Bits) & 0xFF;
      table[byte] = static_cast<Word>(table[byte] | atTop << (8 * sample));
    }
  }
  return table;
}();

// Adds a row as pixel `position` of every unit. Position 0 starts afresh and clears the other pixels.
template <int Bits, class Word>
void gather(uint8_t* units, const uint8_t* row, uint32_t width, uint32_t position) {
  const auto bytes = static_cast<size_t>(bmpTouchedBytes(width, Bits));
  for (size_t i = 0; i < bytes; ++i, units += sizeof(Word)) {
    const Word earlier = position == 0 ? 0 : load<Word>(units);
    // The samples stand at the top of their bytes, so shifting by at most 8 - Bits spills nothing
    // into the byte below. Position 1 at 4 bits turns 0x50A0 into 0x050A.
    store<Word>(units, static_cast<Word>(earlier | SPREAD_SAMPLES<Bits, Word>[row[i]] >> (position * Bits)));
  }
}

}  // namespace

void geoPutColumnRaw(uint8_t* block, const uint8_t* units, uint32_t column, uint32_t count, int32_t bits, size_t stride,
                     bool upward) {
  // An invalid depth is handled as 8 bits.
  withDepth(bmpIsValidDepth(bits) ? bits : 8, [=]<int Bits>(Depth<Bits>) {
    for (uint32_t k = 0; k < count; ++k) {
      geoPutColumnUnit<Bits>(block + (upward ? count - 1 - k : k) * stride, column, units, k);
    }
  });
}

Status ColumnGatherer::prepare(uint32_t width, uint32_t height, int32_t bits) {
  width_ = width;
  height_ = height;
  bits_ = bits;
  // Leaving `units_` empty is what makes `add` return the row itself.
  if (geoColumnWidth(bits) == 1) return STATUS_OK;
  units_ = HeapArray<uint8_t>::zeroed(CheckedSize(bmpTouchedBytes(width, static_cast<uint32_t>(bits))) *
                                      geoColumnWidth(bits));
  return units_ ? STATUS_OK : ERR_NO_MEMORY;
}

const uint8_t* ColumnGatherer::add(const uint8_t* row, uint32_t column) {
  if (!units_) return row;
  const uint32_t position = column % geoColumnWidth(bits_);
  (bits_ == 1 ? gather<1, uint64_t> : gather<4, uint16_t>)(units_.data(), row, width_, position);
  // The last row closes an incomplete group: 10 rows at 1 bit give a buffer after columns 7 and 9,
  // the second with zeros in its six unused positions.
  return position + 1 == geoColumnWidth(bits_) || column + 1 == height_ ? units_.data() : nullptr;
}

Status geoTransposeBits(const uint8_t* source, uint8_t* target, bool reverse, uint32_t width, uint32_t height,
                        int32_t bits) {
  const auto sourceStride = static_cast<size_t>(bmpLineBytes(width, static_cast<uint32_t>(bits)));
  const auto targetStride = static_cast<size_t>(bmpLineBytes(height, static_cast<uint32_t>(bits)));
  ColumnGatherer gatherer;
  TRY_OK(gatherer.prepare(width, height, bits));

  for (uint32_t column = 0; column < height; ++column) {
    // `reverse` takes the rows from the last one on; otherwise the columns are written upward.
    // Either choice alone decides the direction of the turn.
    const uint8_t* row = source + (reverse ? height - 1 - column : column) * sourceStride;
    if (const uint8_t* units = gatherer.add(row, column)) {
      geoPutColumnRaw(target, units, column, width, bits, targetStride, !reverse);
    }
  }
  return STATUS_OK;
}

}  // namespace zokap

// Which bits of a deep grey sample are significant, and the optional table that gives each such value its colour.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/pixel_types.h"
#include "runtime/status.h"

namespace zokap {

// `count` bits of a sample, `shift` bits up.
struct BitWindow {
  int32_t count;
  uint32_t mask;
  int32_t shift;

  // A bit range comes from the host: it may be empty, or lie beyond every sample.
  constexpr bool isUsable() const { return count > 0 && count < 32 && shift >= 0 && shift < 32; }

  constexpr uint32_t valueOf(uint32_t sample) const { return (sample >> (shift & 31)) & mask; }
};

// The top `maxBits` of the bits from `lowBit` to `highBit`. Negative ends stand for the ends of a sample of `bits`.
BitWindow bmpBitRangeMask(int32_t bits, int32_t maxBits, int32_t lowBit, int32_t highBit);

// The same for a record, whose negative ends are replaced by what they stand for.
BitWindow grayWindow(BitmapRecord* bitmap, int32_t maxBits);

// The entries of the grey table; empty, with a null data(), when none is in use.
std::span<const RGBQUAD> bmpGrayTable(const BitmapRecord* bitmap);

// Makes every bit significant again and drops the grey table.
void bmpResetBitRange(BitmapRecord* bitmap);

// Copies the range into a record that has no grey table yet, with a table of its own.
Status bmpCopyBitRange(BitmapRecord* target, const BitmapRecord* source);

}  // namespace zokap

/*
 * Reduces a range of bit positions in a wide grey sample to a shift and mask, and manages the
 * range and grey table kept in a bitmap record. The window itself is plain arithmetic; grayWindow
 * first settles the record's negative ends, writing them back, and then passes the stored range
 * on. Reset and copy keep the table pointer and its length in step, since readers build a span
 * from the two.
 */
#include "bitmap/bit_range.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "bitmap/record.h"
#include "runtime/checked.h"
#include "runtime/memory.h"

namespace zokap {
namespace {

// Hosts expect the count to wrap at 32, as it does in the processor's shift.
uint32_t lowBits(int32_t count) { return (1U << (count & 31)) - 1; }

}  // namespace

// With 16 bits, at most 8 wanted and both ends negative, end is 16, count 8, mask 255 and shift 8.
// A reversed range gives a count of zero or less, which isUsable() turns down.
BitWindow bmpBitRangeMask(int32_t bits, int32_t maxBits, int32_t lowBit, int32_t highBit) {
  // Widened before the addition, which would overflow for a highBit of INT32_MAX.
  const int64_t end = highBit < 0 ? bits : int64_t{highBit} + 1;
  const auto count = static_cast<int32_t>(std::min<int64_t>(end - std::max(lowBit, 0), maxBits));
  return {count, lowBits(count), static_cast<int32_t>(end - count)};
}

BitWindow grayWindow(BitmapRecord* bitmap, int32_t maxBits) {
  if (bitmap->lowBit < 0) bitmap->lowBit = 0;
  if (bitmap->highBit < 0) bitmap->highBit = bitmap->bitsPerPixel - 1;
  return bmpBitRangeMask(bitmap->bitsPerPixel, maxBits, bitmap->lowBit, bitmap->highBit);
}

std::span<const RGBQUAD> bmpGrayTable(const BitmapRecord* bitmap) {
  if (!bitmap->grayTable || !bmpHasFlag(bitmap, BMF_GRAY_TABLE)) return {};
  return {bitmap->grayTable, bitmap->grayTableLength};
}

void bmpResetBitRange(BitmapRecord* bitmap) {
  bitmap->lowBit = bitmap->savedLowBit = 0;
  bitmap->highBit = bitmap->savedHighBit = bitmap->bitsPerPixel - 1;
  bitmap->rangeLowValue = 0;
  // 16 bits give 65535, but 32 wrap to a shift of 0 and give 0.
  bitmap->rangeHighValue = lowBits(bitmap->bitsPerPixel);
  gmemFree(std::exchange(bitmap->grayTable, nullptr));
  bitmap->grayTableLength = 0;
}

Status bmpCopyBitRange(BitmapRecord* target, const BitmapRecord* source) {
  target->lowBit = source->lowBit;
  target->highBit = source->highBit;
  target->savedLowBit = source->savedLowBit;
  target->savedHighBit = source->savedHighBit;
  target->rangeLowValue = source->rangeLowValue;
  target->rangeHighValue = source->rangeHighValue;
  bmpSetFlags(target, BMF_GRAY_TABLE, source->flags);
  // Cleared, not freed: a plain duplicate of the source record would still hold the source's
  // pointer here.
  target->grayTable = nullptr;
  target->grayTableLength = 0;
  if (!source->grayTable || source->grayTableLength == 0) return STATUS_OK;

  const CheckedSize bytes = CheckedSize(source->grayTableLength) * sizeof(RGBQUAD);
  if (bytes.fits()) target->grayTable = static_cast<RGBQUAD*>(gmemAlloc(bytes.value()));
  if (!target->grayTable) return ERR_NO_MEMORY;
  std::memcpy(target->grayTable, source->grayTable, bytes.value());
  target->grayTableLength = source->grayTableLength;
  return STATUS_OK;
}

}  // namespace zokap

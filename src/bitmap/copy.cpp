/*
 * Copies bitmaps whole, by rectangle or by attributes. bmpCopy and bmpCopyRect build the result in
 * a DraftBitmap and hand it over as their last step, so an error on the way returns before either
 * record is replaced. For a rectangle, overlap finds the shared part on each axis, and copyOverlap
 * takes it row by row through a buffer, where realign moves the pixels to their new bit position.
 * bmpTrim is bmpCopyRect with the rectangle first cut to the bitmap.
 */
#include "bitmap/copy.h"

#include <algorithm>
#include <utility>

#include "bitmap/color_ref.h"
#include "bitmap/hooks.h"
#include "bitmap/packed/access.h"
#include "bitmap/record.h"
#include "bitmap/row_shift.h"
#include "bitmap/rows.h"
#include "bitmap/side_record.h"
#include "bitmap/sizes.h"
#include "runtime/owners.h"

namespace zokap {
namespace {

// Where a rectangle and a bitmap meet along one axis.
struct Overlap {
  uint32_t inSource = 0;
  uint32_t inRectangle = 0;
  uint32_t length = 0;
};

// Example: start -10, length 50 and a source of 30 give inSource 0, inRectangle 10 and length 30.
// The sum is taken in 64 bits because start + length can pass the int32_t range. A length of zero
// or less gives an empty overlap.
Overlap overlap(int32_t start, int32_t length, int32_t sourceLength) {
  const int64_t first = std::max(start, 0);
  const int64_t end = std::min<int64_t>(int64_t{start} + length, sourceLength);
  if (end <= first) return {};
  return {static_cast<uint32_t>(first), static_cast<uint32_t>(first - start), static_cast<uint32_t>(end - first)};
}

// The bytes that a stretch of columns touches in a row.
struct ByteSpan {
  uint32_t leadingBits;
  uint32_t trailingBits;
  uint32_t bytes;
};

// Ten 1-bit pixels behind 5 leading bits use 15 bits, so 2 bytes with 1 trailing bit.
ByteSpan byteSpan(int32_t bits, uint32_t column, uint32_t pixels) {
  const uint32_t leading = bmpPixelBitOffset(bits, column);
  const uint64_t used = leading + uint64_t{pixels} * static_cast<uint32_t>(bits);
  const uint64_t bytes = (used + 7) / 8;
  return {leading, static_cast<uint32_t>(bytes * 8 - used), static_cast<uint32_t>(bytes)};
}

// Moves pixels read as `from` to where `to` has them, and clears what follows them in their last byte: the source's
// padding would otherwise show as pixels of a wider target.
void realign(uint8_t* row, int32_t bits, uint32_t pixels, ByteSpan from, ByteSpan to) {
  const int32_t shift = static_cast<int32_t>(from.leadingBits) - static_cast<int32_t>(to.leadingBits);
  uint8_t& last = row[to.bytes - 1];
  // 12-bit samples fill a byte from its low bits, so the padding is at the top: a single sample
  // that starts at bit 0 ends in a byte masked with 0x0F. The other depths keep the high bits.
  if (bits == 12) {
    if (shift != 0) bmpShift12Row(row, pixels, shift);
    last &= static_cast<uint8_t>(0xFF >> to.trailingBits);
  } else {
    if (shift != 0) bmpShiftBitRow(row, from.bytes, shift);
    last &= static_cast<uint8_t>(0xFF << to.trailingBits);
  }
}

Status copyOverlap(BitmapRecord* target, BitmapRecord* source, Overlap columns, Overlap rows) {
  // realign indexes the last byte of the span, so it must not be reached with an empty one.
  if (columns.length == 0 || rows.length == 0) return STATUS_OK;
  const int32_t bits = source->bitsPerPixel;
  const ByteSpan from = byteSpan(bits, columns.inSource, columns.length);
  const ByteSpan to = byteSpan(bits, columns.inRectangle, columns.length);
  auto work = HeapArray<uint8_t>::zeroed(size_t{std::max(from.bytes, to.bytes)} + 1);
  if (!work) return ERR_NO_MEMORY;

  const BitmapLock lock(source);
  for (uint32_t i = 0; i < rows.length; ++i) {
    TRY_OK(bmpReadRowPart(source, work.data(), rows.inSource + i, columns.inSource, from.bytes));
    realign(work.data(), bits, columns.length, from, to);
    TRY_OK(bmpWriteRowPart(target, work.data(), rows.inRectangle + i, columns.inRectangle, to.bytes));
  }
  return STATUS_OK;
}

// The rectangle's corner becomes the new origin, so a left of 30 moves the side record by -30.
Status moveSideRecord(BitmapRecord* target, BitmapRecord* source, int32_t left, int32_t top) {
  if (!thrHookTable.bmpHookCopySideRecord) return STATUS_OK;
  bmpDropSideRecord(target);
  // Negated in 64 bits, since -INT32_MIN overflows int32_t.
  const auto negated = [](int32_t value) { return static_cast<int32_t>(-int64_t{value}); };
  const Status answer = thrHookTable.bmpHookCopySideRecord(target, source, negated(left), negated(top));
  // Cleared so that the abandoned draft does not refer to whatever a failed hook left here.
  if (answer != STATUS_OK) target->sideRecord = nullptr;
  return answer;
}

Status copyRowsThroughBuffer(BitmapRecord* target, BitmapRecord* source) {
  // One buffer serves both bitmaps, so it takes the longer of the two line lengths.
  auto work = HeapArray<uint8_t>::zeroed(std::max(source->bytesPerLine, target->bytesPerLine));
  if (!work) return ERR_NO_MEMORY;
  for (uint32_t row = 0; row < bmpHeight(source); ++row) {
    TRY_OK(bmpReadRow(source, work.data(), row));
    TRY_OK(bmpWriteRow(target, work.data(), row));
  }
  return STATUS_OK;
}

Status copyRowsDirectly(BitmapRecord* target, const BitmapRecord* source) {
  for (uint32_t row = 0; row < bmpHeight(source); ++row) TRY_OK(bmpWriteRow(target, bmpRowAddress(source, row), row));
  return STATUS_OK;
}

}  // namespace

// The target needs its final depth, colour order and palette before this call, because the colour
// references are matched against them.
Status bmpCopyAttributes(BitmapRecord* target, const BitmapRecord* source) {
  if (!target || !source) return ERR_BAD_ARGUMENT;
  bmpSetFlags(target, BMF_ATTRIBUTE_1 | BMF_ATTRIBUTE_2, source->flags);
  target->attributeWord1 = source->attributeWord1;
  target->attributeWord2 = source->attributeWord2;
  target->attributeWord3 = source->attributeWord3;
  target->attributeWord4 = source->attributeWord4;
  target->colorRef1 = bmpResolveColor(target, source, source->colorRef1);
  target->colorRef2 = bmpResolveColor(target, source, source->colorRef2);
  return STATUS_OK;
}

Status bmpCopyRows(BitmapRecord* target, BitmapRecord* source) {
  if (!bmpIsAllocated(target) || !bmpIsAllocated(source)) return ERR_NO_BITMAP;
  if (target == source) return STATUS_OK;
  if (bmpHasFlag(target, BMF_PACKED) && bmpHasFlag(source, BMF_PACKED)) return packCopyRows(target, source);

  const BitmapLock sourceLock(source);
  const BitmapLock targetLock(target);
  // Row 0 speaks for the whole bitmap: without an address for it, every row goes through
  // bmpReadRow.
  return bmpRowAddress(source, 0) ? copyRowsDirectly(target, source) : copyRowsThroughBuffer(target, source);
}

// Built aside, as a rectangle is, so that a copy that fails leaves the target's record as it was.
Status bmpCopy(BitmapRecord* target, BitmapRecord* source) {
  if (!target || !bmpIsAllocated(source)) return ERR_BAD_ARGUMENT;
  if (target == source) return STATUS_OK;
  DraftBitmap copy;
  TRY_OK(bmpCreateLike(copy.get(), source, source->width, source->height, source->bitsPerPixel, OWN_ALL));
  TRY_OK(bmpCopyRows(copy.get(), source));
  copy.moveTo(target);
  return STATUS_OK;
}

Status bmpCopyRect(BitmapRecord* target, BitmapRecord* source, int32_t left, int32_t top, int32_t width,
                   int32_t height) {
  if (!bmpIsAllocated(source)) return ERR_BAD_ARGUMENT;
  DraftBitmap copy;
  TRY_OK(bmpCreateLike(copy.get(), source, width, height, source->bitsPerPixel, OWN_ALL));
  TRY_OK(moveSideRecord(copy.get(), source, left, top));
  TRY_OK(copyOverlap(copy.get(), source, overlap(left, width, source->width), overlap(top, height, source->height)));
  if (target && target != source) {
    copy.moveTo(target);
  } else {
    copy.replace(source);
  }
  return STATUS_OK;
}

// With left -10, width 50 and a bitmap 30 wide, the copy starts at 0 and is 30 wide, so no blank
// border is added.
Status bmpTrim(BitmapRecord* bitmap, int32_t left, int32_t top, int32_t width, int32_t height) {
  if (!bmpIsAllocated(bitmap)) return ERR_BAD_ARGUMENT;
  const auto keptWidth = static_cast<int32_t>(overlap(left, width, bitmap->width).length);
  const auto keptHeight = static_cast<int32_t>(overlap(top, height, bitmap->height).length);
  return bmpCopyRect(nullptr, bitmap, std::max(left, 0), std::max(top, 0), keptWidth, keptHeight);
}

}  // namespace zokap

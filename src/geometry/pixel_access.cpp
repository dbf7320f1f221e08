#include "geometry/pixel_access.h"

#include <algorithm>
#include <cstring>

#include "bitmap/packed/access.h"
#include "bitmap/packed/reshape.h"
#include "bitmap/rows.h"
#include "bitmap/sizes.h"
#include "bitmap/strip/access.h"
#include "bitmap/swap_file.h"
#include "bitmap/transpose.h"
#include "runtime/owners.h"

namespace zokap {
namespace {

// Eight pixels of any depth fill whole bytes.
constexpr uint32_t GROUP_PIXELS = 8;

// The bytes that `count` pixels touch from `column` on.
uint32_t spannedBytes(int32_t bits, uint32_t column, uint32_t count) {
  const uint64_t length = uint64_t{count} * static_cast<uint32_t>(bits);
  return static_cast<uint32_t>(divideUp(bmpPixelBitOffset(bits, column) + length, 8));
}

// The status of a swap file transfer that had to move `bytes`.
Status movedAll(int32_t moved, uint32_t bytes, Status otherwise) {
  if (moved == ERR_SEEK) return ERR_SEEK;
  return std::cmp_equal(moved, bytes) ? STATUS_OK : otherwise;
}

template <int Bits>
Status putSwapFileUnit(BitmapRecord* bitmap, uint32_t row, uint32_t column, const uint8_t* units, uint32_t index) {
  uint8_t group[Bits]{};
  uint8_t* place = group + bmpPixelBytes(Bits, column % GROUP_PIXELS);
  const uint32_t offset = bmpPixelOffset(bitmap, row, column);
  const uint32_t bytes = spannedBytes(Bits, column, 1);
  if constexpr (geoColumnWidth(Bits) * Bits % 8 != 0) {
    TRY_OK(movedAll(bmpSwapRead(bitmap, place, offset, bytes), bytes, ERR_WRITE));
  }
  geoPutColumnUnit<Bits>(group, column % GROUP_PIXELS, units, index);
  return movedAll(bmpSwapWrite(bitmap, place, offset, bytes), bytes, ERR_WRITE);
}

template <int Bits>
Status putColumn(BitmapRecord* bitmap, const uint8_t* units, uint32_t column, uint32_t count, bool upward) {
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t row = upward ? count - 1 - k : k;
    if (uint8_t* pixels = bmpRowAddress(bitmap, row)) {
      geoPutColumnUnit<Bits>(pixels, column, units, k);
    } else {
      if (!bmpHasFlag(bitmap, BMF_SWAP_FILE)) return ERR_NO_MEMORY;
      TRY_OK(putSwapFileUnit<Bits>(bitmap, row, column, units, k));
    }
  }
  return STATUS_OK;
}

Status putPackedColumn(BitmapRecord* bitmap, const uint8_t* units, uint32_t column, uint32_t count, bool upward) {
  const uint32_t first = column - column % GROUP_PIXELS;
  const uint32_t pixels = std::min(GROUP_PIXELS, bmpWidth(bitmap) - first);
  for (uint32_t k = 0; k < count; ++k) {
    TRY_OK(packWriteBits(bitmap, packRowEntry(bitmap, upward ? count - 1 - k : k), units + k, first, pixels));
  }
  return STATUS_OK;
}

// The bits of a pixel that carry no colour.
uint64_t extraBits(const BitmapRecord* bitmap) {
  constexpr uint64_t TOP_BIT = 0x8000;
  constexpr uint64_t FOURTH_BYTE = 0xFF00'0000;
  constexpr uint64_t FOURTH_WORD = 0xFFFF'0000'0000'0000;
  switch (bitmap->bitsPerPixel) {
    case 16:
      return bitmap->colorOrder == ORDER_GRAY ? 0 : TOP_BIT;
    case 32:
      return FOURTH_BYTE;
    case 64:
      return FOURTH_WORD;
    default:
      return 0;
  }
}

// The bits of a byte that come before bit `offset` of the row's bit stream.
uint8_t bitsBefore(int32_t depth, uint32_t offset) {
  return static_cast<uint8_t>(depth < 8 ? ~(0xFFU >> offset) : ~(0xFFU << offset));
}

uint8_t merged(uint8_t kept, uint8_t fresh, uint8_t keepMask) {
  return static_cast<uint8_t>((kept & keepMask) | (fresh & ~keepMask));
}

// The bytes of a range of at least one pixel, and the bits of the row that they must not replace.
class RowRange {
 public:
  RowRange(int32_t bits, const uint8_t* pixels, uint32_t start, uint32_t end, uint64_t keepInPixel)
      : bytes_(pixels + bmpPixelBytes(bits, start), spannedBytes(bits, start, end - start)),
        pixelBytes_(bmpPixelBytes(bits, 1)),
        keepInPixel_(keepInPixel),
        keepInFirst_(bitsBefore(bits, bmpPixelBitOffset(bits, start))) {
    if (const uint32_t offset = bmpPixelBitOffset(bits, end)) keepInLast_ = ~bitsBefore(bits, offset) & 0xFF;
  }

  uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }
  const uint8_t* data() const { return bytes_.data(); }
  bool keepsAnything() const { return (keepInPixel_ | keepInFirst_ | keepInLast_) != 0; }

  void mergeInto(uint8_t* row) const {
    if (keepInPixel_ != 0) {
      for (uint32_t i = 0; i < size(); ++i) {
        row[i] = merged(row[i], bytes_[i], static_cast<uint8_t>(keepInPixel_ >> i % pixelBytes_ * 8));
      }
      return;
    }
    const uint32_t last = size() - 1;
    const uint8_t oldFirst = row[0];
    const uint8_t oldLast = row[last];
    std::memcpy(row, data(), size());
    row[0] = merged(oldFirst, row[0], keepInFirst_);
    row[last] = merged(oldLast, row[last], keepInLast_);
  }

 private:
  Bytes bytes_;
  uint32_t pixelBytes_;
  uint64_t keepInPixel_;
  uint8_t keepInFirst_;
  uint8_t keepInLast_ = 0;
};

Status putSwapFileRange(const BitmapRecord* bitmap, const RowRange& range, uint32_t offset) {
  const uint32_t size = range.size();
  if (!range.keepsAnything()) return movedAll(bmpSwapWrite(bitmap, range.data(), offset, size), size, ERR_WRITE);
  const auto scratch = HeapArray<uint8_t>::uninitialised(size);
  if (!scratch) return ERR_NO_MEMORY;
  TRY_OK(movedAll(bmpSwapRead(bitmap, scratch.data(), offset, size), size, ERR_READ));
  range.mergeInto(scratch.data());
  return movedAll(bmpSwapWrite(bitmap, scratch.data(), offset, size), size, ERR_WRITE);
}

Status putRange(BitmapRecord* bitmap, const RowRange& range, uint32_t row, uint32_t column) {
  if (!bmpHasFlag(bitmap, BMF_MEMORY)) return putSwapFileRange(bitmap, range, bmpPixelOffset(bitmap, row, column));
  uint8_t* pixels = bmpHasFlag(bitmap, BMF_STRIP) ? stripPixelPointer(bitmap, row, 0) : bmpRowAddress(bitmap, row);
  if (!pixels) return ERR_NO_MEMORY;
  range.mergeInto(pixels + bmpPixelBytes(bitmap->bitsPerPixel, column));
  return STATUS_OK;
}

}  // namespace

Status geoGetPixel(BitmapRecord* bitmap, uint8_t* bytes, uint32_t row, uint32_t column) {
  if (bmpHasFlag(bitmap, BMF_STRIP) && !stripSelect(bitmap, row)) return ERR_NO_MEMORY;
  return bmpReadRowPart(bitmap, bytes, row, column, spannedBytes(bitmap->bitsPerPixel, column, 1));
}

Status geoPutColumn(BitmapRecord* bitmap, const uint8_t* units, uint32_t column, uint32_t count, bool upward) {
  if (bmpHasFlag(bitmap, BMF_PACKED)) return putPackedColumn(bitmap, units, column, count, upward);
  if (bmpHasFlag(bitmap, BMF_STRIP)) return stripAccessColumn(bitmap, units, column, count, upward);
  Status result = ERR_BAD_BITS_PER_PIXEL;
  withDepth(bitmap->bitsPerPixel,
            [&](auto depth) { result = putColumn<depth()>(bitmap, units, column, count, upward); });
  return result;
}

Status geoPutRowRanges(BitmapRecord* bitmap, const uint8_t* pixels, uint32_t row, uint32_t columnOffset,
                       const uint32_t* ranges, uint32_t valueCount, bool keepExtra) {
  if (bmpHasFlag(bitmap, BMF_PACKED)) return packSetColumnBits(bitmap, pixels, row, columnOffset, ranges, valueCount);
  if (!bmpIsValidDepth(bitmap->bitsPerPixel)) return STATUS_OK;
  for (uint32_t i = 0; i + 1 < valueCount; i += 2) {
    const uint32_t start = ranges[i];
    const uint32_t end = ranges[i + 1];
    if (start >= end) continue;
    const RowRange range(bitmap->bitsPerPixel, pixels, start, end, keepExtra ? extraBits(bitmap) : 0);
    TRY_OK(putRange(bitmap, range, row, columnOffset + start));
  }
  return STATUS_OK;
}

}  // namespace zokap

/*
 * Makes quarter turns in a fresh bitmap that takes the old one's place at the end, and half turns
 * within the bitmap itself. A quarter turn first settles whether to work from a plain copy, then
 * picks a loop by how the source is stored: packed, strip, addressable rows in bands, or one row
 * at a time. All but the strip loop share one mapping, in which a source row becomes a target
 * column. The hook is called once the pixels are done, before any replacement.
 */
#include "geometry/turn.h"

#include <algorithm>
#include <array>

#include "bitmap/hooks.h"
#include "bitmap/packed/reshape.h"
#include "bitmap/progress.h"
#include "bitmap/record.h"
#include "bitmap/sizes.h"
#include "bitmap/storage.h"
#include "bitmap/strip/turn.h"
#include "bitmap/transpose.h"
#include "geometry/flip.h"
#include "geometry/pixel_access.h"
#include "geometry/trigonometry.h"
#include "geometry/work_row.h"

namespace zokap {
namespace {

// Compressed bitmaps up to this many plain bytes are turned through a plain copy.
constexpr uint64_t COPY_LIMIT = 18'000'000;

// Source rows turned together: their current cache lines stay in the first-level cache, and each visit to a target row
// fills more than a line.
constexpr uint32_t BAND_ROWS = 32;

// Target rows lie too far apart for the processor to fetch them ahead by itself.
constexpr uint32_t PREFETCH_ROWS = 16;
constexpr uint32_t CACHE_LINE_BYTES = 64;

// Where the stored rows of a source go in the target.
struct QuarterTurn {
  BitmapRecord* source;
  BitmapRecord* target;
  bool clockwise;  // as stored, with row 0 on top

  // A mirrored view shows the stored rows in the opposite sense, so the direction is reversed for
  // it.
  QuarterTurn(BitmapRecord* from, BitmapRecord* to, bool clockwiseAsViewed)
      : source(from), target(to), clockwise(clockwiseAsViewed != geoIsMirrored(from->viewPerspective)) {}

  // Clockwise, a source 4 wide and 3 high has its row 2 become target column 0 and its column 0
  // become target row 0, so the bottom left pixel lands at the top left.
  uint32_t sourceRow(uint32_t targetColumn) const {
    return clockwise ? bmpHeight(source) - 1 - targetColumn : targetColumn;
  }
  uint32_t targetRow(uint32_t sourceColumn) const {
    return clockwise ? sourceColumn : bmpWidth(source) - 1 - sourceColumn;
  }
};

// A 24-bit pixel moves faster as a whole word. The fourth byte is harmless where the source has another pixel to read
// it from and the next store overwrites it. Answers the rows done.
size_t gatherWords(uint8_t* to, std::span<const uint8_t* const> rows, uint32_t x) {
  // The last row is left to the caller, because its fourth byte would land behind the band, and in
  // the last band behind the row's final pixel.
  const size_t count = rows.size() - 1;
#pragma GCC unroll 8
  for (size_t i = 0; i < count; ++i) store<uint32_t>(to + 3 * i, load<uint32_t>(rows[i] + size_t{3} * x));
  return count;
}

template <int Bits>
void turnBand(const QuarterTurn turn, uint32_t firstColumn, std::span<const uint8_t* const> rows) {
  const uint32_t width = bmpWidth(turn.source);
  const uint32_t offset = bmpPixelBytes(Bits, firstColumn);
  const size_t bytes = rows.size() * Bits / 8;
  for (uint32_t x = 0; x < width; ++x) {
    if (x + PREFETCH_ROWS < width) {
      const uint8_t* ahead = bmpRowAddress(turn.target, turn.targetRow(x + PREFETCH_ROWS)) + offset;
      // The end is included because a band may start inside a cache line: 32 pixels of 32 bits are
      // 128 bytes, yet can touch three lines, and get prefetches at 0, 64 and 128.
      for (size_t i = 0; i <= bytes; i += CACHE_LINE_BYTES) __builtin_prefetch(ahead + i, 1);
    }
    uint8_t* targetRow = bmpRowAddress(turn.target, turn.targetRow(x));
    // The last source column has no pixel behind it to fill a four-byte load, so it goes pixel by
    // pixel, as do other depths and the row that gatherWords leaves over.
    size_t i = Bits == 24 && x + 1 < width ? gatherWords(targetRow + offset, rows, x) : 0;
    for (; i < rows.size(); ++i) copyPixel<Bits>(targetRow, firstColumn + static_cast<uint32_t>(i), rows[i], x);
  }
}

// For sources whose rows have addresses.
Status turnByBands(const QuarterTurn& turn, Progress progress) {
  TRY_OK(progress.begin());
  const uint32_t columns = bmpWidth(turn.target);
  for (uint32_t first = 0; first < columns; first += BAND_ROWS) {
    const uint32_t count = std::min(BAND_ROWS, columns - first);
    std::array<const uint8_t*, BAND_ROWS> rows{};
    for (uint32_t i = 0; i < count; ++i) rows[i] = bmpRowAddress(turn.source, turn.sourceRow(first + i));
    withDepth(turn.source->bitsPerPixel, [&](auto depth) { turnBand<depth()>(turn, first, {rows.data(), count}); });
    for (uint32_t i = 0; i < count; ++i) TRY_OK(progress.advance());
  }
  return STATUS_OK;
}

// For any source.
Status turnByColumns(const QuarterTurn& turn, Progress progress) {
  const uint32_t length = bmpWidth(turn.source);
  const uint32_t columns = bmpWidth(turn.target);
  WorkRow row;
  ColumnGatherer gatherer;
  TRY_OK(row.attach(turn.source));
  TRY_OK(gatherer.prepare(length, columns, turn.source->bitsPerPixel));

  TRY_OK(progress.begin());
  for (uint32_t column = 0; column < columns; ++column) {
    TRY_OK(row.load(turn.sourceRow(column)));
    if (const uint8_t* units = gatherer.add(row.pixels(), column)) {
      // Counter-clockwise, source column 0 belongs in the last target row, hence the reversed
      // order.
      TRY_OK(geoPutColumn(turn.target, units, column, length, !turn.clockwise));
    }
    TRY_OK(progress.advance());
  }
  return STATUS_OK;
}

Status turnPixels(BitmapRecord* source, BitmapRecord* target, bool clockwise, uint32_t start, uint32_t end) {
  // Packed and strip sources are handed on before the lock is taken; for the others it is held
  // until the chosen loop returns.
  if (bmpHasFlag(source, BMF_PACKED)) return geoTurnPacked90(source, target, clockwise, start, end);
  if (bmpHasFlag(source, BMF_STRIP)) return stripTurn90(source, target, clockwise, start, end);
  const BitmapLock lock(source);
  const bool banded = geoColumnWidth(source->bitsPerPixel) == 1 && bmpRowAddress(source, 0);
  const QuarterTurn turn(source, target, clockwise);
  const Progress progress(bmpHeight(source), start, end);
  return banded ? turnByBands(turn, progress) : turnByColumns(turn, progress);
}

}  // namespace

Status geoTurnPacked90(BitmapRecord* source, BitmapRecord* target, bool clockwise, uint32_t progressStart,
                       uint32_t progressEnd) {
  const QuarterTurn turn(source, target, clockwise);
  packReserveHeap(target, source->dataSize);
  const auto states = HeapArray<PackedColumnState>::uninitialised(target->height);
  if (!states) return ERR_NO_MEMORY;
  // Each state is tied to the target row of its source column, which settles the direction, so the
  // loop below adds columns from left to right either way. The memory starts uninitialised, so
  // every state must be set.
  for (uint32_t x = 0; x < states.size(); ++x) states[x] = {.entry = packRowEntry(target, turn.targetRow(x))};

  Progress progress(bmpHeight(source), progressStart, progressEnd);
  TRY_OK(progress.begin());
  for (uint32_t column = 0; column < bmpWidth(target); ++column) {
    const RunList runs = packStoredRuns(source, packRowEntry(source, turn.sourceRow(column)));
    TRY_OK(packColumnsToRows(target, states.data(), runs));
    TRY_OK(progress.advance());
  }
  TRY_OK(packFlushColumns(target, states.data()));
  packTrimHeap(target);
  return STATUS_OK;
}

Status geoTurn90(BitmapRecord* bitmap, bool clockwise, uint32_t progressStart, uint32_t progressEnd) {
  if (!bmpIsAllocated(bitmap)) return ERR_NO_BITMAP;
  BitmapRecord* source = bitmap;
  DraftBitmap plainCopy(OWN_STORAGE);
  // 9000 bytes by 2000 rows is exactly the limit and is still copied. The product is formed in 64
  // bits since it can outgrow 32.
  if (geoIsCompressed(bitmap) && uint64_t{bitmap->bytesPerLine} * bmpHeight(bitmap) <= COPY_LIMIT) {
    TRY_OK(bmpCopyWithStorage(plainCopy.get(), bitmap, false, false));
    source = plainCopy.get();
  }

  if (bmpCheckSize(source->height, source->width, source->bitsPerPixel) != STATUS_OK) return ERR_NO_MEMORY;
  DraftBitmap target(OWN_STORAGE);
  TRY_OK(bmpCreateLike(target.get(), source, source->height, source->width, source->bitsPerPixel, OWN_STORAGE));
  std::swap(target->xResolution, target->yResolution);
  TRY_OK(turnPixels(source, target.get(), clockwise, progressStart, progressEnd));

  // The hook is given clockwise angles as positive, unlike geoRotatePoint.
  const int32_t angle = clockwise ? QUARTER_TURN : -QUARTER_TURN;
  // The hook sees the turned draft along with the width and height from before the turn. It can
  // still refuse the turn of a compressed bitmap within the limit, because `source` is then the
  // plain copy.
  const Status answer = thrCallHook(thrHookTable.geoHookRotate, target.get(), source->width, source->height, angle);
  // The hook cannot call off a turn that was made in compressed storage.
  if (answer == STATUS_OK || geoIsCompressed(source)) target.replace(bitmap);
  return answer;
}

Status geoTurn180(BitmapRecord* bitmap, uint32_t progressStart, uint32_t progressEnd) {
  if (!bmpIsAllocated(bitmap)) return ERR_NO_BITMAP;
  if (bmpHasFlag(bitmap, BMF_STRIP)) return stripFlip(bitmap, progressStart, progressEnd, true);
  const BitmapLock lockForHook(bitmap);
  // The pixels are exchanged in place, so they stay turned whatever the hook answers afterwards.
  TRY_OK(geoExchangeRows(bitmap, true, progressStart, progressEnd));
  return thrCallHook(thrHookTable.geoHookRotate, bitmap, bitmap->width, bitmap->height, HALF_TURN);
}

}  // namespace zokap

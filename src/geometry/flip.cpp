/*
 * Exchanges, mirrors and inverts the rows of a bitmap, by a route that depends on its storage.
 * Packed bitmaps can have table entries swapped instead of pixels; elsewhere a WorkRow loads a
 * row, lets it be changed and stores it again. The loops over a bitmap's rows go through repeat,
 * where a failing step or progress call ends the work at once. geoFlip and geoReverse work on rows
 * as stored, and the AsViewed pair chooses between them by the view perspective.
 */
#include "geometry/flip.h"

#include <algorithm>
#include <cstring>

#include "bitmap/hooks.h"
#include "bitmap/mirror.h"
#include "bitmap/packed/reshape.h"
#include "bitmap/record.h"
#include "bitmap/sizes.h"
#include "bitmap/strip/store.h"
#include "bitmap/strip/turn.h"
#include "geometry/perspective_codes.h"
#include "geometry/work_row.h"

namespace zokap {
namespace {

// Calls step(0) to step(count - 1), each as one unit of progress.
template <class Step>
Status repeat(uint32_t count, Progress progress, Step step) {
  TRY_OK(progress.begin());
  for (uint32_t i = 0; i < count; ++i) {
    TRY_OK(step(i));
    // This can fail after the step itself has been carried out, so a caller that undoes its work
    // must count that step as done.
    TRY_OK(progress.advance());
  }
  return STATUS_OK;
}

template <class Change>
Status changeRowsInPlace(BitmapRecord* bitmap, Change change) {
  const BitmapLock lock(bitmap);
  WorkRow row;
  TRY_OK(row.attach(bitmap));
  return repeat(bmpHeight(bitmap), Progress(bmpHeight(bitmap)), [&](uint32_t y) {
    TRY_OK(row.load(y));
    change(row.pixels());
    return row.store();
  });
}

// Leaves the change of each row to `change`. Strips need memory to be coded again, and so would taking that back; their
// coded data is therefore kept until the end.
template <class Change>
Status changeRows(BitmapRecord* bitmap, Change change) {
  if (!bmpHasFlag(bitmap, BMF_STRIP)) return changeRowsInPlace(bitmap, change);
  // The copy is complete before the first row changes, so a failure to make it leaves the bitmap
  // as it was.
  DraftBitmap kept(OWN_STORAGE);
  TRY_OK(bmpCreateLike(kept.get(), bitmap, bitmap->width, bitmap->height, bitmap->bitsPerPixel, OWN_STORAGE));
  TRY_OK(stripCopyStore(kept.get(), bitmap));
  const Status result = changeRowsInPlace(bitmap, change);
  // Only a lack of memory brings the copy back; any other failure is passed on with the rows as
  // they then stand.
  if (result == ERR_NO_MEMORY) kept.replace(bitmap);
  return result;
}

void mirrorRow(const BitmapRecord* bitmap, uint8_t* row) { geoMirrorRow(row, bmpWidth(bitmap), bitmap->bitsPerPixel); }

void swapBytes(uint8_t* a, uint8_t* b, uint32_t count) {
  struct Chunk {
    uint8_t bytes[32];
  };
  // For 100 bytes this swaps three chunks of 32 and leaves 4 to swap_ranges. The two rows must not
  // overlap, as memcpy demands.
  for (; count >= sizeof(Chunk); count -= sizeof(Chunk), a += sizeof(Chunk), b += sizeof(Chunk)) {
    const auto kept = load<Chunk>(a);
    std::memcpy(a, b, sizeof(Chunk));
    store<Chunk>(b, kept);
  }
  std::swap_ranges(a, a + count, b);
}

// A middle row is work only when it is mirrored.
uint32_t pairCount(const BitmapRecord* bitmap, bool mirror) { return (bmpHeight(bitmap) + (mirror ? 1 : 0)) / 2; }

// Only the table's entries change places. The middle row is no unit of progress.
Status exchangePackedRows(BitmapRecord* bitmap, bool mirror, Progress progress) {
  const uint32_t height = bmpHeight(bitmap);
  const auto mirrorIfAsked = [&](uint32_t row) { return mirror ? packReverseRow(bitmap, row) : STATUS_OK; };
  // The first call mirrors the top row before it goes down, the second the row that has just come
  // up, so each of the two is mirrored once.
  const auto exchange = [&](uint32_t top) {
    TRY_OK(mirrorIfAsked(top));
    std::swap(*packRowEntry(bitmap, top), *packRowEntry(bitmap, height - 1 - top));
    return mirrorIfAsked(top);
  };
  // With 5 rows, 0 and 4 and then 1 and 3 change places; row 2 stays and is at most mirrored.
  TRY_OK(repeat(height / 2, progress, exchange));
  return height % 2 != 0 ? mirrorIfAsked(height / 2) : STATUS_OK;
}

// Exchanges rows from both ends inwards, a pair at a time. A middle row pairs with itself.
class PairExchanger {
 public:
  PairExchanger(BitmapRecord* bitmap, bool mirror) : bitmap_(bitmap), lock_(bitmap), mirror_(mirror) {}

  Status run(Progress progress) {
    TRY_OK(upper_.attach(bitmap_));
    TRY_OK(lower_.attach(bitmap_));
    return repeat(pairCount(bitmap_, mirror_), progress, [this](uint32_t top) {
      TRY_OK(exchange(top));
      // Counted only after a successful exchange, so undo leaves out a pair that failed, which
      // exchange has already tried to put back. A pair whose progress call fails is counted and
      // gets undone.
      ++pairsDone_;
      return STATUS_OK;
    });
  }

  // Takes back what `run` has done, as far as the storage lets it.
  void undo() {
    while (pairsDone_ > 0) ignore(exchange(--pairsDone_));
  }

 private:
  // A second call for the same pair restores it, mirrored or not, and undo relies on this. With 5
  // rows, top 2 has bottom 2, so the row is mirrored and stored once instead of being swapped.
  Status exchange(uint32_t top) {
    const uint32_t bottom = bmpHeight(bitmap_) - 1 - top;
    TRY_OK(upper_.load(top));
    if (bottom == top) {
      mirrorRow(bitmap_, upper_.pixels());
      return upper_.store();
    }
    TRY_OK(lower_.load(bottom));
    const Status result = swapAndStore();
    if (result != STATUS_OK) ignore(swapAndStore());  // else one row would be there twice and the other lost
    return result;
  }

  Status swapAndStore() {
    if (mirror_) {
      mirrorRow(bitmap_, upper_.pixels());
      mirrorRow(bitmap_, lower_.pixels());
    }
    swapBytes(upper_.pixels(), lower_.pixels(), bitmap_->bytesPerLine);
    TRY_OK(upper_.store());
    return lower_.store();
  }

  BitmapRecord* bitmap_;
  // Declared before the work rows, so it is released only after they are destroyed.
  BitmapLock lock_;
  bool mirror_;
  WorkRow upper_;
  WorkRow lower_;
  uint32_t pairsDone_ = 0;
};

Status reverseRows(BitmapRecord* bitmap) {
  if (!bmpHasFlag(bitmap, BMF_PACKED)) return changeRows(bitmap, [&](uint8_t* row) { mirrorRow(bitmap, row); });
  const uint32_t height = bmpHeight(bitmap);
  return repeat(height, Progress(height), [&](uint32_t row) { return packReverseRow(bitmap, row); });
}

}  // namespace

Status geoExchangeRows(BitmapRecord* bitmap, bool mirror, uint32_t progressStart, uint32_t progressEnd) {
  const Progress progress(pairCount(bitmap, mirror), progressStart, progressEnd);
  if (bmpHasFlag(bitmap, BMF_PACKED)) return exchangePackedRows(bitmap, mirror, progress);
  return PairExchanger(bitmap, mirror).run(progress);
}

Status geoExchangeRowsOrUndo(BitmapRecord* bitmap, bool mirror) {
  if (bmpHasFlag(bitmap, BMF_PACKED)) return geoExchangeRows(bitmap, mirror);
  PairExchanger exchanger(bitmap, mirror);
  const Status result = exchanger.run(Progress(pairCount(bitmap, mirror)));
  if (result != STATUS_OK) exchanger.undo();
  return result;
}

Status geoFlip(BitmapRecord* bitmap) {
  if (!bmpIsAllocated(bitmap)) return ERR_NO_BITMAP;
  if (bmpHasFlag(bitmap, BMF_STRIP)) return stripFlip(bitmap, 0, PROGRESS_DONE, false);
  // Held until the hook has returned, not just for the exchange. The hook runs only after success,
  // and its status becomes the result.
  const BitmapLock lockForHook(bitmap);
  TRY_OK(geoExchangeRows(bitmap, false));
  return thrCallHook(thrHookTable.geoHookFlip, bitmap);
}

Status geoReverse(BitmapRecord* bitmap) {
  if (!bmpIsAllocated(bitmap)) return ERR_NO_BITMAP;
  const BitmapLock lockForHook(bitmap);
  TRY_OK(reverseRows(bitmap));
  return thrCallHook(thrHookTable.geoHookReverse, bitmap);
}

Status geoFlipAsViewed(BitmapRecord* bitmap) {
  if (!bitmap) return ERR_NO_BITMAP;
  if (!vpIsValid(bitmap->viewPerspective)) return ERR_BAD_ARGUMENT;
  // In a turned view the stored rows appear as columns, so a flip from top to bottom there is a
  // mirroring of each stored row.
  return vpIsTurned(bitmap->viewPerspective) ? geoReverse(bitmap) : geoFlip(bitmap);
}

Status geoReverseAsViewed(BitmapRecord* bitmap) {
  if (!bitmap) return ERR_NO_BITMAP;
  return vpIsTurned(bitmap->viewPerspective) ? geoFlip(bitmap) : geoReverse(bitmap);
}

Status geoCopyRowsReversed(const uint8_t* source, uint8_t* destination, uint32_t width, uint32_t height, int32_t bits) {
  const auto stride = static_cast<size_t>(bmpLineBytes(width, static_cast<uint32_t>(bits)));
  for (uint32_t y = 0; y < height; ++y) {
    // Of 3 rows, row 0 lands in row 2; with the mirroring, the copy is the source turned by 180
    // degrees. Source and destination share one line length and must not overlap.
    uint8_t* row = destination + (height - 1 - y) * stride;
    std::memcpy(row, source + y * stride, stride);
    geoMirrorRow(row, width, bits);
  }
  return STATUS_OK;
}

int32_t geoInvert(BitmapRecord* bitmap) {
  if (!bmpIsAllocated(bitmap)) return 0;
  const QuietProgress quiet;
  const Status result = changeRows(bitmap, [bytes = bitmap->bytesPerLine](uint8_t* row) {
    // Whole bytes are inverted whatever the depth, 0x0F to 0xF0 for instance. In a palette bitmap
    // this changes the indices and leaves the colour table alone.
    for (uint8_t& byte : MutableBytes(row, bytes)) byte = static_cast<uint8_t>(~byte);
  });
  return result == STATUS_OK ? 1 : 0;
}

}  // namespace zokap

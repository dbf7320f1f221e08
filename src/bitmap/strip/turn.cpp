/*
 * Rebuilds strip-stored bitmaps reversed or turned by a quarter, passing the pixels through
 * uncompressed row buffers. A flip copies row by row into a draft bitmap that takes the original's
 * place at the end. A turn works on bands of up to 16 columns: one is gathered from all source
 * rows, transposed in memory and written as that many consecutive rows. Both fill the target from
 * row 0 on, so a strip is complete before the next one is begun.
 */
#include "bitmap/strip/turn.h"

#include <algorithm>

#include "bitmap/hooks.h"
#include "bitmap/mirror.h"
#include "bitmap/progress.h"
#include "bitmap/record.h"
#include "bitmap/rows.h"
#include "bitmap/sizes.h"
#include "bitmap/strip/store.h"
#include "bitmap/transpose.h"
#include "runtime/checked.h"
#include "runtime/owners.h"

namespace zokap {
namespace {

// A band of columns turns into as many rows as a strip has.
constexpr uint32_t BAND_COLUMNS = STRIP_ROWS;

size_t bandStride(const BitmapRecord* bitmap, uint32_t columns) {
  return static_cast<size_t>(bmpLineBytes(columns, bmpBits(bitmap)));
}

}  // namespace

Status stripFlip(BitmapRecord* bitmap, uint32_t progressStart, uint32_t progressEnd, bool mirror) {
  auto row = HeapArray<uint8_t>::zeroed(bitmap->bytesPerLine);
  if (!row) return ERR_NO_MEMORY;
  DraftBitmap flipped(OWN_STORAGE);
  TRY_OK(bmpCreateLike(flipped.get(), bitmap, bitmap->width, bitmap->height, bitmap->bitsPerPixel, OWN_STORAGE));

  const uint32_t height = bmpHeight(bitmap);
  Progress progress(height, progressStart, progressEnd);
  TRY_OK(progress.begin());
  for (uint32_t y = 0; y < height; ++y) {
    // Descending source rows stay within one strip for up to 16 reads, so it need not be expanded
    // anew for each row.
    TRY_OK(bmpReadRow(bitmap, row.data(), height - 1 - y));
    if (mirror) geoMirrorRow(row.data(), bmpWidth(bitmap), bitmap->bitsPerPixel);
    TRY_OK(bmpWriteRow(flipped.get(), row.data(), y));
    TRY_OK(progress.advance());
  }
  flipped.replace(bitmap);
  // The bitmap already holds the flipped rows here, so an error from the hook does not mean that
  // the flip was undone.
  return thrCallHook(thrHookTable.geoHookFlip, bitmap);
}

Status stripReadBand(BitmapRecord* bitmap, uint8_t* band, uint32_t firstColumn, uint32_t pixels) {
  // Counts from a byte boundary: at 1 bit `firstColumn` has to be a multiple of 8. Four columns
  // take 1 byte at 1 bit and 12 at 24 bits.
  const auto bytes = static_cast<uint32_t>(bmpTouchedBytes(pixels, bmpBits(bitmap)));
  for (uint32_t row = 0; row < bmpHeight(bitmap); ++row, band += bandStride(bitmap, pixels)) {
    TRY_OK(bmpReadRowPart(bitmap, band, row, firstColumn, bytes));
  }
  return STATUS_OK;
}

Status stripTurn90(BitmapRecord* source, BitmapRecord* target, bool clockwise, uint32_t progressStart,
                   uint32_t progressEnd) {
  auto band = HeapArray<uint8_t>::zeroed(CheckedSize(bandStride(source, BAND_COLUMNS)) * bmpHeight(source));
  auto turned = HeapArray<uint8_t>::zeroed(CheckedSize(target->bytesPerLine) * BAND_COLUMNS);
  if (!band || !turned) return ERR_NO_MEMORY;

  // Bands begin at multiples of their width, so that 1-bit ones begin with a whole byte. They are taken in the order
  // that fills the target from its first row on.
  const bool leftToRight = clockwise != geoIsMirrored(source->viewPerspective);
  const uint32_t bands = (bmpWidth(source) + BAND_COLUMNS - 1) / BAND_COLUMNS;
  Progress progress(bands, progressStart, progressEnd);
  TRY_OK(progress.begin());
  for (uint32_t i = 0, targetRow = 0; i < bands; ++i) {
    // Going right to left, the narrow band comes first: of 20 columns, 16 to 19 fill target rows 0
    // to 3, then 0 to 15 fill rows 4 to 19.
    const uint32_t firstColumn = (leftToRight ? i : bands - 1 - i) * BAND_COLUMNS;
    const uint32_t columns = std::min(BAND_COLUMNS, bmpWidth(source) - firstColumn);
    TRY_OK(stripReadBand(source, band.data(), firstColumn, columns));
    TRY_OK(geoTransposeBits(band.data(), turned.data(), leftToRight, columns, bmpHeight(source), source->bitsPerPixel));
    // The turned rows stand at the target's own stride, so one write from column 0 runs on through
    // all of them, padding included.
    TRY_OK(bmpWriteRowPart(target, turned.data(), targetRow, 0, columns * target->bytesPerLine));
    targetRow += columns;
    TRY_OK(progress.advance());
  }
  return STATUS_OK;
}

}  // namespace zokap

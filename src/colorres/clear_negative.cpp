/*
 * Sets every sample with its sign bit set to 0 and then drops the signed flag. Bitmaps with a
 * palette get a new, cleared palette and keep their pixels; all others are rewritten row by row.
 * Clearing a row twice changes nothing more, which is why an interrupted run can start over.
 */
#include "colorres/clear_negative.h"

#include "bitmap/progress.h"
#include "bitmap/rows.h"
#include "bitmap/sizes.h"
#include "colorres/bitmap_colors.h"

namespace zokap {
namespace {

template <int Bits>
void clearSamples(uint8_t* row, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t sample = getSample<Bits>(row, i);
    // The top bit is the sign: at 8 bits 0x80 becomes 0 and 0x7F stays, at 12 bits the border is
    // 0x800.
    setSample<Bits>(row, i, sample >> (Bits - 1) != 0 ? 0 : sample);
  }
}

void clearRow(const BitmapRecord& bitmap, uint8_t* row) {
  switch (bitmap.bitsPerPixel) {
    case 12:
      return crsClearNegative12(row, bmpWidth(&bitmap));
    case 16:
      return crsClearNegative16(row, bmpWidth(&bitmap));
    case 24:
    case 32:
      // Counts bytes, not pixels, so the fourth byte of a 32-bit pixel and any padding are treated
      // as well.
      return crsClearNegative8(row, bitmap.bytesPerLine);
    default:
      return crsClearNegative16(row, bitmap.bytesPerLine / 2);
  }
}

Status clearPixels(BitmapRecord& bitmap, Progress& progress) {
  const auto row = HeapArray<uint8_t>::zeroed(bitmap.bytesPerLine);
  if (!row) return ERR_NO_MEMORY;
  const BitmapLock lock(&bitmap);
  const uint32_t height = bmpHeight(&bitmap);

  TRY_OK(progress.begin());
  for (uint32_t y = 0; y < height; ++y) {
    TRY_OK(bmpReadRow(&bitmap, row.data(), y));
    clearRow(bitmap, row.data());
    TRY_OK(bmpWriteRow(&bitmap, row.data(), y));
    // Done before the last progress call, so that a stop there does not leave a finished bitmap
    // marked as signed.
    if (y + 1 == height) bmpSetFlags(&bitmap, BMF_SIGNED, 0);
    TRY_OK(progress.advance());
  }
  return STATUS_OK;
}

Status clearPalette(BitmapRecord& bitmap, const Progress& progress) {
  TRY_OK(progress.begin());
  PaletteQuads entries = crsPaletteOf(bitmap);
  const uint32_t count = crsPaletteSizeOf(bitmap);
  crsClearNegativePalette(entries.data(), count);
  PaletteHandle cleared = palCreate(entries.data(), count);
  if (!cleared) return ERR_NO_MEMORY;

  // The old palette is deleted only once its successor exists, so running out of memory leaves the
  // bitmap unchanged.
  palDelete(std::exchange(bitmap.palette, cleared));
  bmpSetFlags(&bitmap, BMF_SIGNED, 0);
  return progress.report(PROGRESS_DONE);
}

}  // namespace

Status crsClearNegative(BitmapRecord* bitmap) {
  if (!bmpIsAllocated(bitmap)) return ERR_NO_BITMAP;
  const bool is555 = bitmap->bitsPerPixel == 16 && bitmap->colorOrder != ORDER_GRAY;
  if (!bmpHasFlag(bitmap, BMF_SIGNED) || is555) return bmpReportNothingToDo();

  Progress progress(bmpHeight(bitmap));
  return isPaletteDepth(bitmap->bitsPerPixel) ? clearPalette(*bitmap, progress) : clearPixels(*bitmap, progress);
}

void crsClearNegative8(uint8_t* samples, uint32_t count) { clearSamples<8>(samples, count); }
void crsClearNegative12(uint8_t* samples, uint32_t count) { clearSamples<12>(samples, count); }
void crsClearNegative16(uint8_t* samples, uint32_t count) { clearSamples<16>(samples, count); }

void crsClearNegativePalette(RGBQUAD* entries, uint32_t count) {
  for (RGBQUAD& entry : std::span(entries, count)) {
    // The channels go one by one because the reserved byte must stay as it is.
    for (uint8_t* channel : {&entry.rgbRed, &entry.rgbGreen, &entry.rgbBlue}) crsClearNegative8(channel, 1);
  }
}

}  // namespace zokap

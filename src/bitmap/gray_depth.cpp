/*
 * Converts a bitmap to grey samples of 8, 12 or 16 bits. grayChangeDepth has describe gather in a
 * GraySource what the rows need, createGray set up a draft, and convertRows fill it; the draft
 * replaces the original only after the last row. Palette and colour pixels first become grey
 * levels of 8 or 16 bits, which are then brought to the new depth if it differs. Deep grey samples
 * go straight through the routines of gray_rows with a bit window and perhaps a table.
 */
#include "bitmap/gray_depth.h"

#include <array>
#include <span>
#include <utility>

#include "bitmap/bit_range.h"
#include "bitmap/copy.h"
#include "bitmap/gray_rows.h"
#include "bitmap/palette.h"
#include "bitmap/progress.h"
#include "bitmap/record.h"
#include "bitmap/rows.h"
#include "bitmap/sizes.h"
#include "bitmap/storage.h"
#include "runtime/owners.h"

namespace zokap {
namespace {

// What turns the pixels of one bitmap into grey samples.
struct GraySource {
  uint32_t width = 0;
  int32_t bits = 0;
  bool blueFirst = false;
  // Entries past the bitmap's colour count stay 0, so pixels with such an index come out black.
  std::array<uint8_t, MAX_PALETTE_ENTRIES> paletteLevels{};

  // For a source that holds deep grey samples already.
  bool isDeepGray = false;
  const RGBQUAD* table = nullptr;
  BitWindow window{};

  // The precision of the grey levels that its colours give.
  int32_t levelBits() const { return bits >= 48 ? 16 : 8; }
};

// The right depth alone is not enough: a 12-bit bitmap whose highBit is 9 still has to be
// stretched to the full range. A negative highBit passes as the full range.
bool isUnchanged(const BitmapRecord* bitmap, int32_t bits) {
  return bitmap->colorOrder == ORDER_GRAY && bitmap->bitsPerPixel == bits && !bmpGrayTable(bitmap).data() &&
         bitmap->lowBit <= 0 && (bitmap->highBit < 0 || bitmap->highBit == bits - 1);
}

Status readPaletteLevels(const BitmapRecord* bitmap, GraySource& source) {
  PaletteQuads quads;
  if (bmpGetPaletteQuads(bitmap, 0, bitmap->colorCount, quads.data()) != STATUS_OK) return ERR_NO_BITMAP;
  for (uint32_t i = 0; i < bitmap->colorCount; ++i) source.paletteLevels[i] = static_cast<uint8_t>(grayLevel(quads[i]));
  return STATUS_OK;
}

Status readBitRange(const BitmapRecord* bitmap, int32_t newBits, GraySource& source) {
  const std::span<const RGBQUAD> table = bmpGrayTable(bitmap);
  source.table = table.data();
  // With a table the windowed value is an index into it, so the source's depth is given here
  // instead of the new one. A mask of 1023 needs a table of at least 1024 entries.
  source.window = bmpBitRangeMask(source.bits, source.table ? source.bits : newBits, bitmap->lowBit, bitmap->highBit);
  const bool tableIsShort = source.table && table.size() <= source.window.mask;
  return source.window.isUsable() && !tableIsShort ? STATUS_OK : ERR_BAD_ARGUMENT;
}

Status describe(const BitmapRecord* bitmap, int32_t newBits, GraySource& source) {
  source.width = bmpWidth(bitmap);
  source.bits = bitmap->bitsPerPixel;
  source.blueFirst = bitmap->colorOrder == ORDER_BGR;
  source.isDeepGray = isDeepGray(bmpBits(bitmap), bitmap->colorOrder);
  if (source.bits <= MAX_PALETTE_BITS) return readPaletteLevels(bitmap, source);
  return source.isDeepGray ? readBitRange(bitmap, newBits, source) : STATUS_OK;
}

// Channel 0, 1 or 2 of a colour pixel, in the order of storage.
template <int Bits>
uint32_t channel(const uint8_t* pixel, uint32_t index) {
  // The three fields begin at bits 0, 5 and 10.
  if constexpr (Bits == 16) {
    return widenField(getSample<16>(pixel, 0) >> (5 * index) & FIELD_MASK);
  } else {
    return getSample<(Bits >= 48 ? 16 : 8)>(pixel, index);
  }
}

template <int Bits, bool BlueFirst>
void colorsToLevels(const uint8_t* pixel, uint8_t* levels, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x, pixel += Bits / 8) {
    const uint32_t red = channel<Bits>(pixel, BlueFirst ? 2 : 0);
    const uint32_t blue = channel<Bits>(pixel, BlueFirst ? 0 : 2);
    setSample<(Bits >= 48 ? 16 : 8)>(levels, x, grayLevel(red, channel<Bits>(pixel, 1), blue));
  }
}

void pixelsToLevels(const GraySource& source, const uint8_t* row, uint8_t* levels) {
  withDepth(source.bits, [&]<int Bits>(Depth<Bits>) {
    if constexpr (Bits <= MAX_PALETTE_BITS) {
      for (uint32_t x = 0; x < source.width; ++x) levels[x] = source.paletteLevels[getSample<Bits>(row, x)];
    } else if constexpr (Bits == 24) {
      grayRow24To8(row, levels, source.width, source.blueFirst);
    } else if constexpr (Bits >= 16) {
      (source.blueFirst ? colorsToLevels<Bits, true> : colorsToLevels<Bits, false>)(row, levels, source.width);
    }
  });
}

// The results share one signature, so they fit one pointer type. A fromBits other than 12 is taken
// as 16.
auto deepGrayConverter(int32_t fromBits, int32_t toBits) {
  if (toBits == 8) return fromBits == 12 ? grayRow12To8 : grayRow16To8;
  if (toBits == 12) return fromBits == 12 ? grayRow12To12 : grayRow16To12;
  return fromBits == 12 ? grayRow12To16 : grayRow16To16;
}

// `levels` is scratch for a row of 16-bit samples.
void convertRow(const GraySource& source, const uint8_t* row, uint8_t* levels, uint8_t* out, int32_t bits) {
  // Example: 24-bit colour goes straight to `out` for 8 bits, but for 12 it passes through 8-bit
  // levels in the scratch row, as a row cannot be widened in place. 48-bit colour for 8 bits
  // passes through 16-bit levels, which are then narrowed from the range of bits 0 to 15.
  if (source.isDeepGray) {
    deepGrayConverter(source.bits, bits)(source.width, source.table, row, out, source.window);
  } else if (source.levelBits() == bits) {
    pixelsToLevels(source, row, out);
  } else if (source.levelBits() == 8) {
    pixelsToLevels(source, row, levels);
    (bits == 12 ? grayRow8To12 : grayRow8To16)(levels, out, source.width);
  } else {
    pixelsToLevels(source, row, levels);
    deepGrayConverter(16, bits)(source.width, nullptr, levels, out, bmpBitRangeMask(16, bits, 0, 15));
  }
}

Status createGray(BitmapRecord* gray, const BitmapRecord* original, int32_t bits) {
  // 0 bits ask for 8 with the grey palette.
  TRY_OK(bmpCreate(gray, MEM_MEMORY, original->width, original->height, bits == 8 ? 0 : bits, ORDER_GRAY, nullptr,
                   original->viewPerspective));
  if (bits != 8) bmpResetBitRange(gray);
  gray->xResolution = original->xResolution;
  gray->yResolution = original->yResolution;
  return bmpCopyAttributes(gray, original);
}

Status convertRows(BitmapRecord* gray, BitmapRecord* original, const GraySource& source) {
  auto row = HeapArray<uint8_t>::zeroed(original->bytesPerLine);
  // Two bytes a pixel hold the deepest levels, those of 16 bits.
  auto levels = HeapArray<uint8_t>::zeroed(size_t{source.width} * sizeof(uint16_t));
  if (!row || !levels) return ERR_NO_MEMORY;

  const BitmapLock lock(original);
  Progress progress(bmpHeight(original));
  TRY_OK(progress.begin());
  for (uint32_t y = 0; y < bmpHeight(original); ++y) {
    const uint8_t* stored = bmpRowAddress(original, y);
    // The original may have no row address, and then the row is read into the buffer. The grey
    // bitmap lies in plain memory and is written in place.
    if (!stored) TRY_OK(bmpReadRow(original, row.data(), y));
    convertRow(source, stored ? stored : row.data(), levels.data(), bmpRowAddress(gray, y), gray->bitsPerPixel);
    // An error here abandons the draft, and the original keeps its pixels.
    TRY_OK(progress.advance());
  }
  return STATUS_OK;
}

}  // namespace

Status grayChangeDepth(BitmapRecord* bitmap, int32_t bits) {
  if (!bmpIsAllocated(bitmap)) return ERR_NO_BITMAP;
  if (bits != 8 && bits != 12 && bits != 16) return ERR_BAD_ARGUMENT;
  if (isUnchanged(bitmap, bits)) return bmpReportNothingToDo();

  GraySource source;
  TRY_OK(describe(bitmap, bits, source));
  DraftBitmap gray;
  TRY_OK(createGray(gray.get(), bitmap, bits));
  TRY_OK(convertRows(gray.get(), bitmap, source));
  // Moved only once every row is done: earlier, a failed conversion would take the side record
  // away with the draft. Clearing the original's pointer keeps the two records from both holding
  // it.
  gray->sideRecord = std::exchange(bitmap->sideRecord, nullptr);
  gray.replace(bitmap);
  return STATUS_OK;
}

}  // namespace zokap

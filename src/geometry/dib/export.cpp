/*
 * Turns a bitmap into a DIB in one global memory block: header, colour table, then rows from the
 * bottom up. layOut settles the sizes and offsets first, and the later steps work from its Layout.
 * Copying spares the bitmap by working on a converted or turned draft where needed. Moving
 * converts row by row, reuses the bitmap's own block where it can, and frees the bitmap on
 * success. Both return 0 on failure.
 */
#include "geometry/dib/export.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "bitmap/bit_range.h"
#include "bitmap/record.h"
#include "bitmap/rows.h"
#include "bitmap/sizes.h"
#include "colorres/bitmap_conversion.h"
#include "colorres/row_conversion.h"
#include "geometry/dib/header.h"
#include "geometry/dib/locked_block.h"
#include "geometry/perspective.h"
#include "geometry/perspective_codes.h"
#include "runtime/owners.h"

namespace zokap {
namespace {

using platform::GlobalBlock;

constexpr uint32_t V4_HEADER_BYTES = 108;
constexpr uint32_t V5_HEADER_BYTES = 124;
constexpr size_t COLOR_SPACE_OFFSET = 56;
constexpr uint32_t LCS_SRGB = fourCc("BGRs");

uint32_t headerBytes(uint32_t headerKind) {
  if (headerKind == DIBH_V4) return V4_HEADER_BYTES;
  return headerKind == DIBH_V5 ? V5_HEADER_BYTES : DIB_INFO_HEADER_BYTES;
}

// Rounds up to a depth that the DIB can have: 2 bits become 4, and 5 become 8. Grey of 16 bits
// goes to 24, because a 16-bit DIB pixel holds colour fields; 64 bits come down to 32.
int32_t dibDepth(const BitmapRecord* bitmap) {
  const int32_t bits = bitmap->bitsPerPixel;
  if (bits == 1) return 1;
  if (bits <= 4) return 4;
  if (bits <= 8) return 8;
  if (bits == 16 && bitmap->colorOrder != ORDER_GRAY) return 16;
  return bits == 32 || bits == 64 ? 32 : 24;
}

bool needsConversion(const BitmapRecord* bitmap) {
  return dibDepth(bitmap) != bitmap->bitsPerPixel ||
         (bitmap->bitsPerPixel > MAX_PALETTE_BITS && bitmap->colorOrder != ORDER_BGR);
}

// Whether the stored rows are the DIB's, in one order or the other.
bool isUpright(const BitmapRecord* bitmap) {
  return bitmap->viewPerspective == VP_TOP_LEFT || bitmap->viewPerspective == VP_BOTTOM_LEFT;
}

Status makeUpright(BitmapRecord* bitmap) {
  return isUpright(bitmap) ? STATUS_OK : vpChange(nullptr, bitmap, VP_BOTTOM_LEFT);
}

// Adds half the divisor to round to the nearest: 96 dots per inch give 3780. The 64-bit result
// lets layOut see when it is too large for the header.
int64_t pixelsPerMeter(int32_t dotsPerInch) {
  return (dotsPerInch * TENTHS_OF_MM_PER_METER + TENTHS_OF_MM_PER_INCH / 2) / TENTHS_OF_MM_PER_INCH;
}

// The DIB of a bitmap, all but its rows.
struct Layout {
  BITMAPINFOHEADER info{};
  PaletteQuads colors{};

  uint32_t stride() const { return info.biSizeImage / static_cast<uint32_t>(info.biHeight); }
  size_t rowsOffset() const { return info.biSize + info.biClrUsed * sizeof(RGBQUAD); }
  size_t size() const { return rowsOffset() + info.biSizeImage; }
};

// Nothing when a DIB's fields cannot hold the numbers.
std::optional<Layout> layOut(const BitmapRecord* bitmap, uint32_t headerKind) {
  const int64_t across = pixelsPerMeter(bitmap->xResolution);
  const int64_t down = pixelsPerMeter(bitmap->yResolution);
  if (!std::in_range<int32_t>(across) || !std::in_range<int32_t>(down)) return std::nullopt;

  Layout layout;
  BITMAPINFOHEADER& info = layout.info;
  info.biSize = headerBytes(headerKind);
  info.biWidth = bitmap->width;
  info.biHeight = bitmap->height;
  info.biPlanes = 1;
  info.biBitCount = static_cast<uint16_t>(dibDepth(bitmap));
  info.biXPelsPerMeter = static_cast<int32_t>(across);
  info.biYPelsPerMeter = static_cast<int32_t>(down);
  // These are the sizes after makeUpright, so a turned bitmap of 640 by 480 gives a DIB 480 wide.
  // The image size depends on the row length and must follow the swap.
  if (vpIsTurned(bitmap->viewPerspective)) {
    std::swap(info.biWidth, info.biHeight);
    std::swap(info.biXPelsPerMeter, info.biYPelsPerMeter);
  }
  info.biSizeImage = bmpImageSize(info.biWidth, info.biHeight, info.biBitCount);
  if (info.biBitCount <= MAX_PALETTE_BITS) {
    info.biClrUsed = std::min(bitmap->colorCount, 1U << info.biBitCount);
    palGetQuads(bitmap->palette, 0, info.biClrUsed, layout.colors.data());
  }
  const CheckedSize size = CheckedSize(layout.rowsOffset()) + info.biSizeImage;
  if (info.biSizeImage == 0 || !size.fits<uint32_t>()) return std::nullopt;
  return layout;
}

// Completes a block whose rows are in place. Their padding is cleared, since it may hold anything.
void finishBlock(uint8_t* dib, const Layout& layout) {
  const BITMAPINFOHEADER& info = layout.info;
  // Clears the whole header, so that V4 and V5 fields beyond BITMAPINFOHEADER are 0 unless set
  // below.
  std::memset(dib, 0, info.biSize);
  store<BITMAPINFOHEADER>(dib, info);
  if (info.biSize == V5_HEADER_BYTES) store<uint32_t>(dib + COLOR_SPACE_OFFSET, LCS_SRGB);
  std::memcpy(dib + info.biSize, layout.colors.data(), info.biClrUsed * sizeof(RGBQUAD));

  const uint32_t stride = layout.stride();
  const uint32_t wholeBytes = bmpPixelBytes(info.biBitCount, static_cast<uint32_t>(info.biWidth));
  const uint32_t oddBits = bmpPixelBitOffset(info.biBitCount, static_cast<uint32_t>(info.biWidth));
  // Without padding, row[wholeBytes] would lie beyond the row. Otherwise that byte keeps its
  // leading oddBits: a 1-bit row of 10 pixels has one whole byte and 2 odd bits, so in a stride of
  // 4 the second byte is masked with 0xC0 and the last two become 0.
  if (wholeBytes == stride) return;
  for (uint8_t* row = dib + layout.rowsOffset(); row != dib + layout.size(); row += stride) {
    row[wholeBytes] &= static_cast<uint8_t>(~(0xFFU >> oddBits));
    std::fill(row + wholeBytes + 1, row + stride, uint8_t{0});
  }
}

Status prepareConverter(RowConverter& converter, const BitmapRecord* bitmap, const Layout& layout) {
  RowConversion conversion{
      .source = {bmpBits(bitmap), bitmap->colorOrder, layout.colors.data()},
      .destination = {layout.info.biBitCount, ORDER_BGR, layout.colors.data()},
      .lowBit = bitmap->lowBit,
      .highBit = bitmap->highBit,
      .destinationColors = layout.info.biClrUsed,
  };
  if (bitmap->colorOrder == ORDER_GRAY && bitmap->bitsPerPixel > MAX_PALETTE_BITS) {
    const auto table = bmpGrayTable(bitmap);
    const BitWindow window = bmpBitRangeMask(bitmap->bitsPerPixel, 16, bitmap->lowBit, bitmap->highBit);
    // The table needs an entry for the window's largest value, so a mask of 4095 takes at least
    // 4096 entries. Having no table is accepted.
    if (table.data() && table.size() <= window.mask) return ERR_BAD_ARGUMENT;
    conversion.source.palette = table.data();
    conversion.flags = CRS_SRC_GRAY | CRS_SRC_WINDOW;
  }
  return converter.prepare(conversion);
}

Status writeRows(uint8_t* rows, BitmapRecord* bitmap, const Layout& layout) {
  const uint32_t stride = layout.stride();
  RowConverter converter;
  HeapArray<uint8_t> unconverted;
  if (needsConversion(bitmap)) {
    TRY_OK(prepareConverter(converter, bitmap, layout));
    // Conversion runs in place, so the buffer must hold the longer of the two rows: 16-bit grey
    // grows from two bytes a pixel to three.
    unconverted = HeapArray<uint8_t>::zeroed(std::max(stride, bitmap->bytesPerLine));
    if (!unconverted) return ERR_NO_MEMORY;
  }

  const BitmapLock lock(bitmap);
  const uint32_t height = bmpHeight(bitmap);
  for (uint32_t i = 0; i < height; ++i, rows += stride) {
    // The DIB begins with the bottom row, so a top-left bitmap is read from its end: with 100
    // rows, i = 0 fetches row 99.
    const uint32_t row = bitmap->viewPerspective == VP_BOTTOM_LEFT ? i : height - 1 - i;
    TRY_OK(bmpReadRow(bitmap, unconverted ? unconverted.data() : rows, row));
    if (!unconverted) continue;
    converter.convert(unconverted.data(), bmpWidth(bitmap));
    std::memcpy(rows, unconverted.data(), stride);
  }
  return STATUS_OK;
}

Status fillBlock(GlobalBlock dib, BitmapRecord* bitmap, const Layout& layout) {
  const LockedBlock block(dib);
  if (block.bytes().empty()) return ERR_NO_MEMORY;
  // The layout already has the upright sizes, so the bitmap must be turned before its rows are
  // read.
  TRY_OK(makeUpright(bitmap));
  TRY_OK(writeRows(block.bytes().data() + layout.rowsOffset(), bitmap, layout));
  finishBlock(block.bytes().data(), layout);
  return STATUS_OK;
}

// The bitmap is turned upright only once the block is there, so that the likeliest failure leaves it as it was.
GlobalBlock newBlock(BitmapRecord* bitmap, const Layout& layout) {
  const GlobalBlock dib = platform::allocateBlock(layout.size(), false);
  if (!dib || fillBlock(dib, bitmap, layout) == STATUS_OK) return dib;
  platform::freeBlock(dib);
  return 0;
}

// rearrangeStorage only shifts the rows, so they must already have the DIB's order and format, in
// a global block that is not the caller's.
bool ownsDibRows(const BitmapRecord* bitmap) {
  return bmpHasFlag(bitmap, BMF_GLOBAL) && !bmpHasFlag(bitmap, BMF_CALLER_MEMORY) &&
         bitmap->viewPerspective == VP_BOTTOM_LEFT && !needsConversion(bitmap);
}

bool resizeStorage(BitmapRecord* bitmap, size_t bytes) {
  const GlobalBlock resized = platform::resizeBlock(bitmap->storageHandle, bytes, false);
  if (resized) bitmap->storageHandle = resized;
  return resized != 0;
}

bool rearrangeStorage(const BitmapRecord* bitmap, const Layout& layout) {
  const LockedBlock block(bitmap->storageHandle);
  uint8_t* dib = block.bytes().data();
  if (!dib) return false;
  // The rows move first, because the header and colours may overwrite the place where they stood.
  // The old and new ranges may overlap, hence memmove.
  std::memmove(dib + layout.rowsOffset(), dib + bitmap->viewOffset, layout.info.biSizeImage);
  finishBlock(dib, layout);
  return true;
}

// Makes the DIB in the bitmap's own block, which grows before the rows move and shrinks only afterwards.
GlobalBlock takeBlock(BitmapRecord* bitmap, const Layout& layout) {
  const size_t oldSize = platform::blockSize(bitmap->storageHandle);
  if (oldSize < layout.size() && !resizeStorage(bitmap, layout.size())) return 0;
  if (!rearrangeStorage(bitmap, layout)) return 0;
  if (oldSize > layout.size()) resizeStorage(bitmap, layout.size());  // slack that stays does no harm
  bitmap->flags |= BMF_CALLER_MEMORY;                                 // so that freeing the record spares the block
  // Read from the record again, since a resize may have changed the handle.
  return bitmap->storageHandle;
}

Status convertForDib(BitmapRecord* converted, BitmapRecord* bitmap) {
  const int32_t bits = dibDepth(bitmap);
  const uint32_t flags = bits <= MAX_PALETTE_BITS ? CRSB_OPTIMIZED : CRSB_BGR;
  TRY_OK(crsConvertBitmapEx(bitmap, converted, bits, flags, nullptr, nullptr, 0, nullptr, nullptr));
  converted->xResolution = bitmap->xResolution;
  converted->yResolution = bitmap->yResolution;
  return makeUpright(converted);
}

}  // namespace

GlobalBlock dibCopyBitmapToDib(BitmapRecord* bitmap, uint32_t headerKind) {
  if (!bmpIsAllocated(bitmap)) return 0;
  DraftBitmap copy;
  if (needsConversion(bitmap)) {
    if (convertForDib(copy.get(), bitmap) != STATUS_OK) return 0;
  } else if (!isUpright(bitmap)) {
    if (vpChange(copy.get(), bitmap, VP_BOTTOM_LEFT) != STATUS_OK) return 0;
  }

  // An empty draft means that the bitmap is upright and needs no conversion, so newBlock can read
  // it without turning it.
  BitmapRecord* source = bmpIsAllocated(copy.get()) ? copy.get() : bitmap;
  std::optional<Layout> layout = layOut(source, headerKind);
  if (!layout) return 0;
  for (RGBQUAD& color : layout->colors) color.rgbReserved = 0;
  return newBlock(source, *layout);
}

GlobalBlock dibMoveBitmapToDib(BitmapRecord* bitmap, uint32_t headerKind) {
  if (!bmpIsAllocated(bitmap) || bmpHasFlag(bitmap, BMF_LOCKED)) return 0;
  const std::optional<Layout> layout = layOut(bitmap, headerKind);
  if (!layout) return 0;
  const GlobalBlock dib = ownsDibRows(bitmap) ? takeBlock(bitmap, *layout) : newBlock(bitmap, *layout);
  // After takeBlock the flag set there keeps the DIB's block alive through this call. On failure
  // the caller still has the bitmap, though newBlock may have turned it upright.
  if (dib) bmpFree(bitmap);
  return dib;
}

}  // namespace zokap

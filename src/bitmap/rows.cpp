#include "bitmap/rows.h"

#include <cstring>

#include "bitmap/packed/access.h"
#include "bitmap/record.h"
#include "bitmap/strip/access.h"
#include "bitmap/swap_file.h"
#include "bitmap/tiles.h"

namespace zokap {
namespace {

// A short count from strips means that one could not be coded, which only want of memory explains.
Status transferStatus(const BitmapRecord* bitmap, int32_t moved, uint32_t wanted, Status shortFileTransfer) {
  if (moved == static_cast<int32_t>(wanted)) return STATUS_OK;
  if (moved < 0) return Status{moved};
  return bmpHasFlag(bitmap, BMF_STRIP) ? ERR_NO_MEMORY : shortFileTransfer;
}

}  // namespace

int32_t bmpGetRow(BitmapRecord* bitmap, void* buffer, uint32_t row, uint32_t bytes) {
  return bmpGetRowPart(bitmap, buffer, row, 0, bytes);
}

int32_t bmpPutRow(BitmapRecord* bitmap, const void* buffer, uint32_t row, uint32_t bytes) {
  return bmpPutRowPart(bitmap, buffer, row, 0, bytes);
}

int32_t bmpGetRowPart(BitmapRecord* bitmap, void* buffer, uint32_t row, uint32_t column, uint32_t bytes) {
  auto* out = static_cast<uint8_t*>(buffer);
  if (!bmpHasFlag(bitmap, BMF_MEMORY | BMF_SWAP_FILE)) return ERR_NO_MEMORY;
  if (bmpHasFlag(bitmap, BMF_PACKED)) return packReadRowPart(bitmap, out, packRowEntry(bitmap, row), column, bytes);
  if (bmpHasFlag(bitmap, BMF_TILED)) {
    bmpReadTiles(bitmap, out, row, column, bytes);
    return static_cast<int32_t>(bytes);
  }
  if (bmpHasFlag(bitmap, BMF_STRIP)) return stripReadRow(bitmap, out, row, column, bytes);
  return bmpReadPlain(bitmap, out, bmpPixelOffset(bitmap, row, column), bytes);
}

int32_t bmpPutRowPart(BitmapRecord* bitmap, const void* buffer, uint32_t row, uint32_t column, uint32_t bytes) {
  const auto* in = static_cast<const uint8_t*>(buffer);
  if (!bmpHasFlag(bitmap, BMF_MEMORY | BMF_SWAP_FILE)) return ERR_NO_MEMORY;
  if (bmpHasFlag(bitmap, BMF_PACKED)) return packWriteRowPart(bitmap, in, packRowEntry(bitmap, row), column, bytes);
  if (bmpHasFlag(bitmap, BMF_TILED)) {
    bmpWriteTiles(bitmap, in, row, column, bytes);
    return static_cast<int32_t>(bytes);
  }
  if (bmpHasFlag(bitmap, BMF_STRIP)) return stripWriteRow(bitmap, in, row, column, bytes);
  return bmpWritePlain(bitmap, in, bmpPixelOffset(bitmap, row, column), bytes);
}

Status bmpReadRow(BitmapRecord* bitmap, void* buffer, uint32_t row) {
  return bmpReadRowPart(bitmap, buffer, row, 0, bitmap->bytesPerLine);
}

Status bmpWriteRow(BitmapRecord* bitmap, const void* buffer, uint32_t row) {
  return bmpWriteRowPart(bitmap, buffer, row, 0, bitmap->bytesPerLine);
}

Status bmpReadRowPart(BitmapRecord* bitmap, void* buffer, uint32_t row, uint32_t column, uint32_t bytes) {
  return transferStatus(bitmap, bmpGetRowPart(bitmap, buffer, row, column, bytes), bytes, ERR_READ);
}

Status bmpWriteRowPart(BitmapRecord* bitmap, const void* buffer, uint32_t row, uint32_t column, uint32_t bytes) {
  return transferStatus(bitmap, bmpPutRowPart(bitmap, buffer, row, column, bytes), bytes, ERR_WRITE);
}

uint8_t* bmpRowAddress(const BitmapRecord* bitmap, uint32_t row) noexcept {
  if (!bitmap->data || !bmpHasFlag(bitmap, BMF_MEMORY) || bmpHasFlag(bitmap, BMF_PACKED | BMF_STRIP)) return nullptr;
  if (bmpHasFlag(bitmap, BMF_TILED)) return bmpTileRow(bitmap, row);
  return bmpPixels(bitmap) + size_t{row} * bitmap->bytesPerLine;
}

uint32_t bmpRowOffset(BitmapRecord* bitmap, uint32_t row) {
  bitmap->cachedRow = row;
  bitmap->cachedRowOffset = row * bitmap->bytesPerLine;
  return bitmap->cachedRowOffset;
}

uint32_t bmpPixelOffset(BitmapRecord* bitmap, uint32_t row, uint32_t column) {
  return bmpRowOffset(bitmap, row) + bmpPixelBytes(bitmap->bitsPerPixel, column);
}

int32_t bmpReadPlain(BitmapRecord* bitmap, void* buffer, uint32_t offset, uint32_t bytes) {
  if (bmpHasFlag(bitmap, BMF_MEMORY) && bitmap->data) {
    std::memcpy(buffer, bmpPixels(bitmap) + offset, bytes);
    return static_cast<int32_t>(bytes);
  }
  return bmpHasFlag(bitmap, BMF_SWAP_FILE) ? bmpSwapRead(bitmap, buffer, offset, bytes) : ERR_NO_MEMORY;
}

int32_t bmpWritePlain(BitmapRecord* bitmap, const void* buffer, uint32_t offset, uint32_t bytes) {
  if (bmpHasFlag(bitmap, BMF_MEMORY) && bitmap->data) {
    std::memcpy(bmpPixels(bitmap) + offset, buffer, bytes);
    return static_cast<int32_t>(bytes);
  }
  return bmpHasFlag(bitmap, BMF_SWAP_FILE) ? bmpSwapWrite(bitmap, buffer, offset, bytes) : ERR_NO_MEMORY;
}

}  // namespace zokap

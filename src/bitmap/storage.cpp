/*
 * Gives a bitmap record its pixel storage and later resizes, converts or releases it. The storage
 * flags in the record say which kind it has: bmpAllocate sets them once the memory is there, and
 * the later operations choose their path by them. Packed, tiled, strip and swap file storage is
 * passed on to functions of its own, while single mappings and global blocks are handled here. A
 * conversion builds a second bitmap, copies the rows across and only then replaces the first.
 */
#include "bitmap/storage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <utility>

#include "bitmap/copy.h"
#include "bitmap/mapping.h"
#include "bitmap/packed/table.h"
#include "bitmap/record.h"
#include "bitmap/sizes.h"
#include "bitmap/strip/store.h"
#include "bitmap/swap_file.h"
#include "bitmap/tiles.h"
#include "platform/global_blocks.h"
#include "runtime/memory.h"

namespace zokap {
namespace {

// Two more numbers by which hosts ask for MEM_MEMORY.
constexpr uint32_t MEM_MEMORY_ALIAS_1 = 0x80;
constexpr uint32_t MEM_MEMORY_ALIAS_2 = 0x100;

// A type must equal one of these as a whole. MEM_NO_SINGLE | MEM_NO_TILES is not among them, since
// it would leave allocatePixels nothing to try.
constexpr std::array STORAGE_TYPES{
    MEM_MEMORY,         MEM_CALLER,         MEM_NO_SINGLE, MEM_NO_TILES, MEM_MEMORY | MEM_NO_TILES,
    MEM_MEMORY_ALIAS_1, MEM_MEMORY_ALIAS_2, MEM_PACKED,    MEM_STRIP,    MEM_MEMORY | MEM_STRIP};

// Drops the wishes for compression that the depth cannot meet.
uint32_t typeForDepth(uint32_t type, int32_t bits) {
  // At 1 bit the request wins over every other bit, MEM_STRIP included, and the result is exactly
  // MEM_PACKED.
  if (bits == 1) return (type & MEM_PACK_REQUEST) ? MEM_PACKED : type;
  // MEM_PACKED at 8 bits loses 0x200 and becomes 0x100, which is MEM_MEMORY_ALIAS_2, so the bitmap
  // gets ordinary memory. MEM_MEMORY | MEM_STRIP likewise falls back to MEM_MEMORY.
  return type & ~(bits == 24 ? MEM_PACK_REQUEST : MEM_PACK_REQUEST | MEM_STRIP);
}

// Multiplies in 32 bits, so bmpAllocate and bmpSetHeight put a new height through bmpCheckSize
// first.
uint32_t plainSize(const BitmapRecord* bitmap, int32_t height) {
  return bitmap->bytesPerLine * static_cast<uint32_t>(height);
}

Mapping mappingOf(const BitmapRecord* bitmap) { return {bitmap->storageHandle, bmpPixels(bitmap)}; }

void setMapping(BitmapRecord* bitmap, Mapping mapping) {
  bitmap->storageHandle = mapping.handle;
  bitmap->data = mapping.view;
}

// Answers the flags that describe the new storage, or 0 when there is no memory.
uint32_t allocatePixels(BitmapRecord* bitmap, uint32_t type) {
  // Nothing is allocated: `data` stays null until bmpSetCallerMemory attaches the pixels.
  if (type == MEM_CALLER) return BMF_MEMORY | BMF_CALLER_MEMORY;
  if (type == MEM_PACKED) return packCreateTable(bitmap) ? BMF_MEMORY | BMF_PACKED : 0;
  if (type & MEM_STRIP) return stripOpen(bitmap) == STATUS_OK ? BMF_MEMORY | BMF_STRIP : 0;
  // The two aliases have neither of the MEM_NO_ bits, so they act like MEM_MEMORY: one mapping
  // first, then tiles if that fails.
  if (!(type & MEM_NO_SINGLE)) {
    setMapping(bitmap, bmpCreateMapping(bitmap->dataSize, &bitmap->viewOffset));
    if (bitmap->data) return BMF_MEMORY;
  }
  return !(type & MEM_NO_TILES) && bmpAllocateTiles(bitmap) == STATUS_OK ? BMF_MEMORY | BMF_TILED : 0;
}

// Frees nothing, so whatever the record owned must be released beforehand or belong to someone
// else. `dataSize` is left as it is.
void forgetStorage(BitmapRecord* bitmap) {
  bmpSetFlags(bitmap, STORAGE_FLAGS, 0);
  bitmap->storageHandle = 0;
  bitmap->data = nullptr;
  bitmap->viewOffset = 0;
}

void releaseMemory(BitmapRecord* bitmap) {
  if (bmpHasFlag(bitmap, BMF_GLOBAL)) {
    bmpUnlock(bitmap);
    platform::freeBlock(bitmap->storageHandle);
  } else {
    bmpReleaseMapping(mappingOf(bitmap), bitmap->viewOffset);
  }
}

bool resizeGlobalBlock(BitmapRecord* bitmap, uint32_t oldSize, uint32_t newSize) {
  // The sizes count rows only, while the block also holds the `viewOffset` bytes in front of them.
  // On failure the record keeps its old handle.
  const platform::GlobalBlock block = platform::resizeBlock(bitmap->storageHandle, bitmap->viewOffset + newSize, false);
  if (!block) return false;
  bitmap->storageHandle = block;
  // The lock works from the record, so the new handle has to be stored there first.
  const BitmapLock lock(bitmap);
  // Growing from 100 to 120 rows of 40 bytes clears 800 bytes from offset 4000 on.
  if (newSize > oldSize && bitmap->data) std::memset(bmpPixels(bitmap) + oldSize, 0, newSize - oldSize);
  return true;
}

bool resizeRows(BitmapRecord* bitmap, uint32_t oldSize, uint32_t newSize) {
  // Added in 64 bits, so that the 32-bit sums of the same two numbers further on cannot wrap.
  if (!std::in_range<uint32_t>(uint64_t{newSize} + bitmap->viewOffset)) return false;
  // Packed, tiled and strip storage has been sorted out in resize, so a bitmap without BMF_MEMORY
  // has its rows in the swap file.
  if (!bmpHasFlag(bitmap, BMF_MEMORY)) return bmpSwapResize(bitmap, bitmap->viewOffset + newSize);
  if (bmpHasFlag(bitmap, BMF_GLOBAL)) return resizeGlobalBlock(bitmap, oldSize, newSize);
  Mapping mapping = mappingOf(bitmap);
  // Works on a copy of the mapping, which goes back into the record only on success.
  if (!bmpResizeMapping(mapping, oldSize, newSize, &bitmap->viewOffset)) return false;
  setMapping(bitmap, mapping);
  return true;
}

Status resizePlain(BitmapRecord* bitmap, int32_t height) {
  // The old size comes from the record's height, so the height may change only after this.
  if (!resizeRows(bitmap, plainSize(bitmap, bitmap->height), plainSize(bitmap, height))) return ERR_NO_MEMORY;
  bitmap->height = height;
  bitmap->dataSize = plainSize(bitmap, height);
  return STATUS_OK;
}

// The special kinds are tested first because allocatePixels gives them BMF_MEMORY as well;
// resizePlain would take them for a single mapping.
Status resize(BitmapRecord* bitmap, int32_t height) {
  if (bmpHasFlag(bitmap, BMF_PACKED)) return bmpResizePacked(bitmap, height);
  if (bmpHasFlag(bitmap, BMF_TILED)) return bmpResizeTiles(bitmap, height);
  if (bmpHasFlag(bitmap, BMF_STRIP)) return stripSetHeight(bitmap, height);
  return resizePlain(bitmap, height);
}

// Tiles, swap files and caller memory all count as plain, so asking bmpSetStorage for the plain
// form leaves them as they are.
int32_t storageForm(const BitmapRecord* bitmap) {
  if (bmpHasFlag(bitmap, BMF_PACKED)) return STORAGE_PACKED;
  return bmpHasFlag(bitmap, BMF_STRIP) ? STORAGE_STRIP : STORAGE_PLAIN;
}

}  // namespace

uint8_t* bmpCreateByteTable() {
  auto* table = static_cast<uint8_t*>(gmemAlloc(BYTE_TABLE_SIZE));
  if (table) std::iota(table, table + BYTE_TABLE_SIZE, uint8_t{0});
  return table;
}

Status bmpAllocate(BitmapRecord* bitmap, uint32_t storageType) {
  // `dataSize` is no guide: it may still be that of compressed storage which the record had before.
  TRY_OK(bmpCheckSize(bitmap->width, bitmap->height, bitmap->bitsPerPixel));
  const uint32_t size = plainSize(bitmap, bitmap->height);
  // bmpCheckSize lets a width or height of 0 pass, but there would be nothing to allocate.
  if (size == 0) return ERR_INVALID_VALUE;

  forgetStorage(bitmap);
  // Set before the allocation, which reads it as the size of the mapping. Strip storage starts it
  // again at 0 and counts compressed bytes instead.
  bitmap->dataSize = size;
  const uint32_t type = typeForDepth(storageType, bitmap->bitsPerPixel);
  if (std::ranges::find(STORAGE_TYPES, type) == STORAGE_TYPES.end()) return ERR_BAD_ARGUMENT;

  bitmap->byteTable = bmpCreateByteTable();
  if (!bitmap->byteTable) return ERR_NO_MEMORY;

  const uint32_t flags = allocatePixels(bitmap, type);
  if (flags == 0) {
    // The pointer is cleared along with the memory, so that freeing the record later does not
    // release the table twice.
    gmemFree(std::exchange(bitmap->byteTable, nullptr));
    return ERR_NO_MEMORY;
  }
  bitmap->flags |= BMF_ALLOCATED | flags;
  return STATUS_OK;
}

void bmpReleaseStorage(BitmapRecord* bitmap) {
  // Caller memory comes first: it carries BMF_MEMORY too, and releaseMemory would give back pixels
  // that the bitmap does not own.
  if (bmpHasFlag(bitmap, BMF_CALLER_MEMORY)) {
    bmpUnlock(bitmap);
  } else if (bmpHasFlag(bitmap, BMF_PACKED)) {
    packFreeTable(bitmap);
  } else if (bmpHasFlag(bitmap, BMF_TILED)) {
    bmpFreeTiles(bitmap);
  } else if (bmpHasFlag(bitmap, BMF_STRIP)) {
    // stripClose refuses only depths other than 1 and 24, and stripOpen creates no store for
    // those.
    ignore(stripClose(bitmap));
  } else if (bmpHasFlag(bitmap, BMF_MEMORY)) {
    releaseMemory(bitmap);
  } else if (bmpHasFlag(bitmap, BMF_SWAP_FILE)) {
    bmpSwapFree(bitmap);
  }
  forgetStorage(bitmap);
}

Status bmpSetCallerMemory(BitmapRecord* bitmap, void* pixels, uint32_t size) {
  if (!bmpIsAllocated(bitmap) || !bmpHasFlag(bitmap, BMF_CALLER_MEMORY) || bmpHasFlag(bitmap, BMF_GLOBAL)) {
    return ERR_BAD_ARGUMENT;
  }
  // The size matters only when pixels are attached; a detaching call may pass any value.
  if (pixels && size != bitmap->dataSize) return ERR_BAD_ARGUMENT;
  bitmap->data = pixels;
  return STATUS_OK;
}

Status bmpCopyWithStorage(BitmapRecord* copy, BitmapRecord* source, bool packed, bool strip) {
  if (!source) return ERR_NO_BITMAP;
  // The flags are changed on a local copy, so the source goes on describing the storage it really
  // has.
  BitmapRecord pattern = *source;
  bmpSetFlags(&pattern, BMF_PACKED, packed ? uint32_t{BMF_PACKED} : 0);
  bmpSetFlags(&pattern, BMF_STRIP, strip ? uint32_t{BMF_STRIP} : 0);
  TRY_OK(bmpCreateLike(copy, &pattern, source->width, source->height, source->bitsPerPixel, OWN_STORAGE));

  const Status result = bmpCopyRows(copy, source);
  // A half-filled copy is taken apart again here, so the caller has nothing to free after a
  // failure.
  if (result != STATUS_OK) bmpFreeParts(copy, OWN_STORAGE);
  return result;
}

Status bmpSetStorage(BitmapRecord* bitmap, int32_t form) {
  if (!bmpIsAllocated(bitmap)) return ERR_NO_BITMAP;
  if (form < STORAGE_PLAIN || form > STORAGE_STRIP) return ERR_BAD_ARGUMENT;
  if (form == storageForm(bitmap)) return STATUS_OK;

  // The bitmap is untouched until replace, so a failed copy leaves it as it was.
  DraftBitmap converted(OWN_STORAGE);
  TRY_OK(bmpCopyWithStorage(converted.get(), bitmap, form == STORAGE_PACKED, form == STORAGE_STRIP));
  converted.replace(bitmap);
  // Tests the new storage, since replace has already run.
  if (bmpHasFlag(bitmap, BMF_PACKED)) packTrimHeap(bitmap);
  return STATUS_OK;
}

Status bmpTogglePacked(BitmapRecord* bitmap) {
  if (!bmpIsAllocated(bitmap) || bitmap->bitsPerPixel != 1) return ERR_NO_BITMAP;
  return bmpSetStorage(bitmap, storageForm(bitmap) == STORAGE_PLAIN ? STORAGE_PACKED : STORAGE_PLAIN);
}

Status bmpSetHeight(BitmapRecord* bitmap, int32_t height) {
  if (!bmpIsAllocated(bitmap)) return ERR_NO_BITMAP;
  if (bmpHasFlag(bitmap, BMF_LOCKED | BMF_CALLER_MEMORY)) return ERR_BAD_ARGUMENT;
  if (height == bitmap->height) return STATUS_OK;
  if (height < 1) return ERR_INVALID_VALUE;
  TRY_OK(bmpCheckSize(bitmap->width, height, bitmap->bitsPerPixel));

  TRY_OK(resize(bitmap, height));
  // The cached row may lie beyond the new end. Row 0 at offset 0 is right for any height.
  bitmap->cachedRow = 0;
  bitmap->cachedRowOffset = 0;
  return STATUS_OK;
}

Status bmpUpdateDataSize(BitmapRecord* bitmap) {
  if (!bmpIsAllocated(bitmap)) return ERR_NO_BITMAP;
  if (bmpHasFlag(bitmap, BMF_PACKED)) return packDataSize(bitmap);
  if (bmpHasFlag(bitmap, BMF_STRIP)) return stripDataSize(bitmap);
  // Tiled and swapped bitmaps come here as well, and count as if their rows lay in one piece.
  bitmap->dataSize = plainSize(bitmap, bitmap->height);
  return STATUS_OK;
}

}  // namespace zokap

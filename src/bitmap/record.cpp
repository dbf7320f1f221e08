#include "bitmap/record.h"

#include <cstring>
#include <utility>

#include "bitmap/bit_range.h"
#include "bitmap/copy.h"
#include "bitmap/hooks.h"
#include "bitmap/palette.h"
#include "bitmap/pixels.h"
#include "bitmap/side_record.h"
#include "bitmap/sizes.h"
#include "bitmap/storage.h"
#include "platform/global_blocks.h"
#include "runtime/memory.h"
#include "runtime/thread_record.h"

namespace zokap {
namespace {

constexpr int32_t DEFAULT_RESOLUTION = 150;
constexpr int32_t DEFAULT_RANGE_FACTOR = 100;

int32_t resolutionOrDefault(int32_t dotsPerInch) { return dotsPerInch > 0 ? dotsPerInch : DEFAULT_RESOLUTION; }

uint32_t defaultOrder(int32_t bits) {
  if (bits <= MAX_PALETTE_BITS) return ORDER_RGB;
  return bits == 12 ? ORDER_GRAY : ORDER_BGR;
}

PaletteHandle firstPalette(int32_t bitsAskedFor, const RGBQUAD* quads, uint32_t colorCount) {
  if (bitsAskedFor == 0) return palCreateGray(MAX_PALETTE_BITS);
  return quads ? palCreate(quads, colorCount) : palCreateFixed(static_cast<uint32_t>(bitsAskedFor));
}

uint32_t storageTypeLike(const BitmapRecord* bitmap) {
  if (bmpHasFlag(bitmap, BMF_PACKED)) return MEM_PACK_REQUEST | MEM_MEMORY;
  return bmpHasFlag(bitmap, BMF_STRIP) ? MEM_STRIP : MEM_MEMORY;
}

Status inheritPalette(BitmapRecord* target, const BitmapRecord* source, bool ownCopy) {
  target->colorCount = source->colorCount;
  target->palette = ownCopy ? palDuplicate(source->palette) : source->palette;
  return !target->palette && palGetCount(source->palette) > 0 ? ERR_NO_MEMORY : STATUS_OK;
}

Status inheritSideRecord(BitmapRecord* target, BitmapRecord* source, bool ownCopy) {
  if (!ownCopy) {
    target->sideRecord = source->sideRecord;
    return STATUS_OK;
  }
  if (!thrHookTable.bmpHookCopySideRecord) return STATUS_OK;

  // The hook puts its copy in the place of the source's record.
  auto* const original = source->sideRecord;
  const Status answer = thrHookTable.bmpHookCopySideRecord(source, source, 0, 0);
  auto* const copy = std::exchange(source->sideRecord, original);
  if (answer == STATUS_OK) target->sideRecord = copy;
  return answer;
}

Status inherit(BitmapRecord* target, BitmapRecord* source, uint32_t owned) {
  bmpSetFlags(target, BMF_PACKED | BMF_STRIP | BMF_SIGNED, source->flags);
  target->viewPerspective = source->viewPerspective;
  target->xResolution = source->xResolution;
  target->yResolution = source->yResolution;
  target->colorOrder = source->colorOrder;

  if (owned & OWN_STORAGE) TRY_OK(bmpAllocate(target, storageTypeLike(target)));
  TRY_OK(inheritPalette(target, source, owned & OWN_PALETTE));
  TRY_OK(bmpCopyAttributes(target, source));
  TRY_OK(inheritSideRecord(target, source, owned & OWN_SIDE_RECORD));

  const bool sameGray = source->colorOrder == ORDER_GRAY && source->bitsPerPixel == target->bitsPerPixel;
  if ((owned & OWN_STORAGE) && sameGray) TRY_OK(bmpCopyBitRange(target, source));
  if (target->byteTable && source->byteTable) std::memcpy(target->byteTable, source->byteTable, BYTE_TABLE_SIZE);
  return STATUS_OK;
}

void freePaletteAndSideRecord(BitmapRecord* bitmap) {
  bmpDropSideRecord(bitmap);
  palDelete(std::exchange(bitmap->palette, {}));
}

bool isGlobalBlock(const BitmapRecord* bitmap) {
  return bmpHasFlag(bitmap, BMF_MEMORY) && bmpHasFlag(bitmap, BMF_GLOBAL) &&
         !bmpHasFlag(bitmap, BMF_PACKED | BMF_TILED | BMF_STRIP);
}

}  // namespace

Status bmpInit(BitmapRecord* bitmap, int32_t width, int32_t height, int32_t bits) {
  std::memset(bitmap, 0, sizeof *bitmap);
  if (width == 0 && height == 0 && bits == 0) return STATUS_OK;
  if (!bmpIsValidDepth(bits)) return ERR_BAD_BITS_PER_PIXEL;
  TRY_OK(bmpCheckSize(width, height, bits));

  bitmap->width = width;
  bitmap->height = height;
  bitmap->bitsPerPixel = bits;
  bitmap->bytesPerLine = bmpImageSize(width, 1, bits);
  bitmap->dataSize = bmpImageSize(width, height, bits);
  bitmap->colorCount = bits <= MAX_PALETTE_BITS ? 1U << bits : 0;
  bitmap->colorOrder = defaultOrder(bits);
  bitmap->viewPerspective = VP_BOTTOM_LEFT;
  bitmap->ditherMethod = static_cast<uint32_t>(thrGetDitherMethod());
  bitmap->xResolution = resolutionOrDefault(thrGetXResolution());
  bitmap->yResolution = resolutionOrDefault(thrGetYResolution());
  bitmap->highBit = bitmap->savedHighBit = bits - 1;
  bitmap->rangeFactor = DEFAULT_RANGE_FACTOR;
  return STATUS_OK;
}

Status bmpCreate(BitmapRecord* bitmap, uint32_t storageType, int32_t width, int32_t height, int32_t bits,
                 uint32_t colorOrder, const RGBQUAD* quads, uint32_t viewPerspective, void* callerMemory,
                 uint32_t callerMemorySize) {
  if (!bitmap) return ERR_BAD_ARGUMENT;
  TRY_OK(bmpInit(bitmap, width, height, bits == 0 ? MAX_PALETTE_BITS : bits));
  TRY_OK(bmpAllocate(bitmap, storageType));
  bitmap->viewPerspective = viewPerspective;

  if (bits > MAX_PALETTE_BITS) {
    bitmap->colorOrder = colorOrder;
  } else {
    bitmap->palette = firstPalette(bits, quads, bitmap->colorCount);
    if (!bitmap->palette) {
      bmpFree(bitmap);
      return ERR_NO_MEMORY;
    }
  }
  if (storageType == MEM_CALLER && callerMemory) return bmpSetCallerMemory(bitmap, callerMemory, callerMemorySize);
  return STATUS_OK;
}

Status bmpCreateLike(BitmapRecord* target, BitmapRecord* source, int32_t width, int32_t height, int32_t bits,
                     uint32_t owned) {
  if (!target || !bmpIsAllocated(source)) return ERR_NO_BITMAP;

  // An unknown depth leaves a record without size, which only an allocation refuses.
  const Status sized = bmpInit(target, width, height, bits);
  if (sized != STATUS_OK && sized != ERR_BAD_BITS_PER_PIXEL) return sized;

  const Status result = inherit(target, source, owned);
  if (result != STATUS_OK) bmpFreeParts(target, owned);
  return result;
}

void bmpFree(BitmapRecord* bitmap) {
  freePaletteAndSideRecord(bitmap);
  if (!bmpIsAllocated(bitmap)) return;
  bmpReleaseStorage(bitmap);
  gmemFree(std::exchange(bitmap->grayTable, nullptr));
  gmemFree(std::exchange(bitmap->byteTable, nullptr));
}

void bmpFreeParts(BitmapRecord* bitmap, uint32_t owned) {
  if (!(owned & OWN_PALETTE)) bitmap->palette = {};
  if (!(owned & OWN_SIDE_RECORD)) bitmap->sideRecord = nullptr;
  if (owned & OWN_STORAGE) {
    bmpFree(bitmap);
  } else {
    freePaletteAndSideRecord(bitmap);
  }
}

void bmpFreeOwned(BitmapRecord* bitmap, bool ownsPaletteAndSideRecord) {
  if (bmpIsAllocated(bitmap)) bmpFreeParts(bitmap, ownsPaletteAndSideRecord ? OWN_ALL : OWN_STORAGE);
}

void bmpLock(BitmapRecord* bitmap) {
  if (!isGlobalBlock(bitmap) || bmpHasFlag(bitmap, BMF_LOCKED)) return;
  auto* block = static_cast<uint8_t*>(platform::lockBlock(bitmap->storageHandle));
  if (!block) return;
  bitmap->data = block + bitmap->viewOffset;
  bitmap->flags |= BMF_LOCKED;
}

void bmpUnlock(BitmapRecord* bitmap) {
  if (!isGlobalBlock(bitmap) || !bmpHasFlag(bitmap, BMF_LOCKED)) return;
  platform::unlockBlock(bitmap->storageHandle);
  bitmap->data = nullptr;
  bmpSetFlags(bitmap, BMF_LOCKED, 0);
}

bool bmpLockIfUnlocked(BitmapRecord* bitmap) {
  const bool wasLocked = bmpHasFlag(bitmap, BMF_LOCKED);
  bmpLock(bitmap);
  return wasLocked;
}

void bmpUnlockIfWasUnlocked(BitmapRecord* bitmap, bool wasLocked) {
  if (!wasLocked) bmpUnlock(bitmap);
}

}  // namespace zokap

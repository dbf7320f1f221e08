// The life of a bitmap record: initialising, creating, locking and freeing it.
// A record is used by one thread at a time. Its rows are stored rows: nothing in this layer applies the view
// perspective.
#pragma once

#include <cstdint>

#include "runtime/pixel_types.h"
#include "runtime/status.h"

namespace zokap {

// The parts that a record owns rather than shares with another record.
inline constexpr uint32_t OWN_STORAGE = 1;
inline constexpr uint32_t OWN_PALETTE = 2;
inline constexpr uint32_t OWN_SIDE_RECORD = 4;
inline constexpr uint32_t OWN_ALL = OWN_STORAGE | OWN_PALETTE | OWN_SIDE_RECORD;

// The flags that say whether and where a record keeps its pixels.
inline constexpr uint32_t STORAGE_FLAGS = BMF_ALLOCATED | BMF_MEMORY | BMF_SWAP_FILE | BMF_LOCKED | BMF_PACKED |
                                          BMF_CALLER_MEMORY | BMF_GLOBAL | BMF_TILED | BMF_STRIP;

inline constexpr uint32_t BYTE_TABLE_SIZE = 256;

inline bool bmpHasFlag(const BitmapRecord* bitmap, uint32_t anyOf) { return (bitmap->flags & anyOf) != 0; }
inline bool bmpIsAllocated(const BitmapRecord* bitmap) { return bitmap && bmpHasFlag(bitmap, BMF_ALLOCATED); }

// The first pixel of storage in one piece of memory; null while that is not attached or not locked.
inline uint8_t* bmpPixels(const BitmapRecord* bitmap) { return static_cast<uint8_t*>(bitmap->data); }

// Gives the flags of `mask` the values they have in `flags`.
inline void bmpSetFlags(BitmapRecord* bitmap, uint32_t mask, uint32_t flags) {
  bitmap->flags = (bitmap->flags & ~mask) | (flags & mask);
}

// Fills in sizes and defaults, without storage. On failure the record is all zero: ERR_BAD_BITS_PER_PIXEL,
// ERR_INVALID_VALUE for a negative size or too long a row, ERR_NO_MEMORY for 4 GB of pixels or more.
Status bmpInit(BitmapRecord* bitmap, int32_t width, int32_t height, int32_t bits);

// bmpInit, storage of a MEM_ type and a palette in one call. 0 bits stand for 8 bits with a grey palette;
// without `quads` a palette bitmap gets the fixed palette of its depth.
Status bmpCreate(BitmapRecord* bitmap, uint32_t storageType, int32_t width, int32_t height, int32_t bits,
                 uint32_t colorOrder, const RGBQUAD* quads, uint32_t viewPerspective, void* callerMemory = nullptr,
                 uint32_t callerMemorySize = 0);

// A record of another size with the source's attributes. `owned` says what it gets of its own: blank storage of the
// source's kind, a copy of the palette, a copy of the side record. Palette and side record are otherwise shared.
Status bmpCreateLike(BitmapRecord* target, BitmapRecord* source, int32_t width, int32_t height, int32_t bits,
                     uint32_t owned);

// Releases side record, palette, storage and tables. Sizes and attributes stay, so the record can be allocated again.
void bmpFree(BitmapRecord* bitmap);

// Releases the OWN_ parts named and forgets a palette or side record that is not among them. Both always succeed.
void bmpFreeParts(BitmapRecord* bitmap, uint32_t owned);
void bmpFreeOwned(BitmapRecord* bitmap, bool ownsPaletteAndSideRecord);

// Only global-memory storage needs a lock for `data` to be valid; on every other kind these do nothing.
void bmpLock(BitmapRecord* bitmap);
void bmpUnlock(BitmapRecord* bitmap);
bool bmpLockIfUnlocked(BitmapRecord* bitmap);  // true when it was locked already
void bmpUnlockIfWasUnlocked(BitmapRecord* bitmap, bool wasLocked);

// Keeps a bitmap's rows accessible for a scope and leaves its lock as it found it.
class BitmapLock {
 public:
  explicit BitmapLock(BitmapRecord* bitmap) : bitmap_(bitmap), wasLocked_(bmpLockIfUnlocked(bitmap)) {}
  BitmapLock(const BitmapLock&) = delete;
  BitmapLock& operator=(const BitmapLock&) = delete;
  ~BitmapLock() { bmpUnlockIfWasUnlocked(bitmap_, wasLocked_); }

 private:
  BitmapRecord* bitmap_;
  bool wasLocked_;
};

// A bitmap under construction. Its `owned` parts are freed at the end of the scope unless it has been handed over,
// so an operation that fails half way leaves the caller's bitmap untouched and nothing behind.
class DraftBitmap {
 public:
  explicit DraftBitmap(uint32_t owned = OWN_ALL) : owned_(owned) {}
  DraftBitmap(const DraftBitmap&) = delete;
  DraftBitmap& operator=(const DraftBitmap&) = delete;
  ~DraftBitmap() { bmpFreeParts(&record_, owned_); }

  BitmapRecord* get() { return &record_; }
  BitmapRecord* operator->() { return &record_; }

  // Overwrites `target`, which holds nothing that needs freeing.
  void moveTo(BitmapRecord* target) {
    *target = record_;
    record_ = {};
  }

  // Takes the place of `original`, whose parts are freed except those that the two share.
  void replace(BitmapRecord* original) {
    bmpFreeParts(original, owned_);
    moveTo(original);
  }

 private:
  BitmapRecord record_{};
  uint32_t owned_;
};

}  // namespace zokap

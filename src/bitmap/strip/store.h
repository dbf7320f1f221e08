// Strip storage: the rows of a 1-bit or 24-bit bitmap compressed 16 at a time, 24-bit ones with loss. One strip is
// current: it lies expanded in a buffer and is compressed again when it has changed and another is needed.
// The host builds and reads the same store.
#pragma once

#include <cstdint>

#include "bitmap/mapping.h"
#include "runtime/pixel_types.h"
#include "runtime/status.h"

namespace zokap {

inline constexpr uint32_t STRIP_ROWS = 16;
inline constexpr int32_t NO_CURRENT_STRIP = -16;

struct StripEntry {
  Mapping mapping;  // none while the strip has never been stored, and reads as zeros
  uint32_t size;
  uint32_t rows;
};

// A global block at the record's `data`, as are the blocks it points to; the strips follow it.
struct StripStore {
  uint32_t stripCount;
  int32_t currentRow;    // first row of the current strip
  uint8_t* stripBuffer;  // the current strip, aligned inside rawBuffer
  uint8_t* rawBuffer;
  uint32_t dirty;
  BITMAPINFOHEADER* infoHeader;
  uint8_t* scratch;  // receives a compressed strip until its size is known
  uint32_t scratchSize;
  uint32_t moduleIndex;
  int32_t saveFormat;
  int32_t quality;
  uint32_t reserved;

  StripEntry* strips() { return reinterpret_cast<StripEntry*>(this + 1); }
};

static_assert(sizeof(void*) != 4 || (sizeof(StripStore) == 48 && sizeof(StripEntry) == 16));

inline StripStore* stripStore(const BitmapRecord* bitmap) { return static_cast<StripStore*>(bitmap->data); }

// Make and release a store, with its hold on the coding module. They set no flags. Closing discards unsaved changes.
// ERR_BAD_ARGUMENT for a depth other than 1 and 24.
Status stripOpen(BitmapRecord* bitmap);
Status stripClose(BitmapRecord* bitmap);

// The store alone, as the host makes it.
Status stripCreateTable(BitmapRecord* bitmap);

Status stripSetHeight(BitmapRecord* bitmap, int32_t height);

// Gives the new store of `target` the strips of `source`, which has the same size, without coding them again.
Status stripCopyStore(BitmapRecord* target, const BitmapRecord* source);

// Releases the compressed data of a strip, if it has any.
void stripDiscard(BitmapRecord* bitmap, StripEntry& strip);

// Sets `dataSize` to the compressed bytes of all strips.
Status stripDataSize(BitmapRecord* bitmap);

}  // namespace zokap

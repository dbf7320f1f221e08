// The record in which the host keeps a region beside a bitmap. The module never makes one: it frees it with the
// bitmap and asks the host's hooks which pixels of a row it covers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/pixel_types.h"
#include "runtime/status.h"

namespace zokap {

// The start of a global block. The reserved words, and whatever follows, are the host's.
struct BitmapSideRecord {
  void* object1;  // graphics objects
  uint32_t reserved1[7];
  void* object2;
  uint32_t reserved2[15];
  RECT bounds;
  uint32_t block1Length;
  void* block1;  // global blocks
  uint32_t block2Length;
  void* block2;
};

static_assert(sizeof(void*) != 4 || (offsetof(BitmapSideRecord, object2) == 32 &&
                                     offsetof(BitmapSideRecord, bounds) == 96 && sizeof(BitmapSideRecord) == 128));

// Releases what the record holds, and empties its bounds.
Status bmpClearSideRecord(BitmapSideRecord* side);

// The same, and the record itself.
Status bmpFreeSideRecord(BitmapSideRecord* side);

// Frees the side record of a bitmap, if it has one, and clears the field.
void bmpDropSideRecord(BitmapRecord* bitmap);

// How many numbers bmpRowSpans may store for one row.
Status bmpRowSpanCount(BitmapRecord* bitmap, uint32_t* count);

// The pixels of a row to work on, as pairs of first and one-past-last column: the whole row unless a hook answers.
Status bmpRowSpans(BitmapRecord* bitmap, uint32_t row, uint32_t* pairs, uint32_t* count);

}  // namespace zokap

// Packed storage: each row of a 1-bit bitmap is a run list in a sub-heap, found through a table that the host shares.
// Whatever stores runs leaves the heap's size in the record's `dataSize`, and a row that cannot be stored keeps its
// runs.
#pragma once

#include <cstdint>

#include "bitmap/packed/runs.h"
#include "bitmap/packed/sub_heap.h"
#include "runtime/status.h"

namespace zokap {

struct PackedRowEntry {
  uint32_t offset;  // of the row's sub-block; 0 for a row that was never stored, which is blank
  uint32_t runCount;
};

// A heap block at the record's `data`; one entry for each row follows it.
struct PackedRowTable {
  uint8_t* rowBuffer;    // room for the runs of any one row that a RunWriter builds
  uint8_t* runTemplate;  // for a width beyond MAX_RUN: a blank PackedRow, and its runs once more as a spare
  uint32_t rowBufferSize;
  SubHeap* subHeap;

  PackedRowEntry* entries() { return reinterpret_cast<PackedRowEntry*>(this + 1); }
};

static_assert(sizeof(PackedRowEntry) == 8 && (sizeof(void*) != 4 || sizeof(PackedRowTable) == 16));

inline PackedRowTable* packTable(const BitmapRecord* bitmap) { return static_cast<PackedRowTable*>(bitmap->data); }

inline PackedRowEntry* packRowEntry(const BitmapRecord* bitmap, uint32_t row) {
  return packTable(bitmap)->entries() + row;
}

// The stored runs of a row, none for a row never stored. They stay valid until the next store into the bitmap.
RunList packStoredRuns(const BitmapRecord* bitmap, const PackedRowEntry* entry);

// Gives a row a block with room for `runCount` runs that begins with the runs it has. Null without memory.
[[nodiscard]] uint8_t* packResizeBlock(BitmapRecord* bitmap, PackedRowEntry* entry, uint32_t runCount);

// Replaces the runs of a row by ones that lie outside the bitmap's heap.
Status packStoreRuns(BitmapRecord* bitmap, PackedRowEntry* entry, RunList runs);

[[nodiscard]] bool packCreateTable(BitmapRecord* bitmap);
void packFreeTable(BitmapRecord* bitmap);
// When a smaller table cannot be had, ERR_NO_MEMORY, though the height is the new one: the rows cut off are gone.
Status bmpResizePacked(BitmapRecord* bitmap, int32_t height);

// Sets `dataSize` to its other meaning: the number of runs in all rows.
Status packDataSize(BitmapRecord* bitmap);

// Grow the heap once ahead of many stores, and give back the slack. Both only tune, so the answer may be ignored:
// 1 when done, 0 when there is no memory or no slack, ERR_BAD_ARGUMENT for a bitmap that is not packed.
int32_t packReserveHeap(BitmapRecord* bitmap, uint32_t bytes);
int32_t packTrimHeap(BitmapRecord* bitmap);

}  // namespace zokap

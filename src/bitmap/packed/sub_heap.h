// One heap block carved into sub-blocks for the rows of a packed bitmap. Sub-blocks are named by their offsets, never
// 0, so that growing may move the heap: operations that take SubHeap** invalidate every pointer into it.
// The host builds and reads the same layout.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/pixel_types.h"

namespace zokap {

// Heads each sub-block. The links are offsets, 0 for none.
struct SubBlock {
  uint32_t prev;  // neighbours in address order; sub-blocks tile the heap
  uint32_t next;
  uint32_t used;
  uint32_t freePrev;  // the free list, newest first
  uint32_t freeNext;
  uint32_t size;  // bytes of data behind this header, a multiple of 4
};

struct SubHeap {
  uint32_t totalSize;  // this header included
  uint32_t lastBlock;
  uint32_t freeHead;

  SubBlock& block(uint32_t offset) { return *reinterpret_cast<SubBlock*>(reinterpret_cast<uint8_t*>(this) + offset); }
  uint8_t* data(uint32_t offset) { return reinterpret_cast<uint8_t*>(&block(offset) + 1); }
};

static_assert(sizeof(SubHeap) == 12 && sizeof(SubBlock) == 24);

// An empty heap of a size that suits the bitmap, or null.
[[nodiscard]] SubHeap* sheapCreate(const BitmapRecord* bitmap);
void sheapFree(SubHeap* heap);

// These answer the offset of a sub-block of at least `bytes`; or 0, and the heap is as it was.
[[nodiscard]] uint32_t sheapAlloc(SubHeap** heap, uint64_t bytes);
[[nodiscard]] uint32_t sheapRealloc(SubHeap** heap, uint32_t offset, uint64_t bytes);

void sheapRelease(SubHeap* heap, uint32_t offset);

// Makes room for `bytes` at the end of the heap.
[[nodiscard]] bool sheapGrow(SubHeap** heap, uint64_t bytes);

// Gives back the room at the end. True when the heap became shorter.
bool sheapTrim(SubHeap** heap);

}  // namespace zokap

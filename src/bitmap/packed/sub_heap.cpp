#include "bitmap/packed/sub_heap.h"

#include <cstring>
#include <utility>

#include "bitmap/sizes.h"
#include "runtime/memory.h"

namespace zokap {
namespace {

constexpr uint32_t FIRST_BLOCK = sizeof(SubHeap);
constexpr uint32_t HEADER_BYTES = sizeof(SubBlock);
constexpr uint32_t SIZE_UNIT = 4;
constexpr uint32_t GROWTH_STEP = 256 << 10;
constexpr uint32_t LARGE_FIRST_SIZE = 4 << 20;
constexpr uint32_t EXPECTED_COMPRESSION = 8;
constexpr uint32_t TRIMMED_SLACK = 128;

uint64_t roundUp(uint64_t value, uint32_t unit) { return (value + unit - 1) / unit * unit; }

bool isFree(SubHeap* heap, uint32_t offset) { return offset != 0 && !heap->block(offset).used; }

void sheapFreeListAdd(SubHeap* heap, uint32_t offset) {
  SubBlock& block = heap->block(offset);
  block.used = 0;
  block.freePrev = 0;
  block.freeNext = std::exchange(heap->freeHead, offset);
  if (block.freeNext) heap->block(block.freeNext).freePrev = offset;
}

void sheapFreeListRemove(SubHeap* heap, uint32_t offset) {
  const SubBlock& block = heap->block(offset);
  (block.freePrev ? heap->block(block.freePrev).freeNext : heap->freeHead) = block.freeNext;
  if (block.freeNext) heap->block(block.freeNext).freePrev = block.freePrev;
}

// Makes two sub-blocks neighbours; 0 stands for either end of the heap.
void link(SubHeap* heap, uint32_t before, uint32_t after) {
  if (before) heap->block(before).next = after;
  (after ? heap->block(after).prev : heap->lastBlock) = before;
}

// Turns the bytes from `offset` to `end` into a free sub-block that follows `prev`.
void insertFreeBlock(SubHeap* heap, uint32_t prev, uint32_t offset, uint32_t end) {
  const uint32_t next = prev ? heap->block(prev).next : 0;
  heap->block(offset).size = end - offset - HEADER_BYTES;
  link(heap, prev, offset);
  link(heap, offset, next);
  sheapFreeListAdd(heap, offset);
}

void sheapMergeNext(SubHeap* heap, uint32_t offset) {
  const uint32_t next = heap->block(offset).next;
  if (!isFree(heap, next)) return;
  sheapFreeListRemove(heap, next);
  heap->block(offset).size += HEADER_BYTES + heap->block(next).size;
  link(heap, offset, heap->block(next).next);
}

// Frees what a sub-block has beyond `size`, if that is more than a header.
void sheapSplit(SubHeap* heap, uint32_t offset, uint32_t size) {
  SubBlock& block = heap->block(offset);
  if (block.size - size <= HEADER_BYTES) return;
  const uint32_t rest = offset + HEADER_BYTES + size;
  insertFreeBlock(heap, offset, rest, offset + HEADER_BYTES + block.size);
  block.size = size;
  sheapMergeNext(heap, rest);
}

uint32_t sheapFindFree(SubHeap* heap, uint64_t size) {
  uint32_t offset = heap->freeHead;
  while (offset != 0 && heap->block(offset).size < size) offset = heap->block(offset).freeNext;
  return offset;
}

// The size that a sub-block can reach without moving.
uint32_t roomInPlace(SubHeap* heap, uint32_t offset) {
  const SubBlock& block = heap->block(offset);
  return block.size + (isFree(heap, block.next) ? HEADER_BYTES + heap->block(block.next).size : 0);
}

// Ends the heap at `total`, with a free sub-block last.
bool resizeHeap(SubHeap** owner, uint64_t total) {
  if (!std::in_range<uint32_t>(total)) return false;
  auto* heap = static_cast<SubHeap*>(memRealloc(*owner, static_cast<size_t>(total)));
  if (!heap) return false;
  *owner = heap;

  const uint32_t oldEnd = std::exchange(heap->totalSize, static_cast<uint32_t>(total));
  const uint32_t last = heap->lastBlock;
  if (isFree(heap, last)) {
    heap->block(last).size = heap->totalSize - last - HEADER_BYTES;
  } else {
    insertFreeBlock(heap, last, last ? oldEnd : FIRST_BLOCK, heap->totalSize);
  }
  return true;
}

}  // namespace

SubHeap* sheapCreate(const BitmapRecord* bitmap) {
  const uint64_t expected = uint64_t{bitmap->bytesPerLine} * bmpHeight(bitmap) / EXPECTED_COMPRESSION + FIRST_BLOCK;
  const uint32_t total = expected <= GROWTH_STEP ? GROWTH_STEP : LARGE_FIRST_SIZE;
  auto* heap = static_cast<SubHeap*>(memCalloc(1, total));
  if (!heap) return nullptr;
  heap->totalSize = total;
  insertFreeBlock(heap, 0, FIRST_BLOCK, total);
  return heap;
}

void sheapFree(SubHeap* heap) { memFree(heap); }

uint32_t sheapAlloc(SubHeap** heap, uint64_t bytes) {
  const uint64_t size = roundUp(bytes, SIZE_UNIT);
  uint32_t offset = sheapFindFree(*heap, size);
  if (offset == 0) {
    if (!sheapGrow(heap, size)) return 0;
    offset = (*heap)->lastBlock;
  }
  sheapFreeListRemove(*heap, offset);
  (*heap)->block(offset).used = 1;
  sheapSplit(*heap, offset, static_cast<uint32_t>(size));
  return offset;
}

uint32_t sheapRealloc(SubHeap** heap, uint32_t offset, uint64_t bytes) {
  const uint64_t size = roundUp(bytes, SIZE_UNIT);
  const uint32_t oldSize = (*heap)->block(offset).size;
  if (size <= roomInPlace(*heap, offset)) {
    if (size > oldSize) sheapMergeNext(*heap, offset);
    sheapSplit(*heap, offset, static_cast<uint32_t>(size));
    return offset;
  }
  const uint32_t moved = sheapAlloc(heap, size);
  if (moved == 0) return 0;
  std::memcpy((*heap)->data(moved), (*heap)->data(offset), oldSize);
  sheapRelease(*heap, offset);
  return moved;
}

void sheapRelease(SubHeap* heap, uint32_t offset) {
  sheapFreeListAdd(heap, offset);
  sheapMergeNext(heap, offset);
  const uint32_t prev = heap->block(offset).prev;
  if (isFree(heap, prev)) sheapMergeNext(heap, prev);
}

bool sheapGrow(SubHeap** heap, uint64_t bytes) {
  const uint32_t last = (*heap)->lastBlock;
  const uint64_t freeBlock = isFree(*heap, last) ? last : (*heap)->totalSize;
  return resizeHeap(heap, roundUp(freeBlock + HEADER_BYTES + bytes, GROWTH_STEP));
}

bool sheapTrim(SubHeap** heap) {
  const uint32_t last = (*heap)->lastBlock;
  if (!isFree(*heap, last) || (*heap)->block(last).size <= TRIMMED_SLACK) return false;
  return resizeHeap(heap, last + HEADER_BYTES + TRIMMED_SLACK);
}

}  // namespace zokap

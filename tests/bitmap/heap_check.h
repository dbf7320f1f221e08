// Walks a sub-heap and checks everything that the host relies on when it does the same.
#pragma once

#include <gtest/gtest.h>

#include <set>

#include "bitmap/packed/table.h"

namespace zokap::test {

// Answers the offsets of the used sub-blocks.
inline std::set<uint32_t> checkHeap(SubHeap* heap) {
  std::set<uint32_t> used;
  std::set<uint32_t> free;
  uint32_t previous = 0;
  uint32_t offset = sizeof(SubHeap);
  while (offset < heap->totalSize) {
    const SubBlock& block = heap->block(offset);
    const uint32_t end = offset + sizeof(SubBlock) + block.size;
    EXPECT_EQ(block.size % 4, 0U);
    EXPECT_EQ(block.prev, previous);
    EXPECT_EQ(block.next, end == heap->totalSize ? 0 : end);
    EXPECT_TRUE(block.used || !free.contains(previous)) << "free neighbours at " << offset;
    (block.used ? used : free).insert(offset);
    previous = std::exchange(offset, end);
  }
  EXPECT_EQ(offset, heap->totalSize);
  EXPECT_EQ(heap->lastBlock, previous);

  previous = 0;
  for (offset = heap->freeHead; free.erase(offset) != 0; offset = heap->block(offset).freeNext) {
    EXPECT_EQ(heap->block(offset).freePrev, std::exchange(previous, offset));
  }
  EXPECT_EQ(offset, 0U) << "the free list holds a block that is not free";
  EXPECT_TRUE(free.empty()) << "the free list lacks a block";
  return used;
}

// Also: every used sub-block belongs to exactly one row, whose runs fit into it and add up to the width.
inline void checkPacked(BitmapRecord* bitmap) {
  SubHeap* heap = packTable(bitmap)->subHeap;
  std::set<uint32_t> used = checkHeap(heap);
  for (int32_t row = 0; row < bitmap->height; ++row) {
    const PackedRowEntry* entry = packRowEntry(bitmap, row);
    if (entry->offset == 0) continue;
    ASSERT_EQ(used.erase(entry->offset), 1U);
    const RunList runs = packStoredRuns(bitmap, entry);
    ASSERT_LE(runs.bytes(), heap->block(entry->offset).size);
    int64_t pixels = 0;
    for (uint32_t i = 0; i < runs.count; ++i) pixels += runs[i];
    EXPECT_EQ(pixels, bitmap->width) << "row " << row;
  }
  EXPECT_TRUE(used.empty()) << "a sub-block leaked";
}

}  // namespace zokap::test

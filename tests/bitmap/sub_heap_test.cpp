/*
 * Checks the heap inside a packed bitmap, first against exact offsets and sizes, then under a
 * random mix of calls. The second test mirrors the live blocks in a map from offset to bytes, so
 * lost or overwritten contents show up as a difference. Both tests hold a reference to the table's
 * own heap pointer, because the calls that may resize the heap take that pointer's address.
 */
#include <map>

#include "bitmap/heap_check.h"
#include "bitmap/support.h"
#include "support/resources.h"

namespace zokap::test {
namespace {

constexpr uint32_t STEP = 256 << 10;

TEST(SubHeap, LaysOutBlocksAsTheHostDoes) {
  EXPECT_EQ(packTable(TestBitmap(8192, 2048, 1, Storage::Packed))->subHeap->totalSize, 16 * STEP);
  TestBitmap bitmap(1000, 1000, 1, Storage::Packed);
  SubHeap*& heap = packTable(bitmap)->subHeap;
  // The first block lies behind a 12-byte heap header and has a 24-byte header itself, which
  // together make the 36.
  EXPECT_EQ(heap->block(12).size, STEP - 36);

  EXPECT_EQ(sheapAlloc(&heap, 5), 12U);
  // The 5 bytes are rounded up to 8, so the next free block starts at 44.
  EXPECT_EQ(heap->freeHead, 12U + 24 + 8);
  const uint32_t block = sheapAlloc(&heap, 100);
  EXPECT_EQ(sheapRealloc(&heap, block, 76), block);
  EXPECT_EQ(heap->block(block).size, 100U) << "24 spare bytes are not worth a header";

  EXPECT_EQ(packTrimHeap(bitmap), 1);
  EXPECT_EQ(bitmap->dataSize, block + 24 + 100 + 24 + 128);
  EXPECT_EQ(packTrimHeap(bitmap), 0);
  EXPECT_EQ(packReserveHeap(bitmap, STEP), 1);
  EXPECT_EQ(bitmap->dataSize, 2 * STEP);
  EXPECT_EQ(packTrimHeap(TestBitmap(1, 1, 1)), ERR_BAD_ARGUMENT);

  // Cut to 32 bits, the first request would be STEP - 1, which could be granted. The last is
  // exactly UINT32_MAX and overflows once a header is added.
  for (const uint32_t wrapping : {UINT32_MAX, UINT32_MAX - 30, UINT32_MAX - STEP}) {
    EXPECT_EQ(sheapAlloc(&heap, uint64_t{wrapping} + STEP), 0U);
  }
  EXPECT_EQ(packReserveHeap(bitmap, UINT32_MAX - 30), 0);
  checkHeap(heap);
}

TEST(SubHeap, KeepsEveryBlocksBytesThroughRandomUseAndRefusedGrowth) {
  ResourceWatch watch;
  TestBitmap bitmap(8, 8, 1, Storage::Packed);
  watch.largest = 3 * STEP;
  SubHeap*& heap = packTable(bitmap)->subHeap;
  std::mt19937 random(3);
  std::map<uint32_t, Blob> blocks;
  int refusals = 0;

  for (int step = 0; step < 800 && !HasFailure(); ++step) {
    const uint32_t size = random() % (random() % 6 == 0 ? 120'000 : 200);
    const uint32_t choice = blocks.empty() ? 0 : random() % 10;
    const auto chosen = blocks.empty() ? blocks.end() : std::next(blocks.begin(), random() % blocks.size());
    if (choice < 7) {
      const uint32_t offset = choice < 4 ? sheapAlloc(&heap, size) : sheapRealloc(&heap, chosen->first, size);
      if (offset == 0) {
        // The map stays as it was, so a refused realloc must leave the old block and its bytes
        // intact.
        ++refusals;
        continue;
      }
      Blob bytes = choice < 4 ? Blob() : std::move(blocks.extract(chosen).mapped());
      const size_t kept = std::min<size_t>(bytes.size(), size);
      bytes.resize(size, static_cast<uint8_t>(step));
      // Only the bytes past the kept length are written. Growing from 50 to 80 writes 30, and the
      // first 50 must have survived the realloc.
      std::copy(bytes.begin() + kept, bytes.end(), heap->data(offset) + kept);
      blocks[offset] = bytes;
    } else if (choice < 9) {
      ASSERT_TRUE(std::equal(chosen->second.begin(), chosen->second.end(), heap->data(chosen->first)));
      sheapRelease(heap, blocks.extract(chosen).key());
    } else {
      sheapTrim(&heap);
    }
    EXPECT_EQ(checkHeap(heap).size(), blocks.size());
  }
  EXPECT_GT(refusals, 0);
  for (const auto& [offset, bytes] : blocks) {
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), heap->data(offset)));
    sheapRelease(heap, offset);
  }
  // Once everything is released, the free space must have merged back into one block at the first
  // offset.
  EXPECT_EQ(heap->lastBlock, 12U);
}

}  // namespace
}  // namespace zokap::test

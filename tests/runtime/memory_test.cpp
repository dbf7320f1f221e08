/*
 * Checks the owners and heap calls of the runtime, then the mappings and palettes of the platform.
 * Each test declares its ResourceWatch ahead of what it allocates, so the watch outlives the
 * owners.
 */
#include <gmock/gmock.h>

#include "platform/mappings.h"
#include "platform/palettes.h"
#include "runtime/owners.h"
#include "support/resources.h"

namespace zokap {
namespace {

using testing::Each;

TEST(HeapArray, IsAlignedAndRefusesSizesThatWrap) {
  const test::ResourceWatch watch;
  struct alignas(32) Wide {
    uint8_t bytes[32];
  };
  // Four blocks held at once make an alignment by luck unlikely.
  HeapArray<Wide> arrays[4];
  for (auto& array : arrays) {
    array = HeapArray<Wide>::zeroed(3);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(array.data()) % 32, 0U);
    EXPECT_THAT(array[2].bytes, Each(0));
  }
  EXPECT_FALSE(HeapArray<Wide>::zeroed(SIZE_MAX / 16));
  EXPECT_FALSE(HeapArray<Wide>::uninitialised(-1));
  // The byte count would wrap to 2, which an unchecked allocation would grant.
  EXPECT_FALSE(memCalloc(SIZE_MAX / 2 + 2, 2));
}

TEST(Heap, AResizeKeepsTheBytesWhetherOrNotItSucceeds) {
  struct Heap {
    void* (*resize)(void*, size_t);
    void (*free)(void*);
  };
  for (const Heap heap : {Heap{memRealloc, memFree}, Heap{gmemRealloc, gmemFree}}) {
    test::ResourceWatch watch;
    auto* block = static_cast<uint8_t*>(heap.resize(nullptr, 100));
    std::fill_n(block, 100, 7);
    // The result is not stored in block: a failed resize returns null and leaves the old block
    // valid, still to be freed.
    EXPECT_FALSE(watch.failing(1, [&] { return heap.resize(block, 100000); }));
    block = static_cast<uint8_t*>(heap.resize(block, 100000));
    EXPECT_THAT(std::vector(block, block + 100), Each(7));
    heap.free(block);
  }
}

TEST(Heap, AGlobalBlockCanGrowWithZeros) {
  const test::ResourceWatch watch;
  // Both the first 10 bytes and the 4,990 added later must be zero.
  const GlobalPtr<uint8_t> block(static_cast<uint8_t*>(gmemReallocZero(gmemReallocZero(nullptr, 10), 5000)));
  EXPECT_THAT(std::vector(block.get(), block.get() + 5000), Each(0));
}

TEST(Platform, MappingsStartZeroed) {
  const test::ResourceWatch watch;
  const platform::Mapping mapping = platform::createMapping(10000);
  ASSERT_TRUE(mapping.view);
  EXPECT_THAT(std::vector(mapping.view, mapping.view + 10000), Each(0));
  platform::releaseMapping(mapping);
}

TEST(Platform, PalettesEndAtTheirLastEntryAndMatchTheFirstNearest) {
  const test::ResourceWatch watch;
  const platform::PaletteEntry entries[] = {{0, 0, 0, 0}, {200, 0, 0, 0}, {0, 0, 200, 0}, {0, 0, 200, 0}};
  const platform::Palette palette = platform::createPalette(entries);
  platform::PaletteEntry read[4] = {};
  EXPECT_EQ(platform::getPaletteEntries(palette, 1, read), 3U);
  EXPECT_EQ(read[0].red, 200);
  // 0xFF0000 is blue, as red is the low byte. Entries 2 and 3 are equally near, and the lower
  // index wins.
  EXPECT_EQ(platform::nearestPaletteIndex(palette, 0xFF0000), 2U);
  // Four entries are offered from index 3 on, but only one place is left.
  EXPECT_EQ(platform::setPaletteEntries(palette, 3, entries), 1U);
  EXPECT_EQ(platform::getPaletteEntries(palette, 4, read), 0U);
  platform::deletePalette(palette);
}

}  // namespace
}  // namespace zokap

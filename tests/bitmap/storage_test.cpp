/*
 * Checks how the requested type, the depth and the available memory decide the way a bitmap is
 * stored, and that changing the storage or height loses no pixels. ResourceWatch limits or refuses
 * allocations, and failEveryAllocation repeats a step with a different allocation failing each
 * time. The usual rule is all or nothing: an operation either gives its full result or leaves the
 * old bitmap readable. Swap file tests cut the file short to provoke read errors instead.
 */
#include <filesystem>
#include <functional>
#include <string_view>

#include "bitmap/copy.h"
#include "bitmap/gray_depth.h"
#include "bitmap/heap_check.h"
#include "bitmap/support.h"
#include "support/resources.h"

namespace zokap::test {
namespace {

TEST(Storage, TheTypeAndTheDepthChooseTheKind) {
  struct Case {
    uint32_t type;
    int bits;
    int kind;  // negative: refused
  };
  // Some types settle for plain storage when the depth does not suit them: 0x201 packs 1 bit but
  // not 8, and 1025 makes strips of 1 bit but not of 8. MEM_STRIP alone has no such way out and is
  // refused at 8 bits.
  for (const Case& c : {Case{MEM_MEMORY, 8, 0}, Case{9, 8, 0}, Case{128, 8, 0}, Case{256, 1, 0}, Case{0x201, 8, 0},
                        Case{0x201, 1, BMF_PACKED}, Case{MEM_NO_SINGLE, 8, BMF_TILED}, Case{1025, 1, BMF_STRIP},
                        Case{1025, 8, 0}, Case{MEM_CALLER, 8, BMF_CALLER_MEMORY}, Case{MEM_STRIP, 8, -1},
                        Case{0, 8, -1}, Case{3, 8, -1}, Case{16, 8, -1}, Case{~0U, 8, -1}}) {
    SCOPED_TRACE(testing::Message() << c.type << " at " << c.bits);
    TestBitmap bitmap;
    ASSERT_EQ(bmpInit(bitmap, 5, 5, c.bits), STATUS_OK);
    EXPECT_EQ(bmpAllocate(bitmap, c.type), c.kind < 0 ? ERR_BAD_ARGUMENT : STATUS_OK);
    // A refused allocation leaves the flags at zero, so the record does not claim storage it never
    // got.
    EXPECT_EQ(bitmap->flags, c.kind < 0 ? 0U : BMF_ALLOCATED | BMF_MEMORY | c.kind);
  }
  EXPECT_EQ(bmpCreate(TestBitmap(), MEM_MEMORY, 5, 0, 8, ORDER_RGB, nullptr, VP_TOP_LEFT), ERR_INVALID_VALUE);
}

TEST(Storage, FallsBackToEverSmallerTiles) {
  ResourceWatch watch;
  // No single allocation may exceed 5000 bytes, so the 12000 bytes of pixels cannot be one block.
  // Tiles of up to 4096 bytes fit and hold 40 rows of 100 bytes each.
  watch.largest = 5000;
  const Pixels pixels = randomPixels(100, 120, 8);
  TestBitmap bitmap(pixels, 8);
  ASSERT_TRUE(bmpHasFlag(bitmap, BMF_TILED));
  EXPECT_EQ(bmpTileTable(bitmap)->rowsPerTile, 4096U / 100);
  EXPECT_EQ(bitmap.pixels(), pixels);

  EXPECT_EQ(bmpCreate(TestBitmap(), MEM_NO_TILES, 100, 120, 24, ORDER_BGR, nullptr, VP_TOP_LEFT), ERR_NO_MEMORY);
  // A line takes 1500 bytes, so even five rows would need 7500, more than the limit.
  EXPECT_EQ(bmpCreate(TestBitmap(), MEM_MEMORY, 500, 120, 24, ORDER_BGR, nullptr, VP_TOP_LEFT), ERR_NO_MEMORY)
      << "tiles of fewer than five rows are not tried";
}

TEST(Storage, SetHeightRefusesWhatARecordCannotHoldAndKeepsDataSizeTrue) {
  for (const Storage storage : {Storage::Mapping, Storage::Tiles, Storage::Global, Storage::SwapFile}) {
    SCOPED_TRACE(storage);
    TestBitmap bitmap(1024, 4, 8, storage);
    EXPECT_EQ(bmpSetHeight(bitmap, 0), ERR_INVALID_VALUE);
    EXPECT_EQ(bmpSetHeight(bitmap, -4), ERR_INVALID_VALUE);
    // With 1024 bytes a line, 2^22 + 1 lines pass 2^32 bytes, more than the 32-bit dataSize can
    // express.
    EXPECT_EQ(bmpSetHeight(bitmap, (1 << 22) + 1), ERR_NO_MEMORY);
    ASSERT_EQ(bmpSetHeight(bitmap, 11), STATUS_OK);
    // The size is cleared while it is checked, so bmpUpdateDataSize has to work it out anew.
    EXPECT_EQ(std::exchange(bitmap->dataSize, 0), 11U * 1024);
    ASSERT_EQ(bmpUpdateDataSize(bitmap), STATUS_OK);
    EXPECT_EQ(bitmap->dataSize, 11U * 1024);
  }
}

TEST(Storage, TogglingPacksPlainRowsAndUnpacksAllOthers) {
  const Pixels pixels = randomPixels(19, 20, 1);
  TestBitmap bitmap(pixels, 1, Storage::Strips);
  // The bitmap starts as strips, so the first toggle makes it plain, the second packs it and the
  // third makes it plain again.
  for (const uint32_t kind : {0U, uint32_t{BMF_PACKED}, 0U}) {
    ASSERT_EQ(bmpTogglePacked(bitmap), STATUS_OK);
    EXPECT_EQ(bitmap->flags, BMF_ALLOCATED | BMF_MEMORY | kind);
  }
  EXPECT_EQ(bitmap.pixels(), pixels);
  EXPECT_EQ(bmpTogglePacked(TestBitmap(1, 1, 8)), ERR_NO_BITMAP);
}

TEST(SwapFile, FollowsTheHeightAndGoesWithTheBitmap) {
  TestBitmap bitmap(8, 4, 8, Storage::SwapFile);
  // With a swap file, data points to the file's name. The name is copied because it is still
  // needed after bmpFree.
  const std::string name = static_cast<const char*>(bitmap->data);
  EXPECT_TRUE(std::filesystem::path(name).filename().string().starts_with("QV"));
  ASSERT_EQ(bmpSetHeight(bitmap, 9), STATUS_OK);
  EXPECT_EQ(bmpPutRow(bitmap, "", 1, 0), 0);
  EXPECT_EQ(std::filesystem::file_size(name), 72U);
  bmpFree(bitmap);
  EXPECT_FALSE(std::filesystem::exists(name));
}

TEST(SwapFile, ARowThatCannotBeReadStopsEveryCopyAndKeepsTheSource) {
  const ResourceWatch watch;
  TestBitmap bitmap(randomPixels(32, 4, 1), 1, Storage::SwapFile);
  ASSERT_TRUE(bmpSwapResize(bitmap, 14));
  EXPECT_EQ(bmpCopy(TestBitmap(), bitmap), ERR_READ);
  EXPECT_EQ(bmpSetStorage(bitmap, STORAGE_PACKED), ERR_READ);
  EXPECT_EQ(bmpTrim(bitmap, 0, 2, 32, 2), ERR_READ);
  EXPECT_EQ(grayChangeDepth(bitmap, 8), ERR_READ);
  EXPECT_TRUE(bmpHasFlag(bitmap, BMF_SWAP_FILE));
}

TEST(Storage, EveryOperationSucceedsOrLeavesTheBitmapIntactWhenMemoryRunsOut) {
  const std::pair<const char*, std::function<Status(BitmapRecord*)>> operations[] = {
      {"grow", [](BitmapRecord* bitmap) { return bmpSetHeight(bitmap, 50); }},
      {"shrink", [](BitmapRecord* bitmap) { return bmpSetHeight(bitmap, 4); }},
      {"unpack", [](BitmapRecord* bitmap) { return bmpSetStorage(bitmap, STORAGE_PLAIN); }},
      {"pack", [](BitmapRecord* bitmap) { return bmpSetStorage(bitmap, STORAGE_PACKED); }},
      {"strips", [](BitmapRecord* bitmap) { return bmpSetStorage(bitmap, STORAGE_STRIP); }},
      {"copy", [](BitmapRecord* bitmap) { return bmpCopy(TestBitmap(), bitmap); }},
      {"toggle", bmpTogglePacked},
      {"copy a part", [](BitmapRecord* bitmap) { return bmpCopyRect(TestBitmap(), bitmap, 3, 1, 9, 18); }},
      {"trim", [](BitmapRecord* bitmap) { return bmpTrim(bitmap, 3, 1, 9, 18); }},
      {"grey", [](BitmapRecord* bitmap) { return grayChangeDepth(bitmap, 12); }},
      {"palette", [](BitmapRecord* bitmap) { return bmpSetPaletteQuads(bitmap, 0, 1, palGetFixed(2) + 1); }}};
  const Pixels pixels = randomPixels(19, 20, 1);
  // Holding one strip bitmap throughout keeps the module in use, so the cases below do not load
  // and unload it each time.
  const TestBitmap keepsTheFaxModuleLoaded(1, 1, 1, Storage::Strips);

  for (const auto& entry : operations) {
    const auto& operation = entry.second;
    TestBitmap undisturbed(pixels, 1);
    ASSERT_EQ(operation(undisturbed), STATUS_OK);
    // The result on undisturbed default storage is the measure for all five kinds, since storage
    // must not affect pixels.
    const Pixels outcome = undisturbed.pixels();
    for (const Storage storage :
         {Storage::Mapping, Storage::Tiles, Storage::Global, Storage::Packed, Storage::Strips}) {
      SCOPED_TRACE(testing::Message() << entry.first << " in " << storage);
      failEveryAllocation([&](ResourceWatch& watch, long n) {
        TestBitmap bitmap(pixels, 1, storage);
        const Status result = watch.failing(n, [&] { return operation(bitmap); });
        // Success is allowed even when an allocation was refused, because some paths fall back to
        // another way. An error, however, must be a lack of memory that the watch really caused.
        ASSERT_TRUE(result == STATUS_OK || (result == ERR_NO_MEMORY && watch.refused())) << result;
        // The rows that a packed bitmap cuts off are released before its table is made smaller.
        const bool isCut = storage == Storage::Packed && std::string_view(entry.first) == "shrink";
        EXPECT_EQ(bitmap.pixels(), result == STATUS_OK || isCut ? outcome : pixels);
        // Depth and palette must change together; a failure between the two would leave a count
        // that no longer fits the palette.
        EXPECT_EQ(palGetCount(bitmap->palette), bitmap->colorCount);
        if (bmpHasFlag(bitmap, BMF_PACKED)) checkPacked(bitmap);
      });
    }
  }
}

TEST(Storage, CreationCleansUpWhenMemoryRunsOut) {
  for (const uint32_t type : {MEM_MEMORY, MEM_NO_SINGLE, MEM_PACKED, MEM_STRIP}) {
    failEveryAllocation([&](ResourceWatch& watch, long n) {
      TestBitmap bitmap;
      const Status result =
          watch.failing(n, [&] { return bmpCreate(bitmap, type, 70'000, 2, 1, ORDER_RGB, nullptr, VP_TOP_LEFT); });
      // A creation that fails must have released whatever it had already obtained, and one that
      // succeeds must also have its palette.
      EXPECT_TRUE(result == STATUS_OK ? bitmap->palette != nullptr : result == ERR_NO_MEMORY && watch.live == 0);
    });
  }
}

}  // namespace
}  // namespace zokap::test

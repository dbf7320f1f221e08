/*
 * Checks the life of a bitmap record: initializing, creating, locking, making one like another,
 * and freeing, along with the side record that a hook copies. Ownership is the common thread:
 * masks and flags decide what a record frees, and tests look at the source afterwards to see that
 * shared parts survived. Tests that change the thread's record or hook table put it back or hold a
 * scope for it. The size helpers at the end are plain arithmetic.
 */
#include <cstring>

#include "bitmap/bit_range.h"
#include "bitmap/copy.h"
#include "bitmap/side_record.h"
#include "bitmap/sizes.h"
#include "bitmap/support.h"
#include "support/resources.h"

namespace zokap::test {
namespace {

TEST(Record, InitGivesSizesAndDefaultsOrAZeroRecord) {
  struct Case {
    int32_t width, height, bits;
    Status status;
    uint32_t bytesPerLine = 0, colorCount = 0, order = 0;
  };
  // Lines are padded to 4 bytes, so 33 one-bit pixels take 8. INT32_MAX pixels take 2^28 bytes a
  // line, and 15 such lines still fit a 32-bit size. A line of 2^32 bytes is an invalid value,
  // while 65536 lines of 65536 bytes are reported as lack of memory.
  for (const Case& c : {Case{33, 2, 1, STATUS_OK, 8, 2, ORDER_RGB}, Case{1, 3, 24, STATUS_OK, 4, 0, ORDER_BGR},
                        Case{3, 1, 12, STATUS_OK, 8, 0, ORDER_GRAY}, Case{INT32_MAX, 15, 1, STATUS_OK, 1 << 28, 2},
                        Case{0, 0, 0, STATUS_OK}, Case{1, 1, 9, ERR_BAD_BITS_PER_PIXEL},
                        Case{-1, 1, 8, ERR_INVALID_VALUE}, Case{1, -1, 8, ERR_INVALID_VALUE},
                        Case{1 << 29, 1, 64, ERR_INVALID_VALUE}, Case{65536, 65536, 8, ERR_NO_MEMORY}}) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " x " << c.bits);
    BitmapRecord record;
    // The fill makes a byte that bmpInit leaves unwritten show up in the comparison with zeros
    // below.
    std::memset(&record, 0xEE, sizeof record);
    EXPECT_EQ(bmpInit(&record, c.width, c.height, c.bits), c.status);
    // A case without a line length expects a record of zeros throughout, whether it failed or was
    // the empty 0 x 0 x 0 bitmap.
    if (c.bytesPerLine == 0) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
      EXPECT_EQ(Blob(bytes, bytes + sizeof record), Blob(sizeof record));
      continue;
    }
    EXPECT_EQ(record.bytesPerLine, c.bytesPerLine);
    EXPECT_EQ(record.dataSize, c.bytesPerLine * c.height);
    EXPECT_EQ(record.colorCount, c.colorCount);
    EXPECT_EQ(record.colorOrder, c.order);
    EXPECT_EQ(record.highBit, c.bits - 1);
    EXPECT_EQ(record.viewPerspective, VP_BOTTOM_LEFT);
  }
}

TEST(Record, InitTakesTheThreadsDefaults) {
  ThreadIoRecord* thread = thrOwnRecord();
  const ThreadIoRecord saved = *thread;
  // Zero stands for no default and must become 150, while 300 is taken as it is.
  thread->xResolution = 0;
  thread->yResolution = 300;
  thread->ditherMethod = 2;
  // The record is copied out of a temporary bitmap, so after this line its plain values may be
  // read but its pointers may not be followed. The thread's record is restored before the checks.
  const BitmapRecord record = *TestBitmap(1, 1, 24).get();
  *thread = saved;
  EXPECT_EQ(record.xResolution, 150);
  EXPECT_EQ(record.yResolution, 300);
  EXPECT_EQ(record.ditherMethod, 2U);
}

TEST(Record, CreateChoosesThePaletteAndAttachesCallerMemory) {
  TestBitmap gray;
  // A depth of 0 with no palette given yields an 8-bit gray bitmap.
  ASSERT_EQ(bmpCreate(gray, MEM_MEMORY, 2, 2, 0, ORDER_BGR, nullptr, VP_TOP_LEFT), STATUS_OK);
  EXPECT_EQ(gray->bitsPerPixel, 8);
  EXPECT_EQ(bmpIsGray(gray), GRAY_RISING);

  const RGBQUAD quads[] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
  // Each 2-pixel line takes 4 bytes. 0x80 sets the left pixel of the first line and 0x40 the right
  // pixel of the second.
  uint8_t memory[8] = {0x80, 0, 0, 0, 0x40};
  TestBitmap attached;
  ASSERT_EQ(bmpCreate(attached, MEM_CALLER, 2, 2, 1, ORDER_BGR, quads, VP_TOP_LEFT, memory, 8), STATUS_OK);
  EXPECT_TRUE(palEqualsQuads(attached->palette, quads, 2));
  EXPECT_EQ(attached.pixels(), (Pixels{{1, 0}, {0, 1}}));
  // Two lines of 4 bytes need 8, so 7 is one too few. The next call offers enough but is refused
  // because that bitmap has storage of its own.
  EXPECT_EQ(bmpSetCallerMemory(attached, memory, 7), ERR_BAD_ARGUMENT);
  EXPECT_EQ(bmpSetCallerMemory(gray, memory, 8), ERR_BAD_ARGUMENT);

  ASSERT_EQ(bmpSetCallerMemory(attached, nullptr, 0), STATUS_OK);
  EXPECT_EQ(bmpGetRow(attached, memory, 1, 4), ERR_NO_MEMORY);
  EXPECT_EQ(bmpPutRow(attached, memory, 1, 4), ERR_NO_MEMORY);
}

TEST(Record, FreeLeavesNoStorageAndAllowsAFreshAllocation) {
  for (const Storage storage : losslessStorages(1)) {
    SCOPED_TRACE(storage);
    const ResourceWatch watch;
    TestBitmap bitmap(randomPixels(900, 40, 1), 1, storage);
    // The bitmap is freed while locked, so bmpFree has to undo the lock as well; the second
    // bmpFree below must find nothing left to do.
    bmpLock(bitmap);
    bmpFree(bitmap);
    EXPECT_EQ(watch.live, 0);
    EXPECT_EQ(bitmap->flags, 0U);
    EXPECT_EQ(bitmap->data, nullptr);
    uint8_t byte = 0;
    EXPECT_EQ(bmpGetRow(bitmap, &byte, 0, 1), ERR_NO_MEMORY);
    bmpFree(bitmap);

    ASSERT_EQ(bmpAllocate(bitmap, MEM_MEMORY), STATUS_OK);
    // 900 bits round up to 29 words of 32 bits, which is 116 bytes a line. The size survives
    // bmpFree, so no new bmpInit is needed, and the new rows are zero.
    EXPECT_EQ(bitmap->dataSize, 116U * 40);
    EXPECT_EQ(bitmap.row(39), Blob(116));
  }
}

TEST(Record, ALockLeavesAGlobalBlockAsItFoundIt) {
  TestBitmap bitmap(4, 4, 8, Storage::Global);
  {
    const BitmapLock outer(bitmap);
    { const BitmapLock inner(bitmap); }
    // The inner lock found the block locked and must leave it so; otherwise the outer holder's
    // data pointer would be gone here.
    EXPECT_NE(bitmap->data, nullptr);
    EXPECT_EQ(bmpSetHeight(bitmap, 5), ERR_BAD_ARGUMENT);
  }
  EXPECT_EQ(bitmap->data, nullptr);
  EXPECT_FALSE(bmpHasFlag(bitmap, BMF_LOCKED));
}

TEST(Record, CreateLikeOwnsWhatItIsAskedTo) {
  const ResourceWatch watch;
  TestBitmap source(4, 4, 8);
  source->byteTable[9] = 77;
  source->attributeWord4 = 5;
  source->flags |= BMF_SIGNED | BMF_ATTRIBUTE_2;
  // The loop runs through each combination of the ownership bits. A part that is not owned is
  // shared or left out, and bmpFreeParts must get the same mask as the creation, or it would free
  // the source's palette.
  for (uint32_t owned = 0; owned <= OWN_ALL; ++owned) {
    BitmapRecord like;
    ASSERT_EQ(bmpCreateLike(&like, source, 9, 2, 8, owned), STATUS_OK);
    EXPECT_EQ(like.palette != source->palette, (owned & OWN_PALETTE) != 0);
    EXPECT_EQ(like.flags, owned & OWN_STORAGE ? source->flags : BMF_SIGNED | BMF_ATTRIBUTE_2);
    EXPECT_EQ(like.byteTable && like.byteTable[9] == 77, (owned & OWN_STORAGE) != 0);
    EXPECT_EQ(like.attributeWord4, 5U);
    bmpFreeParts(&like, owned);
    EXPECT_EQ(palGetCount(source->palette), 256U);
  }
  BitmapRecord sharing;
  ASSERT_EQ(bmpCreateLike(&sharing, source, 9, 2, 8, OWN_STORAGE), STATUS_OK);
  bmpFreeOwned(&sharing, false);
  EXPECT_EQ(palGetCount(source->palette), 256U);

  TestBitmap refused;
  // The unsupported depth 9 is reported here as an invalid value, whereas bmpInit has a code of
  // its own for it.
  EXPECT_EQ(bmpCreateLike(refused, source, 4, 4, 9, OWN_ALL), ERR_INVALID_VALUE);
  EXPECT_EQ(bmpCreateLike(refused, source, 65536, 65536, 8, OWN_ALL), ERR_NO_MEMORY);
}

// Makes a side record that holds something of every kind, and keeps the offsets in its bounds.
Status ZOKAP_CALL copySideRecord(BitmapRecord* target, BitmapRecord* /*source*/, int32_t dx, int32_t dy) {
  auto* side = static_cast<BitmapSideRecord*>(gmemAllocEx(sizeof(BitmapSideRecord), true));
  side->object1 = palCreateFixed(1);
  side->object2 = palCreateFixed(1);
  side->block1 = gmemAlloc(4);
  side->block2 = gmemAlloc(4);
  side->bounds = {dx, dy};
  target->sideRecord = side;
  return STATUS_OK;
}

Status ZOKAP_CALL refuseSideRecord(BitmapRecord* /*target*/, BitmapRecord* /*source*/, int32_t /*dx*/, int32_t /*dy*/) {
  return Status{-77};
}

TEST(SideRecord, IsCopiedByTheHookAndFreedWithItsBitmap) {
  const ResourceWatch watch;
  const HookScope hooks;
  TestBitmap source(8, 8, 8);
  ASSERT_EQ(copySideRecord(source, nullptr, 0, 0), STATUS_OK);
  const void* original = source->sideRecord;
  TestBitmap withoutHook;
  ASSERT_EQ(bmpCopy(withoutHook, source), STATUS_OK);
  EXPECT_EQ(withoutHook->sideRecord, nullptr);

  thrHookTable.bmpHookCopySideRecord = copySideRecord;
  TestBitmap part;
  // The hook receives the negated corner: a part cut out at (2, -3) moves its content by (-2, 3).
  ASSERT_EQ(bmpCopyRect(part, source, 2, -3, 4, 4), STATUS_OK);
  const RECT moved = static_cast<BitmapSideRecord*>(part->sideRecord)->bounds;
  EXPECT_EQ(std::pair(moved.left, moved.top), std::pair(-2, 3));

  thrHookTable.bmpHookCopySideRecord = refuseSideRecord;
  // The hook's own code reaches the caller unchanged, and the source keeps its side record.
  EXPECT_EQ(bmpCopy(TestBitmap(), source), -77);
  EXPECT_EQ(source->sideRecord, original);
}

TEST(SideRecord, ARowIsOneSpanWithoutAHook) {
  uint32_t pair[2] = {9, 9};
  uint32_t count = 0;
  ASSERT_EQ(bmpRowSpans(TestBitmap(640, 8, 1), 7, pair, &count), STATUS_OK);
  // The count is of span ends, not of spans: one span from 0 to 640 gives 2.
  EXPECT_EQ(std::tuple(pair[0], pair[1], count), std::tuple(0U, 640U, 2U));
  EXPECT_EQ(bmpRowSpanCount(nullptr, &count), ERR_NO_BITMAP);
}

TEST(Sizes, SquareRootLiesNextToTheTrueOne) {
  for (const uint64_t value : {0U, 1U, 3U, 4U, 10U, 16U, 99U, 65535U, 1U << 31, UINT32_MAX}) {
    // The root must be rounded down. The squares are taken in 64 bits because 65536 squared,
    // needed for UINT32_MAX, does not fit in 32.
    const uint64_t root = bmpIntSqrt(value);
    EXPECT_TRUE(root * root <= value && value < (root + 1) * (root + 1)) << value << " gave " << root;
  }
}

TEST(Sizes, HeadersAspectRatiosAndRectangles) {
  BITMAPINFOHEADER header;
  // Three bits are described as four: 9 pixels take 36 bits, padded to 8 bytes, times two lines.
  // Twelve bits are sized as 24, so 27 bytes become 28 and two lines make 56.
  EXPECT_EQ(bmpFillInfoHeader(&header, 9, 2, 3), 16U);
  EXPECT_EQ(header.biBitCount, 4);
  EXPECT_EQ(bmpFillInfoHeader(&header, 9, 2, 12), 56U);
  EXPECT_EQ(bmpBitCountTable()[0xB7], 6);

  int32_t width = 0;
  int32_t height = 100;
  EXPECT_TRUE(bmpCompleteSize(&width, &height, 3, 4));
  EXPECT_EQ(width, 75);
  height = 0;
  EXPECT_FALSE(bmpCompleteSize(&width, &height, 0, 4));

  const RECT a{0, 0, 4, 4};
  const RECT b{3, 2, 9, 3};
  RECT touching;
  RECT common;
  ASSERT_TRUE(bmpIntersectRects(&common, &a, &b));
  EXPECT_EQ(std::tuple(common.left, common.top, common.right, common.bottom), std::tuple(3, 2, 4, 3));
  // Rectangles that share just the edge at x = 4 have no area in common, so they do not intersect.
  EXPECT_FALSE(bmpIntersectRects(&common, &a, bmpSetRectangle(&touching, 4, 0, 8, 4)));
}

}  // namespace
}  // namespace zokap::test

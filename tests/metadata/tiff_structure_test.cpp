// Opening TIFF structures, walking their chains, and converting and writing entries.
#include <gtest/gtest.h>

#include <map>

#include "metadata/tiff/orientation.h"
#include "metadata/tiff/pages.h"
#include "metadata/tiff/value_writer.h"
#include "runtime/thread_record.h"
#include "support/memory_files.h"
#include "support/tiff_files.h"

namespace zokap::test {
namespace {

class TiffStructure : public testing::Test {
 protected:
  TiffFile fileOf(const Blob& bytes) {
    // The record belongs to `files`, and adopting it comes before the opening, so that the TIFF
    // code works on files in memory. Tests read the result back from files["f"].
    thrAdoptHostRecord(files.record());
    files["f"] = bytes;
    // Only the handle is set. The byte order and offsets are filled in when a test opens the
    // header or a page.
    return {.handle = files.open("f", IO_RDWR)};
  }

  MemoryFiles files;
};

const TiffFields ONE_FIELD = {{TAG_IMAGE_WIDTH, shorts({1})}};

TEST_F(TiffStructure, OpensOnlySoundHeaders) {
  TiffBuilder tiff;
  tiff.addPage(ONE_FIELD);
  // Works on a copy, so that each call damages the sound file in one way only: bytes replaced at a
  // position, or some cut off at the end.
  const auto open = [&](size_t position, const Blob& patch, size_t cut = 0) {
    Blob bytes(tiff.bytes.begin(), tiff.bytes.end() - cut);
    std::ranges::copy(patch, bytes.begin() + position);
    TiffFile file = fileOf(bytes);
    return tifOpenHeader(file);
  };
  EXPECT_EQ(open(0, {}), STATUS_OK) << "the link may fill the file";
  EXPECT_EQ(open(2, {0x4E, 0x31}), STATUS_OK) << "the private magic";
  EXPECT_EQ(open(0, {}, 1), ERR_INVALID_FILE);
  EXPECT_EQ(open(1, {'M'}), ERR_INVALID_FILE);
  EXPECT_EQ(open(2, {43}), ERR_INVALID_FILE);
  // The offset 0xFFFFFFFE lies far beyond the file, but adding the 2 bytes of the entry count
  // wraps it to 0.
  EXPECT_EQ(open(4, {0xFE, 0xFF, 0xFF, 0xFF}), ERR_INVALID_FILE);
  // The first directory starts at 8 with its entry count: no entries are refused, and so are 65535
  // in a file this short.
  EXPECT_EQ(open(8, {0, 0}), ERR_INVALID_FILE);
  EXPECT_EQ(open(8, {0xFF, 0xFF}), ERR_INVALID_FILE);
}

TEST_F(TiffStructure, ReadersFallBackFromABadOffsetAndChangersDoNot) {
  TiffBuilder tiff(true);
  const uint32_t first = tiff.addPage(ONE_FIELD);
  const uint32_t zeros = tiff.addData(Blob(20));
  // An offset into the header, one to a directory without entries, one past the end, and one so
  // high that adding to it can wrap.
  for (const uint32_t offset : {4U, zeros, 1000U, 0xFFFFFFFAU}) {
    TiffFile file = fileOf(tiff.bytes);
    EXPECT_EQ(tifOpenPage(file, {1, offset}), STATUS_OK);
    EXPECT_EQ(file.ifdOffset, first);
    // The header's own link field, which points to the first directory.
    EXPECT_EQ(file.linkOffset, 4U);
    // A change made to another page than the one asked for would spoil the file, so here there is
    // no fallback.
    EXPECT_EQ(tifOpenPageForChange(file, {1, offset}), ERR_INVALID_FILE);
  }
}

// Every shape of a short chain: a walk fails exactly when it would meet a directory twice.
TEST_F(TiffStructure, WalksStopAtTheEndAndAtTheFirstRepeat) {
  for (uint32_t length = 1; length <= 7; ++length) {
    for (uint32_t loopTo = 0; loopTo <= length; ++loopTo) {
      TiffBuilder tiff;
      // The leading 0 lets page numbers serve as indexes, and makes a loop to "page 0" the link
      // that ends a chain.
      Numbers offsets = {0};
      while (offsets.size() <= length) offsets.push_back(tiff.addPage(ONE_FIELD));
      tiff.linkTo(offsets[loopTo]);
      for (const uint32_t wanted : {0U, 1U, length - 1, length, length + 1, length + 2, TIFF_LAST_PAGE}) {
        SCOPED_TRACE(testing::Message() << length << " pages, loop to " << loopTo << ", page " << wanted);
        TiffFile file = fileOf(tiff.bytes);
        uint32_t page = wanted;
        ASSERT_EQ(tifOpenHeader(file), STATUS_OK);
        // Pages up to the last lie before the repeated link, so they are found even in a chain
        // that loops.
        const bool repeats = loopTo != 0 && wanted > length;
        uint32_t count = wanted;
        // The number passed in is the limit of the count. A loop is no error here: it ends the
        // count at the last distinct page.
        EXPECT_EQ(tifCountPages(file, count), STATUS_OK);
        EXPECT_EQ(count, std::clamp(wanted, 1U, length));
        ASSERT_EQ(tifSeekPage(file, page), repeats ? ERR_INVALID_FILE : STATUS_OK);
        if (repeats) continue;
        EXPECT_EQ(page, std::clamp(wanted, 1U, length));
        EXPECT_EQ(file.ifdOffset, offsets[page]);
      }
    }
  }
}

// A link beyond the file ends the chain for a reader, as a link of 0 would; a changer does not walk past it.
TEST_F(TiffStructure, AChainThatBreaksOffEndsThereForReaders) {
  for (const bool bigEndian : {false, true}) {
    TiffBuilder tiff(bigEndian);
    const Numbers offsets = {tiff.addPage(ONE_FIELD), tiff.addPage(ONE_FIELD)};
    // Two bytes past the end, in the byte order of the file.
    tiff.linkTo(uint32_t(tiff.bytes.size()) + 2);
    TiffFile file = fileOf(tiff.bytes);
    ASSERT_EQ(tifOpenHeader(file), STATUS_OK);
    uint32_t count = TIFF_LAST_PAGE;
    EXPECT_EQ(tifCountPages(file, count), STATUS_OK);
    EXPECT_EQ(count, 2U);
    // Page -1 is the last one. A reader ends at the broken link and so gets page 2.
    EXPECT_EQ(tifOpenPage(file, {-1, 0}), STATUS_OK);
    EXPECT_EQ(file.ifdOffset, offsets[1]);
    EXPECT_EQ(tifOpenPage(file, {3, 0}), ERR_PAGE_NOT_FOUND);
    EXPECT_EQ(tifOpenPageForChange(file, {2, 0}), STATUS_OK);
    // Page 2 can be changed, since no broken link has to be followed to reach it. Finding the last
    // page means following that link, and fails.
    EXPECT_EQ(tifOpenPageForChange(file, {-1, 0}), ERR_READ);
  }
}

// Long enough chains that the loop is noticed laps after the first repeat, with offsets that rise and fall: a reader's
// walk ends on the directory before that repeat.
TEST(ChainWalk, AReaderStopsBeforeTheFirstRepeat) {
  struct Cursor {
    const std::map<uint32_t, uint32_t>* next;
    uint32_t ifdOffset;
  };
  // A link of 0 leaves the cursor where it is and reports no move, which is how the walk learns of
  // the end.
  const auto advance = [](Cursor& cursor, bool& moved) {
    const uint32_t next = cursor.next->at(cursor.ifdOffset);
    moved = next != 0;
    if (moved) cursor.ifdOffset = next;
    return STATUS_OK;
  };
  constexpr uint32_t LONGEST = 70;
  Numbers offsets = {0};
  // 37 and the prime 101 share no factor, so all 70 offsets differ. They jump about: 452, 896,
  // 128.
  for (uint32_t i = 1; i <= LONGEST; ++i) offsets.push_back(8 + (i * 37 % 101) * 12);
  for (uint32_t length = 1; length <= LONGEST; ++length) {
    for (uint32_t loopTo = 0; loopTo <= length; ++loopTo) {
      std::map<uint32_t, uint32_t> next;
      for (uint32_t i = 1; i < length; ++i) next[offsets[i]] = offsets[i + 1];
      next[offsets[length]] = offsets[loopTo];
      for (const uint32_t wanted : {0U, length - 1, length, length + 1, 2 * length + 3, TIFF_LAST_PAGE}) {
        SCOPED_TRACE(testing::Message() << length << " pages, loop to " << loopTo << ", page " << wanted);
        Cursor cursor{&next, offsets[1]};
        uint32_t page = wanted;
        bool looped = false;
        ASSERT_EQ(tifWalkChainBeforeRepeat(cursor, page, advance, looped), STATUS_OK);
        // With 5 pages, a loop to page 2 and page 13 wanted, the walk ends on page 5 and reports
        // the loop.
        EXPECT_EQ(page, std::clamp(wanted, 1U, length));
        EXPECT_EQ(cursor.ifdOffset, offsets[page]);
        EXPECT_EQ(looped, loopTo != 0 && wanted > length);
      }
    }
  }
}

TEST_F(TiffStructure, BothByteOrdersGiveTheSameHostForm) {
  const TiffFields fields = {
      {1, shorts({0xFFFE})}, {2, shorts({1, 2})}, {3, ascii("ab")}, {4, longs({0x01020304})}, {5, shorts({1, 2, 3})}};
  // Values of up to 4 bytes stand in the entry, the first in the low half: shorts 1 and 2 give
  // 0x00020001. Three shorts need 6 bytes, so the entry holds their offset, right after the
  // directory.
  const uint32_t expected[] = {0xFFFE, 0x00020001, 0x6261, 0x01020304, 8 + tifIfdSize(5)};
  for (const bool bigEndian : {false, true}) {
    TiffBuilder tiff(bigEndian);
    tiff.addPage(fields);
    TiffFile file = fileOf(tiff.bytes);
    IfdEntry entries[5];
    ASSERT_EQ(tifOpenHeader(file), STATUS_OK);
    ASSERT_EQ(tifReadEntries(file, entries), STATUS_OK);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(entries[i].value, expected[i]) << "entry " << i;
    IfdBuffer directory;
    ASSERT_EQ(directory.allocate(5), STATUS_OK);
    ASSERT_EQ(tifSeek(file, file.ifdOffset), STATUS_OK);
    ASSERT_EQ(directory.write(file, entries), STATUS_OK);
    // Writing the entries back over themselves must restore every byte, which shows that writing
    // undoes the conversion of reading.
    EXPECT_EQ(files["f"], tiff.bytes);
  }

  // An entry as read from a file of the other order. Swapped, it is one signed short, FF FE, which
  // has to be extended to -2 and not to 65534.
  IfdEntry negative{0x0100, 0x0800, 0x01000000, 0xFEFF};
  tifSwapEntry(negative);
  EXPECT_EQ(static_cast<int32_t>(negative.value), -2);
}

TEST_F(TiffStructure, ValuesGoToEvenOffsetsWithZeroPadding) {
  TiffFile file = fileOf(Blob(9, 0xEE));
  file.byteOrder = TIFF_BIG_ENDIAN;
  const Blob odd = {1, 2, 3, 4, 5};  // on the heap, where a sanitizer sees a read past it
  const Blob real = {1, 2, 3, 4, 5, 6, 7, 8};
  IfdEntry entry{};
  ASSERT_EQ(tifWriteValue(file, entry, tifNode(1, TIFF_UNDEFINED, 5, odd.data())), STATUS_OK);
  // The file ends at 9, so the value goes to 10 with a zero before it, and another zero after its
  // 5 bytes makes the end even.
  EXPECT_EQ(entry.value, 10U);
  // An explicit offset overwrites in place; the 8 bytes of a double are reversed as one unit for
  // the big-endian file.
  ASSERT_EQ(tifWriteValue(file, entry, tifNode(1, TIFF_DOUBLE, 1, real.data()), 0), STATUS_OK);
  EXPECT_EQ(files["f"], (Blob{8, 7, 6, 5, 4, 3, 2, 1, 0xEE, 0, 1, 2, 3, 4, 5, 0}));

  uint32_t offset = 8;
  EXPECT_EQ(tifWriteTagValue(file, entry, tifNode(1, TIFF_DOUBLE, 1, real.data()), offset), ERR_UNSUPPORTED);
}

TEST(TiffTags, SavesKeepOutTheTagsTheyManage) {
  const uint32_t value = 1;
  Numbers refused;
  // The counter is wider than a tag, since a 16-bit one would wrap at 65535 and the loop would
  // never end.
  for (uint32_t tag = 0; tag <= UINT16_MAX; ++tag) {
    if (!tifIsUserTag(tifNode(tag, TIFF_LONG, 1, &value))) refused.push_back(tag);
  }
  EXPECT_EQ(refused, (Numbers{254, 255, 256, 257, 258, 259, 262, 266, 269, 270,   271,   272,   273,  274, 277,
                              278, 279, 282, 283, 284, 285, 292, 293, 296, 305,   306,   315,   316,  317, 320,
                              322, 323, 324, 325, 338, 529, 530, 531, 532, 33432, 33723, 34665, 34853}));
  // A tag open to users is still refused with type 13, with no values, or without a pointer to
  // them.
  EXPECT_FALSE(tifIsUserTag(tifNode(40000, 13, 1, &value)));
  EXPECT_FALSE(tifIsUserTag(tifNode(40000, TIFF_LONG, 0, &value)));
  EXPECT_FALSE(tifIsUserTag(tifNode(40000, TIFF_LONG, 1, nullptr)));
}

TEST(TiffTags, OrientationsMapToViewsAndBack) {
  const int32_t views[] = {0, 0, 1, 3, 2, 5, 4, 7, 8, 0};
  for (uint32_t orientation = 0; orientation < std::size(views); ++orientation) {
    EXPECT_EQ(tifOrientationToView(orientation), views[orientation]);
    // The table is indexed by orientation: 6 gives view 4, and view 4 gives 6 again. The invalid 0
    // and 9 fall to view 0, which goes back to orientation 1.
    EXPECT_EQ(tifViewToOrientation(views[orientation], false), views[orientation] == 0 ? 1 : orientation);
  }
  EXPECT_EQ(tifViewToOrientation(VP_BOTTOM_LEFT, true), 1);
}

}  // namespace
}  // namespace zokap::test

// Adding pages to a TIFF file, and the promise that no change, however it fails, costs another page.
#include <gtest/gtest.h>

#include "filter/support.h"
#include "filter/tiff_changes.h"
#include "metadata/tiff/tags.h"
#include "support/tiff_files.h"

namespace zokap::test {
namespace {

using Call = MemoryFiles::Call;
using Fault = MemoryFiles::Fault;

// Changes a small TIFF held in memory and checks which pages it has afterwards. Each page is noise
// seeded with its own width, so the width that loads tells both which page it is and which pixels
// it must have. SetUp writes pages of widths 1 to 3 and keeps a copy in original. Tests then put a
// starting file into file(), change it through add() or the calls on a PageRef, and read it back
// with pages() or pageNumbers(). Faults are injected through files.fault.
constexpr uint32_t NEW = 9;

// A page is known by its width.
Picture pictureOf(uint32_t width) { return noisePicture(int(width), 12, 8, width); }

class TiffPages : public testing::Test {
 protected:
  void SetUp() override {
    // The first save starts the file, the next two append to it. The tests' own saves leave out
    // SAVEF2_MOTOROLA, so their pages join a file whose byte order they did not ask for.
    for (uint32_t width = 1; width <= 3; ++width) ASSERT_EQ(add(int32_t(width), SAVEF2_MOTOROLA, 0, width), STATUS_OK);
    original = file();
  }

  Blob& file() { return files["f"]; }

  // Saves losslessly, so that pages() can compare exactly, with a cut after every 4 of the 12
  // rows. SAVEF2_TILES is added here and masked out again, so that flagsAfter can be compared with
  // the flags passed in.
  int32_t add(int32_t page, uint32_t flags, uint32_t ifdOffset = 0, uint32_t width = NEW) {
    Save save(pictureOf(width), FMT_TIFF_JPEG_444, QF_LOSSLESS);
    save.request.saveFlags2 = flags | SAVEF2_TILES;
    save.request.tileHeight = 4;
    save.request.pageInfo.page = page;
    save.request.pageInfo.ifdOffset = ifdOffset;
    save.rowAnswer = rowAnswer;
    const int32_t status = save.run(files, "f");
    flagsAfter = save.request.saveFlags2 & ~SAVEF2_TILES;
    return status;
  }

  // The widths of the pages, each of which must load exactly.
  Numbers pages() {
    Numbers widths;
    for (int32_t page = 1, count = describe(file()).info.pageCount; page <= count; ++page) {
      const Picture picture = loadPicture(file(), {.pageNumber = page});
      EXPECT_EQ(picture, pictureOf(picture.width));
      widths.push_back(picture.width);
    }
    return widths;
  }

  Numbers pageNumbers() {
    Numbers numbers;
    for (const TiffDirectory& page : tiffPages(file())) numbers.push_back(page[TAG_PAGE_NUMBER].at(0));
    return numbers;
  }

  MemoryFiles files;
  Blob original;
  uint32_t flagsAfter = 0;
  std::function<int32_t(int)> rowAnswer;
};

TEST_F(TiffPages, PagesGoWhereTheyAreAsked) {
  // Matters only with PAGEF_IFD_OFFSET, where pages count from this directory: page 1 is then the
  // file's second page, and page 2 its third.
  const uint32_t second = tiffPages(original).at(1).offset;
  const struct {
    int32_t page;
    uint32_t flags;
    Numbers widths;
  } cases[] = {
      {1, 0, {NEW}},
      {2, 0, {1, 2, 3, NEW}},
      {0, PAGEF_INSERT, {NEW, 1, 2, 3}},
      {3, PAGEF_INSERT, {1, 2, NEW, 3}},
      {1, PAGEF_REPLACE, {NEW, 2, 3}},
      {2, PAGEF_REPLACE | PAGEF_INSERT, {1, NEW, 3}},
      {3, PAGEF_REPLACE, {1, 2, NEW}},
      {4, PAGEF_REPLACE, {1, 2, 3, NEW}},
      {-1, PAGEF_REPLACE, {1, 2, NEW}},
      {-1, 0, {1, 2, 3, NEW}},
      {1, PAGEF_INSERT | PAGEF_IFD_OFFSET, {1, NEW, 2, 3}},
      {2, PAGEF_REPLACE | PAGEF_IFD_OFFSET, {1, 2, NEW}},
      {2, PAGEF_IFD_OFFSET, {1, 2, 3, NEW}},
  };
  for (const auto& [page, flags, widths] : cases) {
    SCOPED_TRACE(testing::Message() << "page " << page << ", flags " << flags);
    file() = original;
    // Makes the length odd, by one more byte if need be, so that a directory placed right at the
    // end would miss the even offset checked below.
    file().resize(original.size() | 1);
    EXPECT_EQ(add(page, flags, second), STATUS_OK);
    EXPECT_EQ(pages(), widths);
    Numbers counting = {0, 1, 2, 3};
    counting.resize(widths.size());
    EXPECT_EQ(pageNumbers(), counting);
    // Replacing page 4 of three appends instead, and the cleared flag reports that.
    EXPECT_EQ(flagsAfter, page == 4 ? 0 : flags);
    for (const TiffDirectory& each : tiffPages(file())) EXPECT_EQ(each.offset % 2, 0U);
  }

  file() = original;
  // The new page takes number 1, and the pages behind it keep 1 and 2 instead of moving on to 2
  // and 3.
  EXPECT_EQ(add(2, PAGEF_INSERT | PAGEF_KEEP_NUMBERS), STATUS_OK);
  EXPECT_EQ(pageNumbers(), (Numbers{0, 1, 1, 2}));
}

TEST_F(TiffPages, OnlyWhatIsNoTiffIsStartedAfresh) {
  for (const Blob& other : {Blob{}, blobOf("I"), blobOf("IM is no byte order")}) {
    file() = other;
    EXPECT_EQ(add(2, PAGEF_INSERT), STATUS_OK);
    EXPECT_EQ(pages(), Numbers{NEW});
  }

  const auto expectUntouched = [&](Blob bytes, int32_t status, uint32_t flags = 0) {
    // An odd length stays and an even one loses its last byte: 17 stays 17, 18 becomes 17.
    bytes.resize((bytes.size() - 1) | 1);  // not even the byte that would make it even is written
    file() = bytes;
    EXPECT_EQ(add(3, flags, 5), status);
    EXPECT_EQ(file(), bytes);
  };
  expectUntouched(blobOf("II*"), ERR_INVALID_FILE);
  expectUntouched({'I', 'I', 43, 0, 8, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0}, ERR_INVALID_FILE);  // BigTIFF
  expectUntouched(original, ERR_INVALID_FILE, PAGEF_REPLACE | PAGEF_IFD_OFFSET);
  // Thirty bytes hold the entry count and two entries of twelve bytes, so the file ends inside the
  // third entry.
  const Blob cut(original.begin(), original.begin() + tiffPages(original).at(2).offset + 30);
  expectUntouched(cut, ERR_READ);
  expectUntouched(cut, ERR_READ, PAGEF_REPLACE);

  TiffBuilder loop;
  loop.linkTo(loop.addPage({{TAG_IMAGE_WIDTH, shorts({1})}}));
  // Spare bytes, since expectUntouched may drop the last one and must not cut the directory.
  loop.addData({0, 0});
  for (const uint32_t flags : Numbers{0, PAGEF_INSERT, PAGEF_REPLACE})
    expectUntouched(loop.bytes, ERR_INVALID_FILE, flags);

  int opens = 0;
  // Only the first open fails. That must not be taken for a missing file, which would be started
  // afresh.
  files.fault = [&](Call call) { return call == Call::Open && ++opens == 1 ? Fault::Fail : Fault::None; };
  expectUntouched(original, ERR_FILE_CREATE);
}

TEST_F(TiffPages, ACancelledSaveChangesNoPage) {
  rowAnswer = [](int row) { return row < 9 ? STATUS_OK : 0; };
  EXPECT_EQ(add(2, PAGEF_REPLACE), 0);
  EXPECT_EQ(pages(), (Numbers{1, 2, 3}));
}

TEST_F(TiffPages, NoFailureCostsAnotherPage) {
  const PageRef second{files.record(), "f", 2};
  // Gives "set comment" an older, longer text to replace.
  ASSERT_EQ(setComments(second, {{CMT_DESCRIPTION, "the text that was there"}}), STATUS_OK);
  original = file();
  // Seven bytes do not fit the four that a directory entry has for its value, so they must be
  // stored elsewhere.
  const Blob value(7, 1);
  const struct {
    const char* name;
    std::function<int32_t()> run;
    Numbers result;
  } changes[] = {
      {"append", [&] { return add(4, 0); }, {1, 2, 3, NEW}},
      {"insert", [&] { return add(2, PAGEF_INSERT); }, {1, NEW, 2, 3}},
      {"replace", [&] { return add(1, PAGEF_REPLACE); }, {NEW, 2, 3}},
      {"delete", [&] { return deletePage(second); }, {1, 3}},
      {"set tag", [&] { return setTags(second, {tagOf(50000, TIFF_BYTE, value)}); }, {1, 2, 3}},
      {"set comment",
       [&] {
         return setComments(second, {{CMT_DESCRIPTION, "shorter"}});
       },
       {1, 2, 3}},
  };
  const struct {
    Call call;
    Fault fault;
    // Whether later calls of the kind fail too, so that whatever the change writes after the first
    // failure fails as well.
    bool lasting;
  } failures[] = {{Call::Write, Fault::Fail, true},
                  {Call::Write, Fault::Short, false},
                  {Call::Seek, Fault::Fail, false},
                  {Call::Read, Fault::Fail, false}};

  for (const auto& change : changes) {
    for (const auto& failure : failures) {
      // Fails call 1, then call 2, and so on, until a round makes fewer than n such calls. With
      // five writes, rounds 1 to 5 fail and round 6 runs undisturbed, which ends the loop.
      for (int n = 1, calls = n; calls >= n - 1 && !HasFailure(); ++n) {
        SCOPED_TRACE(testing::Message() << change.name << ", failure " << &failure - failures << " at call " << n);
        file() = original;
        calls = 0;
        files.fault = [&](Call call) {
          const bool due = call == failure.call && (++calls == n || (failure.lasting && calls > n));
          return due ? failure.fault : Fault::None;
        };
        const int32_t status = change.run();
        EXPECT_EQ(pages(), status == STATUS_OK ? change.result : (Numbers{1, 2, 3}));
        // A change that never met its fault must succeed; one that did may still do so.
        EXPECT_TRUE(calls >= n || status == STATUS_OK);
      }
    }
  }
}

}  // namespace
}  // namespace zokap::test

// Deleting pages and setting tags and comments, on hand-built files in both byte orders.
#include "filter/tiff_changes.h"

#include <gtest/gtest.h>

#include "metadata/tiff/tags.h"
#include "support/memory_files.h"
#include "support/tiff_files.h"

namespace zokap::test {
namespace {

using namespace std::string_view_literals;
using Shorts = std::vector<uint16_t>;

constexpr auto OLD_TEXT = "the text that was there"sv;
constexpr uint16_t PRIVATE_TAG = 50000;

// Runs each test once per byte order on a file of three pages. tiff keeps its own copy of the
// bytes, so a test can start over by assigning tiff.bytes to file(); offsets holds where each
// page's directory starts in them.
class TiffChanges : public testing::TestWithParam<bool> {
 protected:
  // Page n is n pixels wide.
  void SetUp() override {
    for (uint32_t n = 1; n <= 3; ++n) {
      offsets.push_back(tiff.addPage({{TAG_IMAGE_WIDTH, shorts({n})},
                                      {TAG_IMAGE_DESCRIPTION, ascii(OLD_TEXT)},
                                      {TAG_PAGE_NUMBER, shorts({n - 1, 3})}}));
    }
    file() = tiff.bytes;
  }
  void TearDown() override { EXPECT_EQ(files.openHandles(), 0U); }

  Blob& file() { return files["f"]; }
  PageRef page(int32_t number, uint32_t flags = 0) { return {files.record(), "f", number, flags}; }
  // The number counts from the directory at the offset: with offsets[1], 1 is the file's second
  // page and 2 its third.
  PageRef pageFrom(uint32_t offset, int32_t number = 1) {
    return {files.record(), "f", number, PAGEF_IFD_OFFSET, offset};
  }

  // Width, page number and total of every page.
  std::vector<Numbers> summary() {
    std::vector<Numbers> rows;
    for (const TiffDirectory& each : tiffPages(file())) {
      rows.push_back({each[TAG_IMAGE_WIDTH][0], each[TAG_PAGE_NUMBER][0], each[TAG_PAGE_NUMBER][1]});
    }
    return rows;
  }

  void expectAllRefuse(const PageRef& page, int32_t status) {
    // One comparison after the three calls covers them all. It looks at "f" even when the
    // reference names another file.
    const Blob before = file();
    EXPECT_EQ(deletePage(page), status);
    EXPECT_EQ(setTags(page, {tagOf(PRIVATE_TAG, TIFF_ASCII, OLD_TEXT)}), status);
    EXPECT_EQ(setComments(page, {{CMT_ARTIST, "somebody"}}), status);
    EXPECT_EQ(file(), before);
  }

  MemoryFiles files;
  TiffBuilder tiff{GetParam()};
  Numbers offsets;
};

INSTANTIATE_TEST_SUITE_P(ByteOrders, TiffChanges, testing::Bool());

TEST_P(TiffChanges, DeletesThePageAndRenumbersTheRest) {
  // Deleting the first page moves numbers 1 and 2 down to 0 and 1 and sets the total to 0, which
  // in TIFF means unknown. PAGEF_KEEP_NUMBERS leaves the gap between 0 and 2 and the total of 3.
  // Page 0 deletes the first page and -1 the last.
  const std::pair<PageRef, std::vector<Numbers>> cases[] = {
      {page(0), {{2, 0, 0}, {3, 1, 0}}},
      {page(2), {{1, 0, 0}, {3, 1, 0}}},
      {page(-1), {{1, 0, 0}, {2, 1, 0}}},
      {page(2, PAGEF_KEEP_NUMBERS), {{1, 0, 3}, {3, 2, 3}}},
      {pageFrom(offsets[1], 0), {{1, 0, 0}, {3, 1, 0}}},
      {pageFrom(offsets[1], 2), {{1, 0, 0}, {2, 1, 0}}},
  };
  for (const auto& [which, expected] : cases) {
    file() = tiff.bytes;
    EXPECT_EQ(deletePage(which), STATUS_OK);
    EXPECT_EQ(summary(), expected);
    EXPECT_EQ(file().size(), tiff.bytes.size());
  }
}

TEST_P(TiffChanges, KeepsTheOnlyPageWhateverEndsTheChain) {
  // 0 is the regular end of the chain. 4 and 7 point into the eight-byte header, where no
  // directory can be, and must count as an end too.
  for (const uint32_t end : {0, 4, 7}) {
    TiffBuilder single(GetParam());
    single.addPage({{TAG_IMAGE_WIDTH, shorts({1})}});
    single.linkTo(end);
    file() = single.bytes;
    EXPECT_EQ(deletePage(page(1)), ERR_ONLY_PAGE);
    EXPECT_EQ(file(), single.bytes);
  }
}

TEST_P(TiffChanges, RefusalsLeaveTheFileAlone) {
  expectAllRefuse(page(4), ERR_PAGE_NOT_FOUND);
  expectAllRefuse(page(-2), ERR_PAGE_NOT_FOUND);
  expectAllRefuse({files.record(), "absent"}, ERR_FILE_OPEN);
  expectAllRefuse(pageFrom(4), ERR_INVALID_FILE);
  expectAllRefuse(pageFrom(0xFFFFFFF0), ERR_INVALID_FILE);
  EXPECT_EQ(setComments(page(0), {}), ERR_PAGE_NOT_FOUND);
  // 0x20000000 doubles of 8 bytes make 2^32 bytes, which is 0 in 32 bits. Only one byte lies
  // behind the pointer, so the refusal has to come before the values are read.
  const char huge = 0;
  EXPECT_EQ(setTags(page(1), {{PRIVATE_TAG, TIFF_DOUBLE, 0x20000000, const_cast<char*>(&huge), nullptr}}),
            ERR_BAD_ARGUMENT);
  DeletePageRequest noName{};
  EXPECT_EQ(fltDeletePage(&noName), ERR_NO_FILE_NAME);
  SetCommentRequest noTable{};
  EXPECT_EQ(fltSetComment(&noTable), ERR_BAD_ARGUMENT);

  // A well-formed directory that no page links to, so its offset does not name a page.
  const uint32_t stray = tiff.addDirectory({{TAG_IMAGE_WIDTH, shorts({9})}});
  file() = tiff.bytes;
  expectAllRefuse(pageFrom(stray), ERR_INVALID_FILE);

  // Six zero bytes read as an entry count of 0 and a next offset of 0: a fourth page that ends the
  // chain.
  tiff.linkTo(tiff.addData(Blob(6)));
  file() = tiff.bytes;
  expectAllRefuse(page(-1), ERR_INVALID_FILE);  // a directory without entries
  expectAllRefuse(page(5), ERR_PAGE_NOT_FOUND);

  // The last page now links back to the second. Even page 1, which lies before the loop, is
  // refused.
  tiff.linkTo(offsets[1]);
  file() = tiff.bytes;
  for (const int32_t number : {1, 3, 5, -1}) expectAllRefuse(page(number), ERR_INVALID_FILE);
}

TEST_P(TiffChanges, AGrownDirectoryMovesToTheEvenEnd) {
  // An odd size forces a padding byte, because TIFF offsets must be even; hence the before.size()
  // + 1 below.
  file().resize(file().size() | 1);
  const Blob before = file();
  const Shorts first = {1, 2, 3};
  const Shorts second(600, 0x0102);  // more than is swapped at a time
  // The list names one tag three times: the later 600 values replace the first three, and the node
  // without data changes nothing. The 1200 bytes go to the even end and the directory right after
  // them, so neither the replaced values nor the 7, which fits in its entry, take up space there.
  ASSERT_EQ(setTags(pageFrom(offsets[1]), {tagOf(PRIVATE_TAG, TIFF_SHORT, first),
                                           tagOf(TAG_COMPRESSION, TIFF_SHORT, Shorts{7}),
                                           tagOf(PRIVATE_TAG, TIFF_SHORT, second),
                                           {PRIVATE_TAG, TIFF_LONG, 5, nullptr, nullptr}}),
            STATUS_OK);

  const TiffDirectory changed = tiffPages(file()).at(1);
  EXPECT_EQ(changed.tags,
            (Numbers{TAG_IMAGE_WIDTH, TAG_COMPRESSION, TAG_IMAGE_DESCRIPTION, TAG_PAGE_NUMBER, PRIVATE_TAG}));
  EXPECT_EQ(changed[TAG_COMPRESSION], Numbers{7});
  EXPECT_EQ(changed[PRIVATE_TAG], Numbers(600, 0x0102));
  EXPECT_EQ(changed.fields.at(PRIVATE_TAG).offset, before.size() + 1);
  EXPECT_EQ(changed.offset, before.size() + 1 + 1200);
  EXPECT_EQ(summary(), (std::vector<Numbers>{{1, 0, 3}, {2, 1, 3}, {3, 2, 3}}));
  // The comparison starts at offsets[1] because the link in page 1, which lies before it, now
  // leads to the moved directory. The old directory stays behind untouched.
  EXPECT_TRUE(std::equal(before.begin() + offsets[1], before.end(), file().begin() + offsets[1]));
}

TEST_P(TiffChanges, AValueThatFitsTakesTheOldOnesPlace) {
  // An empty text neither clears an existing tag nor, as with the artist below, adds a new one.
  ASSERT_EQ(setComments(page(2), {{CMT_DESCRIPTION, ""}}), STATUS_OK);
  EXPECT_EQ(file(), tiff.bytes);

  tiff.addPage({{TAG_EXIF_IFD, longs({tiff.addDirectory({{PRIVATE_TAG, ascii(OLD_TEXT)}})})}});
  file() = tiff.bytes;
  ASSERT_EQ(setComments(page(2), {{CMT_DESCRIPTION, "shorter"}, {CMT_ARTIST, ""}}), STATUS_OK);
  EXPECT_EQ(file().size(), tiff.bytes.size());
  EXPECT_EQ(tiffPages(file()).at(1)[TAG_IMAGE_DESCRIPTION], ascii("shorter").numbers);

  // Seven bytes and their padding no longer fit; the directory still stays where it is.
  ASSERT_EQ(setComments(page(2), {{CMT_DESCRIPTION, "as long"}}), STATUS_OK);
  const TiffDirectory changed = tiffPages(file()).at(1);
  EXPECT_EQ(changed.offset, offsets[1]);
  EXPECT_GE(changed.fields.at(TAG_IMAGE_DESCRIPTION).offset, tiff.bytes.size());
  EXPECT_EQ(changed[TAG_IMAGE_DESCRIPTION], ascii("as long").numbers);
}

TEST_P(TiffChanges, BytesThatOthersUseAreNeverOverwritten) {
  const uint32_t text = tiff.addData(Blob(32, 't'));
  const TiffField atText = pointingAt(TIFF_ASCII, 16, text);
  const uint32_t exif = tiff.addDirectory({{PRIVATE_TAG, atText}});
  // Each case points a 16-byte description at bytes with another use. The strip overlaps by one
  // byte: it covers text to text + 4, and the description starts at text + 4. In the last case
  // 0xFFFFFFF8 + 16 wraps to 8 in 32 bits, so an end computed that way would seem to lie inside
  // the file.
  const struct {
    const char* user;
    uint32_t offset;
    TiffFields samePage, nextPage;
  } cases[] = {
      {"another tag", text, {{TAG_ARTIST, pointingAt(TIFF_ASCII, 8, text + 8)}}, {}},
      {"another page", text, {}, {{TAG_IMAGE_DESCRIPTION, atText}}},
      {"an Exif directory", text, {}, {{TAG_EXIF_IFD, longs({exif})}}},
      {"a strip", text + 4, {}, {{TAG_STRIP_OFFSETS, shorts({0, 0, text})}, {TAG_STRIP_BYTE_COUNTS, longs({0, 0, 5})}}},
      {"a directory", offsets[0], {}, {}},
      {"the header", 0, {}, {}},
      {"nobody: it is outside the file", 100000, {}, {}},
      {"nobody: it wraps", 0xFFFFFFF8, {}, {}},
  };
  for (auto [user, offset, samePage, nextPage] : cases) {
    SCOPED_TRACE(user);
    TiffBuilder shared = tiff;
    samePage[TAG_IMAGE_DESCRIPTION] = pointingAt(TIFF_ASCII, 16, offset);
    nextPage[TAG_IMAGE_WIDTH] = shorts({5});
    const uint32_t directory = shared.addPage(samePage);
    shared.addPage(nextPage);
    file() = shared.bytes;

    ASSERT_EQ(setComments(page(4), {{CMT_DESCRIPTION, "new text"}}), STATUS_OK);
    EXPECT_EQ(tiffPages(file()).at(3)[TAG_IMAGE_DESCRIPTION], ascii("new text").numbers);
    EXPECT_TRUE(std::equal(shared.bytes.begin(), shared.bytes.begin() + directory, file().begin()));
    // Leaves room for the new text but not for a moved directory, which takes at least 2 + 12 + 4
    // = 18 bytes.
    EXPECT_LT(file().size(), shared.bytes.size() + 16);
  }
}

// What every page holds: each tag's type and values, wherever they are kept.
std::vector<std::map<uint16_t, std::pair<uint16_t, Numbers>>> valuesOf(const Blob& file) {
  std::vector<std::map<uint16_t, std::pair<uint16_t, Numbers>>> pages;
  for (const TiffDirectory& directory : tiffPages(file)) {
    auto& page = pages.emplace_back();
    for (const auto& [tag, field] : directory.fields) page[tag] = {field.type, field.numbers};
  }
  return pages;
}

// However little room is left on the disk, a change is made whole or not at all: an old value that has been written
// over is put back when the directory that takes the new one does not fit.
TEST_P(TiffChanges, AFullDiskTakesAChangeWholeOrNotAtAll) {
  // Both changes add a tag, so the directory grows and moves. "new" fits inside its entry, so the
  // second case needs room for the directory alone. diskSize still holds the first case's limit
  // when the second starts, so the case that needs more room must come first.
  const struct {
    const char* change;
    int32_t (*make)(const PageRef&);
  } cases[] = {
      {"a text over the old one and one at the end",
       [](const PageRef& at) {
         return setComments(at, {{CMT_DESCRIPTION, "this one fits"}, {CMT_SOFTWARE, "this one needs room"}});
       }},
      {"a text over the old one and a new tag in a moved directory",
       [](const PageRef& at) {
         return setComments(at, {{CMT_DESCRIPTION, "this one fits"}, {CMT_SOFTWARE, "new"}});
       }},
  };
  for (const auto& [change, make] : cases) {
    SCOPED_TRACE(change);
    file() = tiff.bytes;
    ASSERT_EQ(make(page(2)), STATUS_OK);
    const auto after = valuesOf(file());
    const size_t needed = file().size();
    const auto before = valuesOf(tiff.bytes);
    ASSERT_NE(after, before);
    // Tries each size from no spare byte to one byte too few, so that the write fails at every
    // possible point.
    for (size_t room = tiff.bytes.size(); room < needed; ++room) {
      SCOPED_TRACE(room);
      file() = tiff.bytes;
      files.diskSize = room;
      EXPECT_EQ(make(page(2)), ERR_WRITE);
      // Values are compared rather than bytes, so leftovers past the old end do not matter as long
      // as no page refers to them.
      EXPECT_EQ(valuesOf(file()), before);
    }
    files.diskSize = needed;
    file() = tiff.bytes;
    EXPECT_EQ(make(page(2)), STATUS_OK);
    EXPECT_EQ(valuesOf(file()), after);
  }
}

}  // namespace
}  // namespace zokap::test

/*
 * Checks what the comment and tag readers answer for small TIFF files built in memory, in both
 * byte orders. A test first calls make(), which leaves the file in file_; each request then opens
 * those bytes afresh through a memory stream, so requests do not affect one another. For comments
 * the answer is the full length of the value, 0 where there is none, or an error code, and it is
 * compared together with the bytes that were written.
 */
#include "metadata/comment_reader.h"

#include <gtest/gtest.h>

#include "runtime/mem_stream.h"
#include "support/tiff_files.h"

namespace zokap::test {
namespace {

using namespace std::string_literals;

// These are comment ids, not tag numbers: 22, for example, is answered from tag 36867 of the Exif
// directory.
constexpr int DATE_TIME_ORIGINAL = 22;
constexpr int FLASH = 32;
constexpr int F_NUMBER = 35;
constexpr int MAKER_NOTE = 36;
constexpr int ISO_SPEEDS = 162;
constexpr int FOCAL_PLANE_X = 167;
constexpr int KEYWORDS = 192;
// Fills the buffer before a read. Expected values must not contain this byte, since it is taken
// out wherever it stands.
constexpr uint8_t UNTOUCHED = 0xEE;

// What a read answered, and the part of the buffer that it wrote.
using Answer = std::pair<int32_t, Blob>;

class CommentReader : public testing::TestWithParam<bool> {
 protected:
  // The Exif directory has to be written first, because the page stores its offset in tag 34665.
  // `page` is a copy for that reason.
  void make(TiffFields page, const TiffFields& exif = {}) {
    TiffBuilder tiff(GetParam());
    if (!exif.empty()) page[34665] = longs({tiff.addDirectory(exif)});
    tiff.addPage(page);
    file_ = tiff.bytes;
  }

  // A size of 0 stands for no buffer.
  Answer comment(int id, uint32_t bufferSize = 64) {
    Blob buffer(bufferSize, UNTOUCHED);
    CommentRequest request{};
    request.commentIndex = id;
    request.buffer = buffer.data();
    request.bufferSize = bufferSize;
    request.options.pageNumber = page_;
    const int32_t answer = read(tifReadComment, request);
    std::erase(buffer, UNTOUCHED);
    return {answer, buffer};
  }

  template <class Reader, class Request>
  int32_t read(Reader reader, const Request& request) {
    MemStream stream;
    EXPECT_EQ(memStreamBegin(stream, file_), STATUS_OK);
    // The reader gets a fixed handle instead of the stream, so the stream must have been begun,
    // and must still exist, when it runs.
    return reader(MSTREAM_HANDLE, request);
  }

  Blob file_;
  int32_t page_ = 0;
};

TEST_P(CommentReader, ShortBuffersGetTheStartOfTheHostForm) {
  make({}, {{33437, rationals({0x01020304, 0x05060708})},
            {34855, shorts({0x0102, 0x0304, 0x0506})},
            {36867, ascii("2001:02:03 04:05:06\0"s)},
            {37385, shorts({0x0119})}});
  // The answer tells the whole length, 19 characters and a NUL, although only 10 bytes fit and are
  // written.
  EXPECT_EQ(comment(DATE_TIME_ORIGINAL, 10), Answer(20, blobOf("2001:02:03")));
  EXPECT_EQ(comment(FLASH, 1), Answer(2, {0x19}));
  // The host form has the low byte first whatever the file's order: 0x01020304 becomes 4 3 2 1,
  // and two bytes of the denominator still fit.
  EXPECT_EQ(comment(F_NUMBER, 6), Answer(8, {4, 3, 2, 1, 8, 7}));
  EXPECT_EQ(comment(ISO_SPEEDS, 5), Answer(6, {2, 1, 4, 3, 6}));
}

TEST_P(CommentReader, TellsAbsentFromWrong) {
  // Both fields are present but of the wrong type: numbers where a text belongs, and whole numbers
  // where a fraction does.
  make({{271, shorts({1})}}, {{33437, longs({1})}});
  const std::pair<int, int32_t> cases[] = {
      {CMT_DESCRIPTION, 0},
      {FLASH, 0},
      {KEYWORDS, 0},
      {CMT_GPS_FIRST, ERR_NOT_FOUND},
      {CMT_MAKE, ERR_BAD_COMMENT},
      {F_NUMBER, ERR_BAD_COMMENT},
  };
  for (const auto& [id, expected] : cases) EXPECT_EQ(comment(id), Answer(expected, {})) << id;
  // Numbers below, between and above the ids that the reader knows.
  for (const int id : {-1, 10, 20, 68, 157, 175, 180, 227}) EXPECT_EQ(comment(id).first, ERR_BAD_ARGUMENT) << id;
  page_ = 2;
  EXPECT_EQ(comment(CMT_MAKE).first, ERR_PAGE_NOT_FOUND);
}

TEST_P(CommentReader, CountsAreCheckedAgainstTheStream) {
  // These counts and offsets reach past the stream, and some look small in 32 bits: 0x40000002
  // values of 4 bytes, like 0x20000001 of 8, wrap round to 8 bytes.
  make({{270, pointingAt(2, 0xFFFFFFF0, 8)},
        {271, pointingAt(2, 20, 0xFFFFFFF8)},
        {33723, pointingAt(4, 0x40000002, 8)}},
       {{33437, pointingAt(5, 0x20000001, 8)}, {37500, pointingAt(0, 0x80000000, 8)}});
  for (const int id : {int{CMT_DESCRIPTION}, int{CMT_MAKE}, KEYWORDS, F_NUMBER, MAKER_NOTE}) {
    // With no buffer only the length is asked for, and even that must not be answered from an
    // unchecked count.
    EXPECT_EQ(comment(id, 0).first, ERR_READ) << id;
  }
  TagRequest request{};
  request.tagId = 270;
  EXPECT_EQ(read(tifReadTag, request), ERR_READ);
}

TEST_P(CommentReader, FocalPlaneResolutionIsPerInch) {
  // Unit 3 is the centimetre, so 1000/1 becomes 254000/100. Where 254 times the numerator would
  // overflow, the fraction is reduced first: 0x40000000/0x10000 is divided by 0x100. 0xFFFFFFFF/1
  // cannot be reduced and comes back unconverted.
  const struct {
    Numbers stored;
    uint32_t unit;
    Numbers expected;
  } cases[] = {
      {{1000, 1}, 2, {1000, 1}},
      {{1000, 1}, 3, {254000, 100}},
      {{0x40000000, 0x10000}, 3, {0x400000 * 254, 0x100 * 100}},
      {{100000000, 100}, 3, {2540000, 1}},
      {{0xFFFFFFFF, 1}, 3, {0xFFFFFFFF, 1}},
  };
  for (const auto& [stored, unit, expected] : cases) {
    make({}, {{41486, rationals(stored)}, {41488, shorts({unit})}});
    const auto* bytes = reinterpret_cast<const uint8_t*>(expected.data());
    EXPECT_EQ(comment(FOCAL_PLANE_X), Answer(8, {bytes, bytes + 8})) << stored[0];
    EXPECT_EQ(comment(FOCAL_PLANE_X, 3), Answer(8, {bytes, bytes + 3})) << stored[0];
  }
}

TEST_P(CommentReader, TagComesWithTypeAndCount) {
  make({{297, shorts({1, 0x0203})}, {50000, shorts({4, 5, 6})}});
  uint16_t type = 0;
  uint32_t count = 0;
  TagRequest request{};
  request.tagId = 50000;
  request.typeOut = &type;
  request.countOut = &count;
  // Without a value buffer the read still succeeds and tells type and count, from which a caller
  // can size the buffer.
  EXPECT_EQ(read(tifReadTag, request), STATUS_OK);
  EXPECT_EQ(type, 3);
  EXPECT_EQ(count, 3U);

  std::vector<uint16_t> values(3);
  request.valueBuffer = values.data();
  EXPECT_EQ(read(tifReadTag, request), STATUS_OK);
  EXPECT_EQ(values, (std::vector<uint16_t>{4, 5, 6}));
  request.tagId = 297;
  EXPECT_EQ(read(tifReadTag, request), STATUS_OK);
  // Tag 297 has only two values, so the 6 of the read before stays in place: nothing is written
  // past the value.
  EXPECT_EQ(values, (std::vector<uint16_t>{1, 0x0203, 6}));
  request.tagId = 298;
  EXPECT_EQ(read(tifReadTag, request), ERR_NOT_FOUND);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, CommentReader, testing::Bool());

}  // namespace
}  // namespace zokap::test

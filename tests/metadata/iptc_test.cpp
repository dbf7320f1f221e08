/*
 * Checks both directions of the IPTC code: build() turns numbered comments into a block of
 * datasets, and find() looks one comment up in such a block. dataset() writes the expected bytes
 * independently, so the builder is not checked against itself. Repeatable values are joined by the
 * byte 1 in a comment and stand as separate datasets in the block.
 */
#include "metadata/iptc.h"

#include <gtest/gtest.h>

#include <map>

#include "support/files.h"

namespace zokap::test {
namespace {

using namespace std::string_literals;

constexpr int OBJECT_NAME = 184;  // 2:05
constexpr int KEYWORDS = 192;     // 2:25, repeatable, at most 64 bytes
constexpr int RELEASE_DATE = 195;

// A marker, record 2, the dataset number, the length in two bytes with the high one first, then
// the value: a head of 5 bytes.
std::string dataset(char number, const std::string& value) {
  return "\x1C\x02"s + number + static_cast<char>(value.size() >> 8) + static_cast<char>(value.size()) + value;
}

std::pair<Status, std::string> build(const std::map<int, std::string>& comments) {
  CommentTable table{};
  for (const auto& [id, text] : comments) {
    // The table points into the strings of `comments`, which therefore have to live until the
    // block is built.
    table.text[id] = text.data();
    table.length[id] = static_cast<uint32_t>(text.size());
  }
  HeapArray<uint8_t> block;
  const Status status = iptcBuildBlock(&table, block);
  return {status, {block.begin(), block.end()}};
}

// The value, or the code in figures.
std::string find(const std::string& block, int id, uint32_t bufferSize = 100) {
  Blob buffer(bufferSize);
  CommentRequest request{};
  request.commentIndex = id;
  request.buffer = buffer.data();
  request.bufferSize = bufferSize;
  const int32_t answer = iptcFindDataset(request, blobOf(block));
  // The answer is used as the number of bytes written, so it must not exceed the buffer.
  return answer < 0 ? std::to_string(answer) : std::string(buffer.begin(), buffer.begin() + answer);
}

TEST(Iptc, LimitsHoldForEachValue) {
  const std::string longest(64, 'k');
  // The version is written by the builder, whatever the caller gave. The object name is not
  // repeatable, so its byte 1 stays in the text. Among the keywords, empty ones and the one of 65
  // bytes are dropped; so is the date, which has 7 digits instead of 8.
  const auto [status, block] = build({{CMT_IPTC_FIRST, "99"},
                                      {OBJECT_NAME, "a\1b"},
                                      {KEYWORDS, longest + "\1\1" + longest + "k\1sea\1"},
                                      {RELEASE_DATE, "2001010"}});
  EXPECT_EQ(status, STATUS_OK);
  EXPECT_EQ(block, dataset(0, "\0\4"s) + dataset(5, "a\1b") + dataset(25, longest) + dataset(25, "sea"));
  // With no usable value left not even the version is written, and that is still a success.
  EXPECT_EQ(build({{RELEASE_DATE, "2001010"}, {CMT_ARTIST, "me"}}), std::pair(STATUS_OK, ""s));
}

TEST(Iptc, BlockMustFitItsSegment) {
  // Each of the 949 keywords takes 5 + 64 = 69 bytes in the block. With 7 for the version and 5 +
  // 13 for the last one that makes 65506, the largest block accepted; one letter more is refused.
  std::string keywords;
  while (keywords.size() < 949 * 65) keywords += std::string(64, 'k') + '\1';
  EXPECT_EQ(build({{KEYWORDS, keywords + std::string(13, 'k')}}).second.size(), 65506U);
  EXPECT_EQ(build({{KEYWORDS, keywords + std::string(14, 'k')}}).first, ERR_BAD_ARGUMENT);
}

TEST(Iptc, ValuesAreJoinedAndCutToTheBuffer) {
  const std::string block = dataset(25, "harbour") + dataset(5, "first") + dataset(5, "second") + dataset(25, "boat");
  // With 8 bytes there is room for the separator but for nothing after it, and so it is left out.
  const std::pair<uint32_t, std::string> cases[] = {
      {100, "harbour\1boat"}, {12, "harbour\1boat"}, {11, "harbour\1bo"}, {8, "harbour"}, {5, "harbo"}};
  for (const auto& [size, expected] : cases) EXPECT_EQ(find(block, KEYWORDS, size), expected) << size;
  // Of a dataset that is not repeatable, the first one counts.
  EXPECT_EQ(find(block, OBJECT_NAME), "first");
  EXPECT_EQ(find(block, RELEASE_DATE), "");

  // No buffer is given, and the answer is the full length: 7 + 1 + 4.
  CommentRequest measure{};
  measure.commentIndex = KEYWORDS;
  EXPECT_EQ(iptcFindDataset(measure, blobOf(block)), 12);
}

TEST(Iptc, OddAndDamagedBlocks) {
  const std::string sea = dataset(25, "sea");
  const std::string bad = std::to_string(ERR_BAD_COMMENT);
  // Zeros after the last dataset are padding, but other bytes are an error. A length beyond the
  // block takes what is left. The length bytes 80 04 announce a length of four bytes; one of two
  // bytes is not supported, and one that is cut off is damage. Datasets of other records are
  // skipped.
  const std::pair<std::string, std::string> cases[] = {
      {sea + std::string(40, '\0'), "sea"},
      {sea + "\x1C\x02\x19\x7F\xFFsky", "sea\1sky"},
      {"\x1C\x02\x19\x80\x04\xFF\xFF\xFF\xFFsky", "sky"},
      {"\x1C\x01\x19\x00\x03sky"s + sea, "sea"},
      {"\x1C\x02\x19\x80\x02\x00\x03sky"s, std::to_string(ERR_UNSUPPORTED)},
      {"\x1C\x02\x19\x80\x04\x00\x00"s, bad},
      {sea + "rubbish", bad},
      {"x" + sea, bad},
  };
  for (const auto& [block, expected] : cases)
    EXPECT_EQ(find(block, KEYWORDS), expected) << testing::PrintToString(block);
}

}  // namespace
}  // namespace zokap::test

/*
 * Feeds FlashPix segments, composed byte by byte, to the reader and checks the contents list that
 * it builds. A list segment announces streams and storages; piece segments then fill the streams
 * by index and offset, so the list has to come first. The state between segments lives in one
 * Extension, which frees the list at its end. Sizes and offsets near the limits have to be refused
 * without harm, and a lack of memory must leave no list.
 */
#include "metadata/flashpix.h"

#include "support/files.h"
#include "support/resources.h"

namespace zokap::test {
namespace {

using namespace std::string_literals;

// The size is already one less inside the loop, so the highest byte comes first: 40 in two bytes
// gives 0x00 0x28.
std::string bigEndian(uint32_t number, int size) {
  std::string bytes;
  while (size-- > 0) bytes += static_cast<char>(number >> 8 * size);
  return bytes;
}

// The name in UTF-16, low byte first, with its closing zero: 6 bytes. The suffix keeps the zeros,
// at which a plain literal would end.
const std::string NAME = "/\0a\0\0\0"s;
const std::string CLASS_ID = "0123456789abcdef";

// An entry is the size, the byte that fills what no piece covers, and the name: 11 bytes. A
// storage has a marker for its size and adds a class id of 16 bytes.
std::string stream(uint32_t size) { return bigEndian(size, 4) + '-' + NAME; }
std::string storage() { return stream(FPX_STORAGE_MARKER) + CLASS_ID; }
std::string list(uint32_t count, const std::string& entries) { return "FPXR\0\0\1"s + bigEndian(count, 2) + entries; }
std::string piece(uint32_t index, uint32_t offset, const std::string& data) {
  return "FPXR\0\0\2"s + bigEndian(index, 2) + bigEndian(offset, 4) + data;
}

std::string textAt(const void* block, size_t size) { return {static_cast<const char*>(block), size}; }

struct Extension {
  ~Extension() { fpxFreeContents(request.contentsList); }
  Status read(const std::string& segment) { return fpxReadSegment(reading, blobOf(segment)); }
  FpxEntry entry(size_t index) const { return *(&request.contentsList->entries[0] + index); }

  // Stands before `reading`, which is built from it; members are made in the order of their
  // declaration.
  ExtensionRequest request{};
  FpxReading reading{request};
};

TEST(FlashPix, PiecesFillTheListedStreams) {
  const ResourceWatch watch;
  Extension extension;
  // The first three segments have another identifier, version or kind and are passed over. "abc"
  // and "de" then fill bytes 0 to 4, and "xyz" goes to 9 + 28 = 37, which ends exactly at 40.
  for (const std::string& segment :
       {"ICC_PROFILE"s, "FPXR\0\1\1"s, "FPXR\0\0\3"s, list(3, storage() + stream(40) + stream(0)), piece(1, 0, "abc"),
        piece(1, 3, "de"), piece(1, 9, "xyz")}) {
    ASSERT_EQ(extension.read(segment), STATUS_CONTINUE);
  }
  ASSERT_EQ(extension.request.contentsList->entryCount, 3U);
  EXPECT_EQ(textAt(extension.entry(0).classId, 16), CLASS_ID);
  EXPECT_EQ(textAt(extension.entry(1).name, NAME.size()), NAME);
  // The last piece does not continue the one before, and so lies 28 bytes further on.
  EXPECT_EQ(textAt(extension.entry(1).data, 40), "abcde" + std::string(32, '-') + "xyz");
  // Storages have a class id and no data, streams the reverse, and an empty stream has neither.
  EXPECT_FALSE(extension.entry(0).data || extension.entry(1).classId || extension.entry(2).data);

  // Refused in turn: an end at 41 of 40 bytes, two sums that pass 32 bits (0xFFFFFFF0 + 28 would
  // wrap to 12), a piece for a storage, one for an empty stream, one for an index not in the list,
  // and a header cut short.
  for (const std::string& segment : {piece(1, 10, "xyz"), piece(1, 0xFFFFFFFF - 28, "ab"), piece(1, 0xFFFFFFF0, "ab"),
                                     piece(0, 0, "a"), piece(2, 0, ""), piece(3, 0, "a"), "FPXR\0\0\2\0\1\0\0\0"s}) {
    EXPECT_EQ(extension.read(segment), ERR_BAD_EXTENSION) << testing::PrintToString(segment);
  }
  EXPECT_EQ(extension.read(list(1, stream(1))), ERR_INVALID_FILE);
}

TEST(FlashPix, RefusedListsAllocateNothing) {
  const ResourceWatch watch;
  Extension extension;
  const std::string whole = list(2, stream(4) + storage());
  // Starts at 7 bytes, the shortest start that is still recognised as a list.
  for (size_t size = 7; size < whole.size(); ++size)
    EXPECT_EQ(extension.read(whole.substr(0, size)), ERR_BAD_EXTENSION);
  EXPECT_EQ(extension.read(list(0, stream(4))), ERR_BAD_EXTENSION);
  EXPECT_EQ(extension.read(piece(0, 0, "a")), ERR_BAD_EXTENSION);
  // One byte more than 256 MiB in total is refused. In the next line the sum would wrap to 1 in 32
  // bits and pass for a tiny one.
  EXPECT_EQ(extension.read(list(2, stream(128 << 20) + stream((128 << 20) + 1))), ERR_NO_MEMORY);
  EXPECT_EQ(extension.read(list(2, stream(0xFFFFFFFE) + stream(3))), ERR_NO_MEMORY);
  EXPECT_EQ(watch.attempts, 0);
}

TEST(FlashPix, LackOfMemoryLeavesNoList) {
  failEveryAllocation([](ResourceWatch& watch, long n) {
    Extension extension;
    const Status status = watch.failing(n, [&] { return extension.read(list(2, stream(4) + storage())); });
    // Once n exceeds the number of allocations nothing is refused any more, and the same read has
    // to succeed.
    EXPECT_EQ(status, watch.refused() ? ERR_NO_MEMORY : STATUS_CONTINUE);
    EXPECT_EQ(extension.request.contentsList == nullptr, watch.refused());
  });
}

}  // namespace
}  // namespace zokap::test

/*
 * Gathers FlashPix data from a file's APP2 segments into one list of global blocks. A contents
 * segment must come first: it is checked as a whole, then each stream gets a block of its declared
 * size filled with its default byte. Later stream segments copy their pieces over that filling, so
 * gaps keep the default. The FpxReading passed along remembers where the last piece ended, which
 * decides how the next one's offset is read.
 */
#include "metadata/flashpix.h"

#include <algorithm>

#include "runtime/byte_reader.h"
#include "runtime/owners.h"

namespace zokap {
namespace {

// The length is given explicitly because the text contains zeros, at the first of which a plain C
// string would end.
constexpr std::string_view FPXR_VERSION_0{"FPXR\0\0", 6};
enum SegmentType : uint8_t { CONTENTS_LIST = 1, STREAM_DATA = 2 };

constexpr size_t CLASS_ID_SIZE = 16;

// A piece that neither starts its stream nor continues the last one counts its offset from behind this header.
constexpr uint32_t PROPERTY_SET_HEADER_SIZE = 28;

std::span<FpxEntry> entriesOf(FpxContents& contents) { return {&contents.entries[0], contents.entryCount}; }

// An entry as the segment has it.
struct ListedEntry {
  uint32_t size = 0;
  uint8_t defaultValue = 0;
  Bytes name;     // with its 16-bit zero
  Bytes classId;  // of a storage

  uint32_t streamSize() const { return size == FPX_STORAGE_MARKER ? 0 : size; }
};

// An incomplete entry overruns the reader.
ListedEntry readListedEntry(ByteReader& list) {
  ListedEntry entry;
  entry.size = list.u32be();
  entry.defaultValue = list.u8();
  size_t characters = 1;
  // The name is scanned through a copy of the reader, so `list` stays at its start for the take
  // below. The count begins at 1 for the closing zero: a name of two characters takes 6 bytes.
  for (ByteReader name = list; name.u16be() != 0;) ++characters;
  entry.name = list.take(characters * sizeof(char16_t));
  if (entry.size == FPX_STORAGE_MARKER) entry.classId = list.take(CLASS_ID_SIZE);
  return entry;
}

Status checkList(ByteReader list, uint32_t count) {
  uint64_t totalSize = 0;
  // The reader was passed by value, so the caller can read the same entries again. The 64-bit sum
  // cannot wrap, since 65535 entries of 32-bit sizes stay below 2^48.
  for (uint32_t i = 0; i < count; ++i) totalSize += readListedEntry(list).streamSize();
  if (count == 0 || list.overran()) return ERR_BAD_EXTENSION;
  return totalSize <= FPX_MAX_TOTAL_SIZE ? STATUS_CONTINUE : ERR_NO_MEMORY;
}

void* globalCopy(Bytes bytes) {
  void* block = gmemAlloc(bytes.size());
  return block ? std::memcpy(block, bytes.data(), bytes.size()) : nullptr;
}

void* globalFilled(size_t size, uint8_t value) {
  void* block = gmemAlloc(size);
  return block ? std::memset(block, value, size) : nullptr;
}

// After a failure the entry still owns what it got.
Status makeEntry(const ListedEntry& listed, FpxEntry& entry) {
  const bool isStorage = !listed.classId.empty();
  const bool hasData = listed.streamSize() != 0;
  entry.size = listed.size;
  entry.defaultValue = listed.defaultValue;
  entry.name = globalCopy(listed.name);
  if (isStorage) entry.classId = globalCopy(listed.classId);
  // A storage or an empty stream keeps a null `data`, by which readStreamData refuses pieces for
  // it.
  if (hasData) entry.data = globalFilled(listed.size, listed.defaultValue);
  const bool complete = entry.name && (entry.classId || !isStorage) && (entry.data || !hasData);
  return complete ? STATUS_CONTINUE : ERR_NO_MEMORY;
}

Status readContentsList(ExtensionRequest& request, ByteReader segment) {
  if (request.contentsList) return ERR_INVALID_FILE;
  const uint32_t count = segment.u16be();
  TRY(checkList(segment, count));

  const size_t size = offsetof(FpxContents, entries) + count * sizeof(FpxEntry);
  // The entries must start out zeroed: if making one of them fails, fpxFreeContents still goes
  // through the pointers of all those behind it.
  auto* contents = static_cast<FpxContents*>(gmemAllocEx(size, true));
  if (!contents) return ERR_NO_MEMORY;
  contents->entryCount = count;
  ScopeExit discard([contents] { fpxFreeContents(contents); });
  for (FpxEntry& entry : entriesOf(*contents)) TRY(makeEntry(readListedEntry(segment), entry));
  discard.dismiss();
  // The request gets the list only once it is complete. A second contents segment is refused
  // above, so `contentsList` has to be null when the reading of a file begins.
  request.contentsList = contents;
  return STATUS_CONTINUE;
}

Status readStreamData(FpxReading& reading, ByteReader segment) {
  FpxContents* contents = reading.request.contentsList;
  const uint32_t index = segment.u16be();
  const uint32_t stated = segment.u32be();
  if (segment.overran() || !contents || index >= contents->entryCount) return ERR_BAD_EXTENSION;

  // After a piece that ended at 65000, one for the same stream that states 65000 is copied to
  // exactly there; one that states 100 goes to 128.
  const bool continues = stated == 0 || (index == reading.fpxLastIndex && stated == reading.fpxLastEnd);
  const CheckedSize offset = CheckedSize(stated) + (continues ? 0 : PROPERTY_SET_HEADER_SIZE);
  const CheckedSize end = offset + segment.remaining();
  const FpxEntry& entry = entriesOf(*contents)[index];
  // The test of `data` is needed besides the bound, because a storage's size is the marker
  // UINT32_MAX, which nearly every `end` would pass.
  if (!entry.data || !end.atMost(entry.size)) return ERR_BAD_EXTENSION;

  std::ranges::copy(segment.rest(), static_cast<uint8_t*>(entry.data) + offset.value());
  // Updated only after a successful copy, so a refused piece does not affect how the next offset
  // is read.
  reading.fpxLastIndex = index;
  reading.fpxLastEnd = end.value<uint32_t>();
  return STATUS_CONTINUE;
}

}  // namespace

Status fpxReadSegment(FpxReading& reading, Bytes body) {
  ByteReader segment(body);
  // Other kinds of APP2 segment, and FlashPix segments of another type, are passed over without an
  // error.
  if (!segment.consume(FPXR_VERSION_0)) return STATUS_CONTINUE;
  const uint8_t type = segment.u8();
  if (type == CONTENTS_LIST) return readContentsList(reading.request, segment);
  return type == STREAM_DATA ? readStreamData(reading, segment) : STATUS_CONTINUE;
}

void fpxFreeContents(FpxContents* contents) {
  if (!contents) return;
  // The entries' blocks go first, since the pointers to them lie in the block that is freed last.
  for (const FpxEntry& entry : entriesOf(*contents)) {
    gmemFree(entry.name);
    gmemFree(entry.data);
    gmemFree(entry.classId);
  }
  gmemFree(contents);
}

}  // namespace zokap

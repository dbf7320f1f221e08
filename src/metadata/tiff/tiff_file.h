// An open TIFF structure, in a file or a memory stream: its header, its current directory, and checked reads and writes
// in its byte order. All access goes through the thread's I/O callbacks; the handle stays the caller's.
#pragma once

#include <cstdint>
#include <span>

#include "metadata/tiff/entry.h"
#include "runtime/bytes.h"
#include "runtime/status.h"

namespace zokap {

inline constexpr uint16_t TIFF_MAGIC = 42;
inline constexpr uint16_t TIFF_PRIVATE_MAGIC = 12622;
inline constexpr uint8_t TIFF_LITTLE_ENDIAN = 'I';
inline constexpr uint8_t TIFF_BIG_ENDIAN = 'M';
inline constexpr uint32_t TIFF_HEADER_SIZE = 8;  // no directory starts below it, so a lower offset ends a chain
inline constexpr uint32_t TIFF_FIRST_LINK = 4;   // where the header points at the first directory
inline constexpr uint32_t TIFF_MAX_ENTRIES = INT16_MAX;
inline constexpr uint32_t TIFF_MAX_OFFSET = INT32_MAX;  // stream positions are signed

struct TiffHeader {
  uint8_t order[2];
  uint16_t magic;
  uint32_t firstIfd;
};
static_assert(sizeof(TiffHeader) == TIFF_HEADER_SIZE);

// The header of a new file as it is stored; the first directory follows at once.
constexpr TiffHeader tifNewHeader(bool bigEndian) {
  if (!bigEndian) return {{TIFF_LITTLE_ENDIAN, TIFF_LITTLE_ENDIAN}, TIFF_MAGIC, TIFF_HEADER_SIZE};
  return {{TIFF_BIG_ENDIAN, TIFF_BIG_ENDIAN}, byteSwapped(TIFF_MAGIC), byteSwapped(TIFF_HEADER_SIZE)};
}

// Where entry `index` of a directory lies. The link to the next directory follows the last entry.
constexpr uint64_t tifEntryOffset(uint32_t ifdOffset, uint32_t index) {
  return uint64_t{ifdOffset} + sizeof(uint16_t) + uint64_t{index} * sizeof(IfdEntry);
}

// Bytes of a whole directory: count, entries and link.
constexpr uint32_t tifIfdSize(uint32_t entryCount) {
  return static_cast<uint32_t>(tifEntryOffset(0, entryCount) + sizeof(uint32_t));
}

constexpr bool tifIsOrderMark(uint8_t first, uint8_t second) {
  return first == second && (first == TIFF_LITTLE_ENDIAN || first == TIFF_BIG_ENDIAN);
}

enum TiffWriterFlags : uint32_t {
  TIFW_NEW_FILE = 0x1,       // the header is still to be written
  TIFW_SHIFT_NUMBERS = 0x2,  // the page is an insertion that raises the numbers of the pages after it
};

struct TiffFile {
  int32_t handle = -1;
  uint8_t byteOrder = TIFF_LITTLE_ENDIAN;
  uint16_t magic = TIFF_MAGIC;
  uint32_t ifdOffset = 0;   // the current directory; for a writer, the new one
  int16_t entryCount = 0;   // of the current directory; never negative
  uint32_t linkOffset = 0;  // the pointer to the current directory; 0 when it was named by its offset
  uint32_t nextIfd = 0;     // the link that the directory being written will carry
  uint32_t fileSize = 0;    // when opened; for a writer, where the new directory begins
  uint32_t flags = 0;       // TIFW_
  uint32_t pageNumber = 0;  // of the page being written, from 0

  bool bigEndian() const { return byteOrder == TIFF_BIG_ENDIAN; }
  uint32_t entries() const { return static_cast<uint32_t>(entryCount); }
  uint64_t nextLinkOffset() const { return tifEntryOffset(ifdOffset, entries()); }
  bool contains(uint64_t offset, uint64_t size) const { return offset + size <= fileSize; }
  // Converts a number between the file's order and the host's, in either direction.
  uint16_t order16(uint16_t value) const { return bigEndian() ? byteSwapped(value) : value; }
  uint32_t order32(uint32_t value) const { return bigEndian() ? byteSwapped(value) : value; }
};

// Reads the header of `file.handle` and opens the directory at `explicitIfd`, or the first one when that is 0 or no
// valid directory. Leaves the stream at the first entry. A header or directory that is not there is ERR_INVALID_FILE;
// a callback that fails is ERR_SEEK or ERR_READ, so that a failure is not taken for what the file holds.
Status tifOpenHeader(TiffFile& file, uint32_t explicitIfd = 0);

// Makes the directory at `offset` current if it has entries and lies inside the file; else ERR_INVALID_FILE, or the
// code of a callback that fails.
Status tifCheckIfd(TiffFile& file, uint32_t offset);

// Moves on to the next directory, which must be valid and start more than 64 bytes below `sizeLimit`.
Status tifNextIfd(TiffFile& file, uint32_t sizeLimit);

// The link of the current directory; 0 at the end of the chain.
Status tifReadNextOffset(const TiffFile& file, uint32_t& next);

// Reads entries of the current directory in host form, from entry `first` on.
Status tifReadEntries(const TiffFile& file, std::span<IfdEntry> entries, uint32_t first = 0);

// Looks for a tag in the current directory; ERR_NOT_FOUND when it is absent.
Status tifFindTag(const TiffFile& file, uint16_t tag, IfdEntry& entry, uint32_t* index = nullptr);

// Plain access at the stream position. Anything short of what was asked is ERR_SEEK, ERR_READ or ERR_WRITE.
Status tifSeek(const TiffFile& file, uint64_t offset);
Status tifTell(const TiffFile& file, uint32_t& offset);
Status tifRead(const TiffFile& file, void* bytes, size_t size);
Status tifWrite(const TiffFile& file, const void* bytes, size_t size);
Status tifReadShort(const TiffFile& file, uint16_t& value);
Status tifReadLong(const TiffFile& file, uint32_t& value);

// Moves to the end of the stream, first padding it to the even length at which directories and values start.
Status tifSeekEvenEnd(const TiffFile& file, uint32_t& offset);

}  // namespace zokap

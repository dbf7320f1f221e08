// Writing directories and their values in a TIFF structure's byte order. A caller's data is only read, and never past
// its end; the byte that rounds a value up to an even length is a zero.
#pragma once

#include <algorithm>
#include <cstring>
#include <span>

#include "metadata/tiff/tiff_file.h"
#include "runtime/owners.h"

namespace zokap {

// Hands the node's values to `write(bytes, size)` in the wanted byte order, in one piece or several.
// `Success` is the success code of the calling layer.
template <Status Success = STATUS_OK, class Write>
Status tifEmitValues(const TagNode& node, bool bigEndian, Write write) {
  const uint64_t size = tifValueSize(node.type, node.count);
  if (size > TIFF_MAX_OFFSET) return ERR_WRITE;
  std::span rest(static_cast<const uint8_t*>(node.data), static_cast<size_t>(size));
  if (!bigEndian || tifNumberSize(node.type) < 2) return write(rest.data(), rest.size());

  uint8_t piece[1024];  // a multiple of every type's size
  while (!rest.empty()) {
    const size_t length = std::min(rest.size(), sizeof piece);
    std::memcpy(piece, rest.data(), length);
    tifSwapValues(piece, node.type, length / tifTypeSize(node.type));
    ZOKAP_RETURN_UNLESS(Success, write(piece, length));
    rest = rest.subspan(length);
  }
  return Success;
}

// Writes 32-bit numbers at the stream position.
Status tifWriteLongs(const TiffFile& file, std::span<const uint32_t> values);

// Fills `entry` from the node. A value too long for the entry is written at the stream position, which must equal
// `dataOffset`; both move past it. FLOAT and DOUBLE values of that length are ERR_UNSUPPORTED in an "MM" structure.
Status tifWriteTagValue(const TiffFile& file, IfdEntry& entry, const TagNode& node, uint32_t& dataOffset);

inline constexpr uint32_t TIFF_AT_END = UINT32_MAX;

// Fills `entry` from the node. A value too long for the entry is written at `position`, or at the even end of the file.
Status tifWriteValue(const TiffFile& file, IfdEntry& entry, const TagNode& node, uint32_t position = TIFF_AT_END);

// Writes the frame of a directory at the stream position: the count, blank entries and the link `file.nextIfd`. With
// TIFW_NEW_FILE the header comes first, and the flag is cleared. Leaves the stream where the values begin.
Status tifWriteIfdHead(TiffFile& file, uint32_t entryCount);

// Room to write a whole directory in a single call. A changer takes it before it touches the file.
class IfdBuffer {
 public:
  Status allocate(size_t entryCount);
  // The count, the entries and the link as a file holds them. Entries not given are blank.
  Bytes encode(std::span<const IfdEntry> entries, uint32_t nextIfd, bool bigEndian);
  // Writes them at the stream position, with the link `file.nextIfd`.
  Status write(const TiffFile& file, std::span<const IfdEntry> entries);

 private:
  HeapArray<uint8_t> bytes_;
  uint16_t entryCount_ = 0;
};

// Makes the pointer at `file.linkOffset` point at `target`. This one write is what commits a change to the chain.
Status tifWriteLink(const TiffFile& file, uint32_t target);

}  // namespace zokap

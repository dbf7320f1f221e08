#include "metadata/tiff/value_writer.h"

#include "runtime/owners.h"

namespace zokap {
namespace {

Status writeValues(const TiffFile& file, const TagNode& node) {
  return tifEmitValues(node, file.bigEndian(),
                       [&](const uint8_t* bytes, size_t size) { return tifWrite(file, bytes, size); });
}

// The stream stands at `offset`, which moves past the value and its padding.
Status writePaddedValue(const TiffFile& file, IfdEntry& entry, const TagNode& node, uint32_t& offset) {
  constexpr uint8_t PAD = 0;
  const size_t padding = entry.valueSize() % 2 == 0 ? 0 : sizeof PAD;
  const uint64_t end = offset + entry.valueSize() + padding;
  if (end > TIFF_MAX_OFFSET) return ERR_WRITE;
  entry.value = offset;
  offset = static_cast<uint32_t>(end);
  TRY_OK(writeValues(file, node));
  return tifWrite(file, &PAD, padding);
}

Status writeHeader(TiffFile& file, bool bigEndian) {
  file.byteOrder = bigEndian ? TIFF_BIG_ENDIAN : TIFF_LITTLE_ENDIAN;
  file.ifdOffset = TIFF_HEADER_SIZE;
  const TiffHeader header = tifNewHeader(bigEndian);
  return tifWrite(file, &header, sizeof header);
}

// Entries beyond those given are left blank.
Status writeDirectory(const TiffFile& file, size_t entryCount, std::span<const IfdEntry> entries, uint32_t nextIfd) {
  if (entryCount > TIFF_MAX_ENTRIES) return ERR_BAD_ARGUMENT;
  auto bytes = HeapArray<uint8_t>::zeroed(tifIfdSize(static_cast<uint32_t>(entryCount)));
  if (!bytes) return ERR_NO_MEMORY;

  store<uint16_t>(bytes.data(), file.order16(static_cast<uint16_t>(entryCount)));
  uint8_t* place = bytes.data() + sizeof(uint16_t);
  for (IfdEntry entry : entries) {
    if (file.bigEndian()) tifSwapEntries({&entry, 1});
    store<IfdEntry>(place, entry);
    place += sizeof entry;
  }
  store<uint32_t>(bytes.end() - sizeof nextIfd, file.order32(nextIfd));
  return tifWrite(file, bytes.data(), bytes.size());
}

}  // namespace

Status tifWriteLongs(const TiffFile& file, std::span<const uint32_t> values) {
  return writeValues(file, tifNode(0, TIFF_LONG, static_cast<uint32_t>(values.size()), values.data()));
}

Status tifWriteTagValue(const TiffFile& file, IfdEntry& entry, const TagNode& node, uint32_t& dataOffset) {
  entry = tifEntryOf(node);
  if (entry.isInline()) return STATUS_OK;
  if (file.bigEndian() && (node.type == TIFF_FLOAT || node.type == TIFF_DOUBLE)) return ERR_UNSUPPORTED;
  return writePaddedValue(file, entry, node, dataOffset);
}

Status tifWriteValue(const TiffFile& file, IfdEntry& entry, const TagNode& node, uint32_t position) {
  entry = tifEntryOf(node);
  if (entry.isInline()) return STATUS_OK;
  TRY_OK(position == TIFF_AT_END ? tifSeekEvenEnd(file, position) : tifSeek(file, position));
  return writePaddedValue(file, entry, node, position);
}

Status tifWriteIfdHead(TiffFile& file, uint32_t entryCount, bool bigEndian) {
  if ((file.flags & TIFW_NEW_FILE) != 0) TRY_OK(writeHeader(file, bigEndian));
  TRY_OK(writeDirectory(file, entryCount, {}, file.nextIfd));
  file.entryCount = static_cast<int16_t>(entryCount);
  return STATUS_OK;
}

Status tifWriteIfd(const TiffFile& file, uint32_t offset, std::span<const IfdEntry> entries, uint32_t nextIfd) {
  TRY_OK(tifSeek(file, offset));
  return writeDirectory(file, entries.size(), entries, nextIfd);
}

Status tifWriteLink(const TiffFile& file, uint32_t target) {
  TRY_OK(tifSeek(file, file.linkOffset));
  return tifWriteLongs(file, {&target, 1});
}

}  // namespace zokap

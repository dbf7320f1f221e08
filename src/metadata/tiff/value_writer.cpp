#include "metadata/tiff/value_writer.h"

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

Status writeLongAt(const TiffFile& file, uint32_t offset, uint32_t value) {
  TRY_OK(tifSeek(file, offset));
  return tifWriteLongs(file, {&value, 1});
}

Status writeHeader(TiffFile& file) {
  file.flags &= ~TIFW_NEW_FILE;
  file.ifdOffset = TIFF_HEADER_SIZE;
  const TiffHeader header = tifNewHeader(file.bigEndian());
  return tifWrite(file, &header, sizeof header);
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

Status tifWriteIfdHead(TiffFile& file, uint32_t entryCount) {
  IfdBuffer buffer;
  TRY_OK(buffer.allocate(entryCount));
  if ((file.flags & TIFW_NEW_FILE) != 0) TRY_OK(writeHeader(file));
  file.entryCount = static_cast<int16_t>(entryCount);
  return buffer.write(file, {});
}

Status IfdBuffer::allocate(size_t entryCount) {
  if (entryCount > TIFF_MAX_ENTRIES) return ERR_BAD_ARGUMENT;
  entryCount_ = static_cast<uint16_t>(entryCount);
  bytes_ = HeapArray<uint8_t>::zeroed(tifIfdSize(entryCount_));
  return bytes_ ? STATUS_OK : ERR_NO_MEMORY;
}

Bytes IfdBuffer::encode(std::span<const IfdEntry> entries, uint32_t nextIfd, bool bigEndian) {
  const ByteOrder order = bigEndian ? ByteOrder::Big : ByteOrder::Little;
  store<uint16_t>(bytes_.data(), entryCount_, order);
  uint8_t* place = bytes_.data() + sizeof entryCount_;
  for (IfdEntry entry : entries) {
    if (bigEndian) tifSwapEntries({&entry, 1});
    store<IfdEntry>(place, entry);
    place += sizeof entry;
  }
  store<uint32_t>(bytes_.end() - sizeof nextIfd, nextIfd, order);
  return bytes_.span();
}

Status IfdBuffer::write(const TiffFile& file, std::span<const IfdEntry> entries) {
  const Bytes directory = encode(entries, file.nextIfd, file.bigEndian());
  return tifWrite(file, directory.data(), directory.size());
}

Status tifWriteLink(const TiffFile& file, uint32_t target) {
  uint32_t old = 0;
  TRY_OK(tifSeek(file, file.linkOffset));
  TRY_OK(tifReadLong(file, old));
  const Status status = writeLongAt(file, file.linkOffset, target);
  // Half a pointer would cut off every later page, so the old one is put back if that is still possible.
  if (status == ERR_WRITE) ignore(writeLongAt(file, file.linkOffset, old));
  return status;
}

}  // namespace zokap

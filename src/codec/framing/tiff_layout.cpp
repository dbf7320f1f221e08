/*
 * Gathers directory entries and references to their values, assigns file offsets as values are
 * added, and writes it all in one go. The order of calls is reserve, begin, the additions, then
 * write. The position lookups depend on the sorted entries, so they belong after write.
 */
#include "codec/framing/tiff_layout.h"

#include "metadata/tiff/value_writer.h"

namespace zokap {

Status tifOutputValues(OutputStream& out, const TagNode& values, bool bigEndian) {
  const auto write = [&](const uint8_t* bytes, size_t size) { return bufWrite(out, {bytes, size}); };
  return tifEmitValues<STATUS_CONTINUE>(values, bigEndian, write);
}

Status DirectoryLayout::reserve(size_t capacity) {
  entries_ = HeapArray<IfdEntry>::zeroed(capacity);
  values_ = HeapArray<Value>::zeroed(capacity);
  return entries_ && values_ ? STATUS_CONTINUE : ERR_NO_MEMORY;
}

void DirectoryLayout::begin(uint32_t offset, size_t entryCount) {
  entryCount_ = valueCount_ = 0;
  offset_ = offset;
  // Values start right behind the directory, so `entryCount` must already be the final number; a
  // later extra entry would overlap the first value.
  end_ = uint64_t{offset} + tifIfdSize(static_cast<uint32_t>(entryCount));
}

void DirectoryLayout::addTag(const TagNode& node, Rounding rounding) {
  IfdEntry entry = tifEntryOf(node);
  if (!entry.isInline()) entry.value = addValues(node, rounding);
  addEntry(entry);
}

uint32_t DirectoryLayout::addValues(const TagNode& node, Rounding rounding) {
  const uint32_t offset = end();
  const uint64_t size = tifValueSize(node.type, node.count);
  // With Even, a 5-byte value placed at 200 moves the end to 206, and write() emits one zero byte
  // to match.
  const bool padded = rounding == Rounding::Even && size % 2 != 0;
  values_[valueCount_++] = {node, padded};
  end_ += size + (padded ? 1 : 0);
  return offset;
}

Status DirectoryLayout::write(OutputStream& out, uint32_t nextIfd, bool bigEndian) {
  constexpr uint8_t PAD[] = {0};
  IfdBuffer directory;
  TRY_OK(directory.allocate(entryCount_));
  // The end is summed in 64 bits, so a layout too large for 32-bit offsets is caught here, before
  // any output.
  if (end_ > TIFF_MAX_OFFSET) return ERR_WRITE;
  // TIFF wants entries in ascending tag order. The values keep their order of addition, since
  // their offsets are already fixed.
  tifSortEntries({entries_.data(), entryCount_});

  TRY(bufWrite(out, directory.encode(entries(), nextIfd, bigEndian)));
  for (const Value& value : std::span(values_.data(), valueCount_)) {
    TRY(tifOutputValues(out, value.node, bigEndian));
    if (value.padded) TRY(bufWrite(out, PAD));
  }
  return STATUS_CONTINUE;
}

uint32_t DirectoryLayout::entryPosition(uint16_t tag) const {
  const auto index = static_cast<uint32_t>(tifFindEntry(entries(), tag) - entries_.data());
  return static_cast<uint32_t>(tifEntryOffset(offset_, index));
}

uint32_t DirectoryLayout::valuePosition(uint16_t tag) const {
  const IfdEntry& entry = *tifFindEntry(entries(), tag);
  // An inline value lies in the entry's own value field; otherwise that field holds the offset.
  // The tag must be one that was added.
  return entry.isInline() ? entryPosition(tag) + uint32_t{offsetof(IfdEntry, value)} : entry.value;
}

}  // namespace zokap

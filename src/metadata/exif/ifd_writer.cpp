#include "metadata/exif/ifd_writer.h"

namespace zokap {

IfdWriter::IfdWriter(TiffFile& file, size_t entryCount)
    : file_(file),
      entries_(HeapArray<IfdEntry>::uninitialised(entryCount)),
      status_(entries_ ? tifWriteIfdHead(file, static_cast<uint32_t>(entryCount)) : ERR_NO_MEMORY) {
  offset_ = position() - tifIfdSize(static_cast<uint32_t>(entryCount));
}

uint32_t IfdWriter::position() {
  uint32_t offset = 0;
  if (sound()) status_ = tifTell(file_, offset);
  return offset;
}

void IfdWriter::add(const IfdEntry& entry) {
  if (sound() && added_ == entries_.size()) status_ = ERR_WRITE;
  if (sound()) entries_[added_++] = entry;
}

void IfdWriter::add(const TagNode& node) {
  IfdEntry entry{};
  uint32_t offset = position();
  if (sound()) status_ = tifWriteTagValue(file_, entry, node, offset);
  add(entry);
}

void IfdWriter::addCallerTag(const TagNode& node) {
  IfdEntry entry{};
  if (sound()) status_ = tifWriteValue(file_, entry, node);
  add(entry);
}

void IfdWriter::addResolution(const BitmapRecord& bitmap) {
  const int32_t across[] = {bitmap.xResolution, 1};
  const int32_t down[] = {bitmap.yResolution, 1};
  add(tifNode(TAG_X_RESOLUTION, TIFF_RATIONAL, 1, across));
  add(tifNode(TAG_Y_RESOLUTION, TIFF_RATIONAL, 1, down));
  addShort(TAG_RESOLUTION_UNIT, RESOLUTION_INCH);
}

void IfdWriter::addYccRanges() {
  addShort(TAG_YCBCR_POSITIONING, POSITIONING_COSITED);
  add(tifYccReferenceNode());
}

Status IfdWriter::finish() {
  const uint32_t end = position();
  TRY_OK(status_);
  const std::span entries = entries_.span().first(added_);
  tifSortEntries(entries);
  IfdBuffer buffer;
  TRY_OK(buffer.allocate(added_));
  TRY_OK(tifSeek(file_, offset_));
  TRY_OK(buffer.write(file_, entries));
  return tifSeek(file_, end);
}

}  // namespace zokap

#include "metadata/exif/exif_summary.h"

#include <algorithm>

#include "metadata/tiff/tiff_file.h"
#include "runtime/byte_reader.h"

namespace zokap {
namespace {

struct Structure {
  Bytes bytes;
  ByteOrder order;

  // Empty when the offset lies outside.
  ByteReader at(uint32_t offset) const { return ByteReader(bytes.subspan(std::min<size_t>(offset, bytes.size()))); }
};

struct Directory {
  ByteReader entries;  // none unless all of them are there
  uint32_t next = 0;
  bool whole = false;  // down to its link
};

Directory directoryAt(const Structure& tiff, uint32_t offset) {
  ByteReader reader = tiff.at(offset);
  const Bytes entries = reader.take(reader.read<uint16_t>(tiff.order) * sizeof(IfdEntry));
  const auto next = reader.read<uint32_t>(tiff.order);
  return {ByteReader(entries), next, !reader.overran()};
}

IfdEntry nextEntry(const Structure& tiff, Directory& directory) {
  auto entry = load<IfdEntry>(directory.entries.take(sizeof(IfdEntry)).data());
  if (tiff.order == ByteOrder::Big) tifSwapEntry(entry);
  return entry;
}

void readDensity(const Structure& tiff, const IfdEntry& entry, std::optional<int32_t>& density) {
  ByteReader value = tiff.at(entry.value);
  const Rational stated{value.read<uint32_t>(tiff.order), value.read<uint32_t>(tiff.order)};
  if (entry.type == TIFF_RATIONAL && stated.whole()) density = stated.whole();
}

ExifThumbnail exifReadThumbCompression(const Structure& tiff, Directory directory) {
  while (directory.whole && !directory.entries.empty()) {
    const IfdEntry entry = nextEntry(tiff, directory);
    if (entry.tag != TAG_COMPRESSION) continue;
    if (entry.type != TIFF_SHORT || entry.count != 1) break;
    const uint16_t compression = entry.firstShort();
    if (compression == COMPRESSION_OLD_JPEG || compression == COMPRESSION_JPEG) return ExifThumbnail::Jpeg;
    return compression == COMPRESSION_NONE ? ExifThumbnail::Uncompressed : ExifThumbnail::None;
  }
  return ExifThumbnail::None;
}

}  // namespace

bool exifHasByteOrder(Bytes tiff) { return tiff.size() >= 2 && tifIsOrderMark(tiff[0], tiff[1]); }

ExifSummary exifReadResolution(Bytes tiff) {
  ExifSummary summary;
  if (!exifHasByteOrder(tiff)) return summary;
  const Structure structure{tiff, tiff[0] == TIFF_BIG_ENDIAN ? ByteOrder::Big : ByteOrder::Little};

  Directory first = directoryAt(structure, structure.at(TIFF_FIRST_LINK).read<uint32_t>(structure.order));
  while (!first.entries.empty()) {
    const IfdEntry entry = nextEntry(structure, first);
    if (entry.tag == TAG_X_RESOLUTION) readDensity(structure, entry, summary.xDensity);
    if (entry.tag == TAG_Y_RESOLUTION) readDensity(structure, entry, summary.yDensity);
    if (entry.tag == TAG_RESOLUTION_UNIT) summary.perCentimeter = entry.firstShort() == RESOLUTION_CENTIMETER;
  }
  if (first.next != 0) summary.thumbnail = exifReadThumbCompression(structure, directoryAt(structure, first.next));
  return summary;
}

}  // namespace zokap

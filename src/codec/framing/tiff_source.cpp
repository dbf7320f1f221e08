/*
 * Gives the container reader numbers in host order from absolute file offsets. readHeader has to
 * come first: it learns the byte order that the other reads depend on, and until then the file is
 * taken as little-endian.
 */
#include "codec/framing/tiff_source.h"

#include "metadata/tiff/number_list.h"
#include "metadata/tiff/tiff_file.h"

namespace zokap {

Status TiffSource::readHeader(uint32_t& firstIfd) {
  TiffHeader header{};
  TRY(readBytes(0, &header, sizeof header));
  if (!tifIsOrderMark(header.order[0], header.order[1])) return ERR_INVALID_FILE;
  bigEndian_ = header.order[0] == TIFF_BIG_ENDIAN;
  firstIfd = bigEndian_ ? byteSwapped(header.firstIfd) : header.firstIfd;
  return STATUS_CONTINUE;
}

Status TiffSource::readValues(uint64_t offset, uint16_t type, size_t count, void* values) {
  TRY(readBytes(offset, values, count * tifTypeSize(type)));
  if (bigEndian_) tifSwapValues(values, type, count);
  return STATUS_CONTINUE;
}

// Unlike the reads by offset, this one continues from the current input position, so consecutive
// calls walk through a directory.
Status TiffSource::readEntry(IfdEntry& entry) {
  TRY(bufRead(input_, {reinterpret_cast<uint8_t*>(&entry), sizeof entry}));
  if (bigEndian_) tifSwapEntry(entry);
  return STATUS_CONTINUE;
}

Status TiffSource::readNumbers(const IfdEntry& entry, std::span<uint32_t> numbers) {
  const auto readAt = [this](uint32_t offset, void* bytes, size_t size) { return readBytes(offset, bytes, size); };
  return tifLoadNumbers<STATUS_CONTINUE>(entry, bigEndian_, numbers, readAt);
}

Status TiffSource::checkInsideFile(const IfdEntry& entry) {
  if (entry.isInline()) return STATUS_CONTINUE;
  // The stream does not tell its size, but it does tell whether it has a given byte.
  uint8_t last = 0;
  // Reading only the last byte proves the extent: ten LONGs at offset 1000 need byte 1039. Running
  // out of input means a bad entry here, while other errors pass through unchanged.
  const Status status = readBytes(entry.value + entry.valueSize() - 1, &last, sizeof last);
  return status == ERR_BUFFER_SHORT ? ERR_INVALID_FILE : status;
}

Status TiffSource::readBytes(uint64_t offset, void* bytes, size_t size) {
  return bufReadAt(input_, static_cast<int64_t>(offset), {static_cast<uint8_t*>(bytes), size});
}

}  // namespace zokap

#include "metadata/tiff/tiff_file.h"

#include <algorithm>

#include "runtime/io.h"

namespace zokap {
namespace {

Status readHeader(TiffFile& file, uint32_t& firstIfd) {
  const int32_t size = ioSeek(file.handle, 0, IO_SEEK_END);
  if (size < 0) return ERR_SEEK;
  file.fileSize = static_cast<uint32_t>(size);

  TiffHeader header{};
  if (!file.contains(0, sizeof header)) return ERR_INVALID_FILE;
  TRY_OK(tifSeek(file, 0));
  TRY_OK(tifRead(file, &header, sizeof header));
  if (!tifIsOrderMark(header.order[0], header.order[1])) return ERR_INVALID_FILE;
  file.byteOrder = header.order[0];
  file.magic = file.order16(header.magic);
  firstIfd = file.order32(header.firstIfd);
  return file.magic == TIFF_MAGIC || file.magic == TIFF_PRIVATE_MAGIC ? STATUS_OK : ERR_INVALID_FILE;
}

}  // namespace

Status tifOpenHeader(TiffFile& file, uint32_t explicitIfd) {
  uint32_t firstIfd = 0;
  TRY_OK(readHeader(file, firstIfd));
  file.nextIfd = 0;
  file.linkOffset = 0;
  if (const Status named = tifCheckIfd(file, explicitIfd); named != ERR_INVALID_FILE) return named;
  file.linkOffset = TIFF_FIRST_LINK;
  return tifCheckIfd(file, firstIfd);
}

// What lies inside the file can be read, so a read that fails is the callback's failure, not the file's.
Status tifCheckIfd(TiffFile& file, uint32_t offset) {
  uint16_t count = 0;
  if (offset < TIFF_HEADER_SIZE || !file.contains(offset, sizeof count)) return ERR_INVALID_FILE;
  TRY_OK(tifSeek(file, offset));
  TRY_OK(tifReadShort(file, count));
  if (count == 0 || count > TIFF_MAX_ENTRIES || !file.contains(offset, tifIfdSize(count))) return ERR_INVALID_FILE;
  file.ifdOffset = offset;
  file.entryCount = static_cast<int16_t>(count);
  return STATUS_OK;
}

Status tifNextIfd(TiffFile& file, uint32_t sizeLimit) {
  constexpr uint64_t TAIL_SIZE = 64;
  uint32_t next = 0;
  TRY_OK(tifReadNextOffset(file, next));
  if (next == file.ifdOffset || next + TAIL_SIZE >= sizeLimit) return ERR_INVALID_FILE;
  file.linkOffset = static_cast<uint32_t>(file.nextLinkOffset());
  return tifCheckIfd(file, next);
}

Status tifReadNextOffset(const TiffFile& file, uint32_t& next) {
  if (!file.contains(file.nextLinkOffset(), sizeof next)) return ERR_READ;
  TRY_OK(tifSeek(file, file.nextLinkOffset()));
  TRY_OK(tifReadLong(file, next));
  if (next < TIFF_HEADER_SIZE) next = 0;
  return STATUS_OK;
}

Status tifReadEntries(const TiffFile& file, std::span<IfdEntry> entries, uint32_t first) {
  TRY_OK(tifSeek(file, tifEntryOffset(file.ifdOffset, first)));
  TRY_OK(tifRead(file, entries.data(), entries.size_bytes()));
  if (file.bigEndian()) std::ranges::for_each(entries, tifSwapEntry);
  return STATUS_OK;
}

Status tifFindTag(const TiffFile& file, uint16_t tag, IfdEntry& entry, uint32_t* index) {
  constexpr uint32_t BATCH_SIZE = 64;
  IfdEntry storage[BATCH_SIZE];
  for (uint32_t first = 0; first < file.entries(); first += BATCH_SIZE) {
    const std::span batch(storage, std::min(BATCH_SIZE, file.entries() - first));
    TRY_OK(tifReadEntries(file, batch, first));
    if (const IfdEntry* found = tifFindEntry(batch, tag)) {
      entry = *found;
      if (index != nullptr) *index = first + static_cast<uint32_t>(found - storage);
      return STATUS_OK;
    }
  }
  return ERR_NOT_FOUND;
}

Status tifSeek(const TiffFile& file, uint64_t offset) {
  return offset <= TIFF_MAX_OFFSET && ioSeekTo(file.handle, static_cast<uint32_t>(offset)) ? STATUS_OK : ERR_SEEK;
}

Status tifTell(const TiffFile& file, uint32_t& offset) {
  const int32_t position = ioSeek(file.handle, 0, IO_SEEK_CUR);
  offset = static_cast<uint32_t>(position);
  return position < 0 ? ERR_SEEK : STATUS_OK;
}

Status tifRead(const TiffFile& file, void* bytes, size_t size) {
  if (size > TIFF_MAX_OFFSET) return ERR_READ;
  return ioReadExactly(file.handle, bytes, static_cast<uint32_t>(size)) ? STATUS_OK : ERR_READ;
}

Status tifWrite(const TiffFile& file, const void* bytes, size_t size) {
  if (size > TIFF_MAX_OFFSET) return ERR_WRITE;
  return ioWriteExactly(file.handle, bytes, static_cast<uint32_t>(size)) ? STATUS_OK : ERR_WRITE;
}

Status tifReadShort(const TiffFile& file, uint16_t& value) {
  TRY_OK(tifRead(file, &value, sizeof value));
  value = file.order16(value);
  return STATUS_OK;
}

Status tifReadLong(const TiffFile& file, uint32_t& value) {
  TRY_OK(tifRead(file, &value, sizeof value));
  value = file.order32(value);
  return STATUS_OK;
}

Status tifSeekEvenEnd(const TiffFile& file, uint32_t& offset) {
  constexpr uint8_t PAD = 0;
  const int32_t end = ioSeek(file.handle, 0, IO_SEEK_END);
  if (end < 0) return ERR_SEEK;
  const uint32_t padding = static_cast<uint32_t>(end) % 2;
  offset = static_cast<uint32_t>(end) + padding;
  return tifWrite(file, &PAD, padding);
}

}  // namespace zokap

#include "metadata/tiff/value_reader.h"

#include "metadata/tiff/number_list.h"

namespace zokap {
namespace {

Status readWholeValues(const TiffFile& file, uint16_t type, uint8_t* values, size_t count) {
  TRY_OK(tifRead(file, values, count * tifTypeSize(type)));
  if (file.bigEndian()) tifSwapValues(values, type, count);
  return STATUS_OK;
}

}  // namespace

Status tifReadValue(const TiffFile& file, const IfdEntry& entry, MutableBytes out) {
  if (out.empty()) return STATUS_OK;
  if (entry.isInline()) {
    std::memcpy(out.data(), &entry.value, out.size());
    return STATUS_OK;
  }
  if (!tifHasValue(file, entry)) return ERR_READ;
  TRY_OK(tifSeek(file, entry.value));
  const size_t typeSize = tifTypeSize(entry.type);
  TRY_OK(readWholeValues(file, entry.type, out.data(), out.size() / typeSize));

  // A number can only be converted whole.
  const MutableBytes tail = out.last(out.size() % typeSize);
  if (tail.empty()) return STATUS_OK;
  uint8_t last[sizeof(Rational)];
  TRY_OK(readWholeValues(file, entry.type, last, 1));
  std::memcpy(tail.data(), last, tail.size());
  return STATUS_OK;
}

Status tifReadNumberList(const TiffFile& file, const IfdEntry& entry, HeapArray<uint32_t>& list) {
  if (entry.count == 0) return STATUS_OK;
  if (!tifHoldsOffsets(entry) || !tifHasValue(file, entry)) return ERR_INVALID_FILE;
  list = HeapArray<uint32_t>::uninitialised(entry.count);
  if (!list) return ERR_NO_MEMORY;
  return tifLoadNumbers(entry, file.bigEndian(), list.span(), [&](uint32_t offset, void* bytes, size_t size) {
    TRY_OK(tifSeek(file, offset));
    return tifRead(file, bytes, size);
  });
}

}  // namespace zokap

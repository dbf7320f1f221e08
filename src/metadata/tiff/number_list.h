// Reading the values of an entry that lists offsets or sizes, which a writer may have stored as SHORTs or as LONGs,
// in the entry or elsewhere.
#pragma once

#include <cstring>
#include <span>

#include "metadata/tiff/entry.h"
#include "runtime/bytes.h"

namespace zokap {

constexpr bool tifHoldsOffsets(const IfdEntry& entry) { return entry.type == TIFF_SHORT || entry.type == TIFF_LONG; }

// Fills `numbers` with the entry's first values; it must have that many. `readAt(offset, bytes, size)` reads the file.
// `Success` is the success code of the calling layer.
template <Status Success = STATUS_OK, class ReadAt>
Status tifLoadNumbers(const IfdEntry& entry, bool bigEndian, std::span<uint32_t> numbers, ReadAt readAt) {
  if (!tifHoldsOffsets(entry) || numbers.size() > entry.count) return ERR_INVALID_FILE;
  if (numbers.empty()) return Success;
  const size_t width = tifTypeSize(entry.type);
  auto* stored = reinterpret_cast<uint8_t*>(numbers.data());
  if (entry.isInline()) {
    std::memcpy(stored, &entry.value, numbers.size() * width);
  } else {
    ZOKAP_RETURN_UNLESS(Success, readAt(entry.value, stored, numbers.size() * width));
    if (bigEndian) tifSwapValues(stored, entry.type, numbers.size());
  }
  // Widened from the back, so that no SHORT is overwritten before it is read.
  for (size_t i = numbers.size(); entry.type == TIFF_SHORT && i-- > 0;) numbers[i] = load<uint16_t>(stored + i * width);
  return Success;
}

}  // namespace zokap

// Reading the value of a directory entry in the host's byte order, whether it stands in the entry or elsewhere.
#pragma once

#include "metadata/tiff/tiff_file.h"
#include "runtime/owners.h"

namespace zokap {

// Whether all the bytes that the entry announces exist. Ask before its count sizes anything.
inline bool tifHasValue(const TiffFile& file, const IfdEntry& entry) {
  return entry.isInline() || file.contains(entry.value, entry.valueSize());
}

// Fills `out` with the start of the value, and may stop in the middle of a number. `out` is no longer than the value,
// or than the entry's value field.
Status tifReadValue(const TiffFile& file, const IfdEntry& entry, MutableBytes out);

// The same into an array or a record of numbers.
template <class Numbers>
Status tifReadNumbers(const TiffFile& file, const IfdEntry& entry, Numbers& numbers) {
  return tifReadValue(file, entry, {reinterpret_cast<uint8_t*>(&numbers), sizeof numbers});
}

// Allocates `list` for the SHORTs or LONGs of an entry, such as the offsets of its strips, and fills it. An entry
// without values leaves it alone; one of another type, or with values outside the file, is ERR_INVALID_FILE.
Status tifReadNumberList(const TiffFile& file, const IfdEntry& entry, HeapArray<uint32_t>& list);

}  // namespace zokap

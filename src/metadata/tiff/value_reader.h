// Reading the value of a directory entry in the host's byte order, whether it stands in the entry or elsewhere.
#pragma once

#include "metadata/tiff/tiff_file.h"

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

struct Rational {
  uint32_t numerator;
  uint32_t denominator;
};

}  // namespace zokap

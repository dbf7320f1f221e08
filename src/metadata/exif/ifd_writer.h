// Writes one directory at the end of an Exif body. Room for the entries comes first and each value follows as it is
// added, so other directories and data may be written in between.
#pragma once

#include <cstdint>

#include "metadata/tiff/value_writer.h"
#include "runtime/owners.h"

namespace zokap {

// The first failure is kept and makes the later steps do nothing; finish() answers it.
class IfdWriter {
 public:
  // Writes the header too when the structure is new. Room for entries that are never added stays zero.
  IfdWriter(TiffFile& file, size_t entryCount);

  // Where the next value, or anything else, will be written.
  uint32_t position();

  void add(const IfdEntry& entry);
  void add(const TagNode& node);           // of the types that Exif uses
  void addCallerTag(const TagNode& node);  // of any type
  void addShort(uint16_t tag, uint32_t value) { add(tifShortEntry(tag, static_cast<uint16_t>(value))); }
  void addLong(uint16_t tag, uint32_t value) { add(tifLongEntry(tag, value)); }

  // Both resolutions of the bitmap, and their unit.
  void addResolution(const BitmapRecord& bitmap);
  // The siting and the ranges of full-range YCbCr samples.
  void addYccRanges();

  // Fills in the entries, sorted, and returns to the end.
  Status finish();

 private:
  bool sound() const { return status_ == STATUS_OK; }

  TiffFile& file_;
  HeapArray<IfdEntry> entries_;
  size_t added_ = 0;
  uint32_t offset_ = 0;
  Status status_;
};

}  // namespace zokap

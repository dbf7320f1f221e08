// Lays out a TIFF directory with its values behind it, and writes both through the codec's buffered output.
#pragma once

#include <cstdint>
#include <span>

#include "codec/stream/output.h"
#include "metadata/tiff/entry.h"
#include "runtime/owners.h"

namespace zokap {

// Writes a node's values, given in host order, at the output's position.
Status tifOutputValues(OutputStream& out, const TagNode& values, bool bigEndian);

// Values take their places in the order in which they are added. They are not copied, so they must outlive the layout.
class DirectoryLayout {
 public:
  enum class Rounding : uint8_t { Exact, Even };

  // Makes room for this many entries, and as many values.
  Status reserve(size_t capacity);

  // Starts afresh, for a directory at `offset` that will have `entryCount` entries.
  void begin(uint32_t offset, size_t entryCount);

  void addEntry(const IfdEntry& entry) { entries_[entryCount_++] = entry; }
  // An entry, and a place for its value unless that fits the entry.
  void addTag(const TagNode& node, Rounding rounding = Rounding::Exact);
  // A place for values that have no entry of their own; gives its offset.
  uint32_t addValues(const TagNode& node, Rounding rounding = Rounding::Exact);

  size_t entryCount() const { return entryCount_; }
  // The offset behind the last value so far.
  uint32_t end() const { return static_cast<uint32_t>(end_); }

  // Sorts the entries and writes the directory and the values at the output's position, which must be its offset.
  Status write(OutputStream& out, uint32_t nextIfd, bool bigEndian);

  // Where the entry with this tag was written.
  uint32_t entryPosition(uint16_t tag) const;
  // Where the first of that entry's values was written: in the entry or behind the directory.
  uint32_t valuePosition(uint16_t tag) const;

 private:
  struct Value {
    TagNode node;
    bool padded;
  };

  std::span<const IfdEntry> entries() const { return {entries_.data(), entryCount_}; }

  HeapArray<IfdEntry> entries_;
  HeapArray<Value> values_;
  size_t entryCount_ = 0;
  size_t valueCount_ = 0;
  uint32_t offset_ = 0;
  uint64_t end_ = 0;
};

}  // namespace zokap

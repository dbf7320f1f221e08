// Hand-built TIFF files, and a plain reader of their directories. Both follow TIFF 6.0 and share no code with the
// module.
#pragma once

#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "support/files.h"

namespace zokap::test {

using Numbers = std::vector<uint32_t>;

struct TiffField {
  uint16_t type = 0;
  Numbers numbers;                 // a rational is two of them, a DOUBLE two halves in the file's order
  std::optional<uint32_t> count;   // to build an entry that lies about its count
  std::optional<uint32_t> offset;  // where the value is, unless that is inside the entry; given, none is written
};
using TiffFields = std::map<uint16_t, TiffField>;

inline TiffField shorts(Numbers numbers) { return {3, std::move(numbers), {}, {}}; }
inline TiffField longs(Numbers numbers) { return {4, std::move(numbers), {}, {}}; }
inline TiffField rationals(Numbers numbers) { return {5, std::move(numbers), {}, {}}; }
inline TiffField ascii(std::string_view text) { return {2, {text.begin(), text.end()}, {}, {}}; }
inline TiffField undefined(const Blob& bytes) { return {7, {bytes.begin(), bytes.end()}, {}, {}}; }
inline TiffField pointingAt(uint16_t type, uint32_t count, uint32_t offset) { return {type, {}, count, offset}; }

class TiffBuilder {
 public:
  explicit TiffBuilder(bool bigEndian = false);

  // Each appends to the file and gives the offset of what it added. A directory's values follow it.
  uint32_t addData(const Blob& data);
  uint32_t addDirectory(const TiffFields& fields);
  uint32_t addPage(const TiffFields& fields);

  // Sets the link of the last page.
  void linkTo(uint32_t offset) { put(link_, offset, 4); }

  Blob bytes;

 private:
  void put(size_t position, uint32_t number, size_t size);

  bool bigEndian_;
  size_t link_ = 4;
};

struct TiffDirectory {
  uint32_t offset = 0;
  Numbers tags;  // as they stand in the file
  TiffFields fields;

  const Numbers& operator[](uint16_t tag) const { return fields.at(tag).numbers; }
  bool has(uint16_t tag) const { return fields.contains(tag); }
};

// The pages in the order of the chain. Throws when anything points outside the file.
std::vector<TiffDirectory> tiffPages(const Blob& file);

}  // namespace zokap::test

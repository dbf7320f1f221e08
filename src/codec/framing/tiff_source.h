// A TIFF file seen through the codec's buffered input, which is all the container reader has: it works on whatever
// stream the context's read callback serves.
#pragma once

#include <cstdint>
#include <span>

#include "codec/stream/input.h"
#include "metadata/tiff/entry.h"

namespace zokap {

class TiffSource {
 public:
  explicit TiffSource(InputStream& input) : input_(input) {}

  // Reads the header; any magic number will do. Gives the offset of the first directory.
  Status readHeader(uint32_t& firstIfd);

  // Reads `count` values of a type into host order, and leaves the input behind them.
  Status readValues(uint64_t offset, uint16_t type, size_t count, void* values);

  // Reads the entry at the input's position into host form.
  Status readEntry(IfdEntry& entry);

  // The first values of an entry that lists SHORTs or LONGs.
  Status readNumbers(const IfdEntry& entry, std::span<uint32_t> numbers);

  // ERR_INVALID_FILE unless the whole value lies inside the file, so that its count may size an allocation.
  Status checkInsideFile(const IfdEntry& entry);

 private:
  Status readBytes(uint64_t offset, void* bytes, size_t size);

  InputStream& input_;
  bool bigEndian_ = false;
};

}  // namespace zokap

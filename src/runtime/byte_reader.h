// The bounded reader through which outside bytes are parsed. Ask has() before a group of fields; a read that would pass
// the end all the same yields zeros, empties the reader and is remembered.
#pragma once

#include <string_view>

#include "runtime/bytes.h"

namespace zokap {

class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(Bytes bytes) : rest_(bytes) {}
  ByteReader(const void* data, size_t size) : rest_(static_cast<const uint8_t*>(data), size) {}

  size_t remaining() const { return rest_.size(); }
  bool empty() const { return rest_.empty(); }
  bool has(size_t count) const { return count <= rest_.size(); }
  bool overran() const { return overran_; }
  // What has not been read yet.
  Bytes rest() const { return rest_; }

  // The next `count` bytes, or none when there are fewer.
  Bytes take(size_t count) {
    if (!has(count)) {
      overran_ = true;
      rest_ = {};
      return {};
    }
    const Bytes taken = rest_.first(count);
    rest_ = rest_.subspan(count);
    return taken;
  }
  void skip(size_t count) { take(count); }

  bool startsWith(std::string_view text) const {
    return has(text.size()) && (text.empty() || std::memcmp(rest_.data(), text.data(), text.size()) == 0);
  }
  // Passes over `text` when it comes next. Write "JFIF\0"sv to include the zero.
  bool consume(std::string_view text) {
    const bool found = startsWith(text);
    if (found) skip(text.size());
    return found;
  }

  template <std::unsigned_integral T>
  T read(ByteOrder order) {
    const Bytes field = take(sizeof(T));
    return field.empty() ? T{0} : load<T>(field.data(), order);
  }
  uint8_t u8() { return read<uint8_t>(ByteOrder::Little); }
  uint16_t u16be() { return read<uint16_t>(ByteOrder::Big); }
  uint32_t u32be() { return read<uint32_t>(ByteOrder::Big); }
  uint16_t u16le() { return read<uint16_t>(ByteOrder::Little); }
  uint32_t u32le() { return read<uint32_t>(ByteOrder::Little); }

 private:
  Bytes rest_;
  bool overran_ = false;
};

}  // namespace zokap

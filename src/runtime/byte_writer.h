// ByteReader's counterpart: fills a block front to back. A write that does not fit is dropped and remembered.
#pragma once

#include <algorithm>
#include <string_view>

#include "runtime/bytes.h"

namespace zokap {

class ByteWriter {
 public:
  explicit ByteWriter(MutableBytes block) : block_(block) {}

  size_t size() const { return size_; }
  bool overran() const { return overran_; }
  MutableBytes written() const { return block_.first(size_); }

  // The next `count` bytes for the caller to fill, or none when they do not fit.
  MutableBytes reserve(size_t count) {
    overran_ = overran_ || count > block_.size() - size_;
    if (overran_) return {};
    size_ += count;
    return written().last(count);
  }

  void bytes(Bytes data) {
    const MutableBytes room = reserve(data.size());
    std::copy_n(data.begin(), room.size(), room.begin());
  }
  void text(std::string_view text) { bytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()}); }
  void zeros(size_t count) { std::ranges::fill(reserve(count), uint8_t{0}); }

  // These write the low bits of `value`.
  template <std::unsigned_integral T>
  void write(uint32_t value, ByteOrder order) {
    const MutableBytes room = reserve(sizeof(T));
    if (!room.empty()) store<T>(room.data(), static_cast<T>(value), order);
  }
  void u8(uint32_t value) { write<uint8_t>(value, ByteOrder::Little); }
  void u16be(uint32_t value) { write<uint16_t>(value, ByteOrder::Big); }
  void u32be(uint32_t value) { write<uint32_t>(value, ByteOrder::Big); }
  void u16le(uint32_t value) { write<uint16_t>(value, ByteOrder::Little); }
  void u32le(uint32_t value) { write<uint32_t>(value, ByteOrder::Little); }

 private:
  MutableBytes block_;
  size_t size_ = 0;
  bool overran_ = false;
};

}  // namespace zokap

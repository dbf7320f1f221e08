// Writes entropy-coded data. Codes are packed into a window without a look at their bytes, which needs no branch; the
// stuffing is added when the window is drained into the output.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "codec/stream/output.h"
#include "runtime/bytes.h"
#include "runtime/status.h"

namespace zokap {

// The first failure of the output is kept and answered by every later call.
class BitWriter {
 public:
  void entStartWriter(OutputStream& output);

  // Hands the whole bytes to the output.
  Status drain();

  // Fills up the last byte with 1-bits and drains.
  Status entFlushWriter();

  // Flushes and writes a marker without a segment.
  Status entWriteMarker(int code);

 private:
  friend class BitPacker;

  static constexpr size_t DRAIN_SIZE = 2048;
  // More than a block takes, together with the correction bits that waited for it.
  static constexpr size_t HEADROOM = 640;

  OutputStream* output_ = nullptr;
  Status status_ = STATUS_CONTINUE;
  size_t size_ = 0;              // Whole bytes in the window.
  uint64_t bitAccumulator_ = 0;  // Its lowest `count_` bits come after them.
  unsigned count_ = 0;
  std::array<uint8_t, DRAIN_SIZE + HEADROOM> window_;
  std::array<uint8_t, 2 * (DRAIN_SIZE + HEADROOM)> stuffed_;
};

// Borrows the writer's state for the length of a loop, so that it can live in registers.
class BitPacker {
 public:
  static constexpr unsigned MAX_PUT = 56;

  explicit BitPacker(BitWriter& writer)
      : writer_(writer),
        bytePos_(writer.window_.data() + writer.size_),
        bitAccumulator_(writer.bitAccumulator_),
        count_(writer.count_) {}

  ~BitPacker() {
    writer_.size_ = size();
    writer_.bitAccumulator_ = bitAccumulator_;
    writer_.count_ = count_;
  }

  BitPacker(const BitPacker&) = delete;
  BitPacker& operator=(const BitPacker&) = delete;

  // Must be called before each block.
  void entEnsureRoom() {
    if (size() > BitWriter::DRAIN_SIZE) [[unlikely]] {
      writer_.size_ = size();
      ignore(writer_.drain());
      bytePos_ = writer_.window_.data();
    }
  }

  // Appends a value of 0 to MAX_PUT bits, which has no bits above them. A whole word is stored every time, and the
  // bytes that are not complete yet are stored again by the next call.
  void entPutBits(uint64_t value, unsigned count) {
    bitAccumulator_ = bitAccumulator_ << count | value;
    count_ += count;
    store<uint64_t>(bytePos_, std::rotr(bitAccumulator_, count_), ByteOrder::Big);
    bytePos_ += count_ / 8;
    count_ %= 8;
  }

 private:
  size_t size() const { return bytePos_ - writer_.window_.data(); }

  BitWriter& writer_;
  uint8_t* bytePos_;
  uint64_t bitAccumulator_;
  unsigned count_;
};

}  // namespace zokap

// Puts markers and segments (T.81 B.1.1.4) into the output.
#pragma once

#include <array>

#include "codec/markers/markers.h"
#include "codec/stream/output.h"
#include "runtime/byte_writer.h"

namespace zokap {

inline Status mkrWriteMarker(OutputStream& out, int code) {
  return bufWrite(out, std::array<uint8_t, MARKER_SIZE>{MKR_PREFIX, static_cast<uint8_t>(code)});
}

// One segment: its fields are put together here, and a longer payload follows them without a copy.
class SegmentWriter : public ByteWriter {
 public:
  explicit SegmentWriter(int code) : ByteWriter(storage_) {
    u8(MKR_PREFIX);
    u8(code);
    u16be(0);
  }
  SegmentWriter(const SegmentWriter&) = delete;
  SegmentWriter& operator=(const SegmentWriter&) = delete;

  // The bytes that a payload may still have.
  size_t room() const { return MAX_SEGMENT_BODY - (size() - HEAD_SIZE); }

  // `padding` counts in the length, for the caller to write.
  Status writeTo(OutputStream& out, Bytes payload = {}, size_t padding = 0) {
    const size_t length = size() - MARKER_SIZE + payload.size() + padding;
    store<uint16_t>(storage_ + MARKER_SIZE, static_cast<uint16_t>(length), ByteOrder::Big);
    TRY(bufWrite(out, written()));
    return bufWrite(out, payload);
  }

 private:
  static constexpr size_t HEAD_SIZE = 4;
  static constexpr size_t MAX_FIELDS = 8 * (1 + 16 + 256);  // A DHT with every table full.

  uint8_t storage_[HEAD_SIZE + MAX_FIELDS];
};

}  // namespace zokap

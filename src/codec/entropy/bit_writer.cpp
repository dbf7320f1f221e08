/*
 * Stuffs the packed whole bytes and hands them to the output, while bits short of a byte wait in
 * the accumulator for more bits or a flush.
 */
#include "codec/entropy/bit_writer.h"

#include "codec/entropy/stuffing.h"
#include "codec/markers/segment_writer.h"

namespace zokap {
namespace {

// Answers the stuffed size, which is at most twice the plain one.
size_t stuff(Bytes plain, uint8_t* stuffed) {
  size_t size = 0;
  while (true) {
    const size_t copied = copyUpToPrefix(plain, stuffed + size);
    size += copied;
    if (copied == plain.size()) return size;
    stuffed[size++] = MKR_PREFIX;
    stuffed[size++] = STUFFED_BYTE;
    // 12 FF 34 becomes 12 FF 00 34. A final FF leaves an empty rest, which ends the loop.
    plain = plain.subspan(copied + 1);
  }
}

}  // namespace

void BitWriter::entStartWriter(OutputStream& output) {
  output_ = &output;
  size_ = 0;
  count_ = 0;
}

Status BitWriter::drain() {
  if (size_ > 0 && status_ == STATUS_CONTINUE) {
    const size_t size = stuff({window_.data(), size_}, stuffed_.data());
    status_ = bufWrite(*output_, {stuffed_.data(), size});
  }
  // Emptied after a failure too, so that packing can go on within the window.
  size_ = 0;
  return status_;
}

Status BitWriter::entFlushWriter() {
  const unsigned padding = -count_ % 8;
  // Three waiting bits get five 1-bits, none get none. The temporary packer hands its state back
  // before drain() reads it.
  BitPacker(*this).entPutBits((1U << padding) - 1, padding);
  return drain();
}

Status BitWriter::entWriteMarker(int code) {
  TRY(entFlushWriter());
  status_ = mkrWriteMarker(*output_, code);
  return status_;
}

}  // namespace zokap

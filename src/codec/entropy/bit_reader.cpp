#include "codec/entropy/bit_reader.h"

#include <algorithm>
#include <cstring>

#include "codec/entropy/stuffing.h"

namespace zokap {

void BitReader::entStartReader(InputStream& input) {
  input_ = &input;
  position_ = 0;
  size_ = 0;
  closed_ = false;
  afterPrefix_ = false;
  marker_ = NO_MARKER;
  markerBytes_ = 0;
  entRefillInput();
}

int BitReader::bitsValid() {
  if (!closed_ && 8 * size_ - position_ < 8 * LOOKAHEAD) position_ = topUp(position_);
  return 8 * size_ - position_;
}

bool BitReader::onlyOnesLeft() {
  const int left = bitsValid();
  if (left <= 0 || left >= 8 * LOOKAHEAD) return false;
  const int first = position_ / 8;
  const unsigned ones = 0xFFU >> position_ % 8;
  return (window_[first] & ones) == ones &&
         std::all_of(&window_[first + 1], &window_[size_], [](uint8_t byte) { return byte == 0xFF; });
}

bool BitReader::lookForMarker() {
  if (!closed_) {
    position_ = topUp(position_);
    entRefillInput(CAPACITY);
  }
  return closed_;
}

void BitReader::dropToMarker() {
  while (!closed_) {
    size_ = 0;
    entRefillInput();
  }
  position_ = 8 * size_;
}

Status BitReader::passMarker(int& code) {
  dropToMarker();
  bufConsume(*input_, markerBytes_);
  markerBytes_ = 0;
  code = marker_;
  return readStatus_;
}

// Answers where the position lies afterwards. Past the end, it goes back to the first of the zeros.
int BitReader::topUp(int position) {
  if (closed_) return std::min(position, 8 * size_ + 1);
  const int used = position / 8;
  size_ -= used;
  std::memmove(window_.data(), window_.data() + used, size_);
  entRefillInput();
  return position % 8;
}

// A failed read counts only when its bytes are missed, so it closes the stretch as a marker does.
void BitReader::entRefillInput(int wanted) {
  while (!closed_ && size_ < wanted) {
    Bytes chunk;
    readStatus_ = bufInput(*input_, chunk);
    if (readStatus_ != STATUS_CONTINUE || chunk.empty()) {
      close();
    } else {
      unstuff(chunk.first(std::min<size_t>(chunk.size(), CAPACITY - size_)));
    }
  }
  topUpAt_ = window_.data() + size_ + (closed_ ? OVERREACH : -LOOKAHEAD);
  carefulFrom_ = closed_ ? &window_[size_] : topUpAt_;
}

// Any number of 0xFF count as one (T.81 B.1.1.2). The input stays in front of a marker, so that what follows the image
// can still be found.
void BitReader::unstuff(Bytes chunk) {
  size_t used = 0;
  while (used < chunk.size()) {
    if (!afterPrefix_) {
      const size_t copied = copyUpToPrefix(chunk.subspan(used), &window_[size_]);
      size_ += static_cast<int>(copied);
      used += copied;
      if (used == chunk.size()) break;
    }
    const uint8_t byte = chunk[used++];
    afterPrefix_ = byte == MKR_PREFIX;
    if (byte == STUFFED_BYTE) {
      window_[size_++] = MKR_PREFIX;
    } else if (!afterPrefix_) {
      marker_ = byte;
      markerBytes_ = std::min<size_t>(used, 2);
      close();
      break;
    }
  }
  bufConsume(*input_, used - markerBytes_);
}

void BitReader::close() {
  closed_ = true;
  std::memset(&window_[size_], 0, LOOKAHEAD + 2 * OVERREACH);
}

// The padding in front of a marker begins no code either, but only means that the data has run out.
const HuffmanLookup::Entry& BitReader::longCode(const HuffmanLookup& lookup, uint64_t bits, int position) {
  if (!lookup.longCode(bits, longEntry_) && 8 * size_ - position >= 8) corrupt_ = true;
  return longEntry_;
}

}  // namespace zokap

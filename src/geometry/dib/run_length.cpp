#include "geometry/dib/run_length.h"

#include "bitmap/rows.h"
#include "bitmap/sizes.h"
#include "runtime/byte_reader.h"

namespace zokap {
namespace {

// The data is pairs of a count and a value. A count of 0 makes the value an escape, or the length of literal pixels.
template <int Bits>
class RunLengthDecoder {
 public:
  RunLengthDecoder(BitmapRecord* bitmap, Bytes data) : bitmap_(bitmap), data_(data) {}

  void run() {
    while (y_ < bmpHeight(bitmap_) && !data_.empty()) {
      const uint8_t count = data_.u8();
      const uint8_t value = data_.u8();
      if (count > 0) {
        paint(count, [&] { return value; });
      } else {
        escape(value);
      }
    }
  }

 private:
  enum Escape : uint8_t { END_OF_LINE, END_OF_BITMAP, DELTA };
  static constexpr uint32_t PIXELS_PER_BYTE = 8 / Bits;

  void escape(uint8_t code) {
    if (code == END_OF_LINE) {
      x_ = 0;
      ++y_;
    } else if (code == END_OF_BITMAP) {
      y_ = bmpHeight(bitmap_);
    } else if (code == DELTA) {
      x_ += data_.u8();
      y_ += data_.u8();
    } else {
      paint(code, [&] { return data_.u8(); });
      data_.skip(divideUp<uint32_t>(code, PIXELS_PER_BYTE) % 2);  // literal pixels fill whole words
    }
  }

  template <class NextByte>
  void paint(uint32_t count, NextByte nextByte) {
    uint8_t* row = bmpRowAddress(bitmap_, y_);
    const uint64_t rowEnd = uint64_t{bitmap_->bytesPerLine} * PIXELS_PER_BYTE;
    uint8_t byte = 0;
    for (uint32_t i = 0; i < count; ++i, ++x_) {
      if (i % PIXELS_PER_BYTE == 0) byte = nextByte();
      if (x_ < rowEnd) setSample<Bits>(row, static_cast<uint32_t>(x_), getSample<Bits>(&byte, i % PIXELS_PER_BYTE));
    }
  }

  BitmapRecord* bitmap_;
  ByteReader data_;
  uint64_t x_ = 0;  // too wide for any block to make it wrap
  uint32_t y_ = 0;
};

}  // namespace

void dibDecodeRle(BitmapRecord* bitmap, Bytes data) {
  if (bitmap->bitsPerPixel == 4) {
    RunLengthDecoder<4>(bitmap, data).run();
  } else {
    RunLengthDecoder<8>(bitmap, data).run();
  }
}

}  // namespace zokap

// The two memory-buffer exports for tests. Both check that nothing outside the caller's blocks changes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "filter/segments.h"
#include "filter/support.h"

namespace zokap::test {

// A block between two stretches that must stay as they are.
class GuardedBlock {
 public:
  explicit GuardedBlock(size_t size) : size_(size), bytes_(Blob(GUARD, 0xEE) + Blob(size) + Blob(GUARD, 0xEE)) {}
  // The check runs when the block goes out of scope, so it covers refused calls as well as
  // successful ones.
  ~GuardedBlock() { EXPECT_TRUE(slice(bytes_, 0, GUARD) + slice(bytes_, GUARD + size_) == Blob(2 * GUARD, 0xEE)); }

  uint8_t* data() { return bytes_.data() + GUARD; }
  Blob first(size_t count) const { return slice(bytes_, GUARD, count); }

 private:
  static constexpr size_t GUARD = 512;
  size_t size_;
  Blob bytes_;
};

struct BufferSave {
  Picture picture;
  int32_t format = FMT_JPEG_444;
  int32_t qualityFactor = 5;
  uint32_t flags = 0;
  // Built from picture, which must therefore be declared first. The height is negated to mark the
  // rows as top-down. A later change of picture does not reach the header.
  ZokapBitmapInfoHeader header{40, picture.width, -picture.height, 1, uint16_t(picture.bits)};
  // The extra 4000 bytes leave room for headers and tables when the picture is tiny.
  uint32_t capacity = uint32_t(picture.pixels.size() * 4 + 4000);
  const void* headBits = nullptr;
  int32_t headRows = 0;

  int32_t run(Blob& stream) const {
    GuardedBlock output(capacity);
    // Carries the capacity in and the stream's length out.
    uint32_t size = capacity;
    const int32_t status = fltSaveBuffer(picture.pixels.data(), &header, output.data(), &size, qualityFactor, flags,
                                         format, headBits, headRows);
    stream = output.first(size);
    return status;
  }
  int32_t status() const {
    Blob unused;
    return run(unused);
  }
  Blob stream() const {
    Blob bytes;
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_EQ(run(bytes), STATUS_OK);
    return bytes;
  }
};

struct BufferLoad {
  int32_t width;
  int32_t height;
  int32_t bits;
  int32_t format = FMT_DETECT;
  const KelmBufferHeader* header = nullptr;
  uint32_t flags = 0;

  int32_t run(Bytes stream, Picture& rows) const {
    // std::abs has no valid result for INT32_MIN, so that height must be tested by calling
    // fltLoadBuffer directly.
    rows = Picture(width, std::abs(height), bits);
    GuardedBlock output(rows.pixels.size());
    const int32_t status =
        fltLoadBuffer(stream.data(), stream.size(), output.data(), format, width, height, bits, header, flags);
    rows.pixels = output.first(rows.pixels.size());
    return status;
  }
  int32_t status(Bytes stream) const {
    Picture unused;
    return run(stream, unused);
  }
  Picture picture(Bytes stream) const {
    Picture rows;
    EXPECT_EQ(run(stream, rows), STATUS_OK);
    return rows;
  }
};

// The rows `first`, `first + step` and so on, as far as the picture has them.
inline Picture rowsOf(const Picture& picture, int first, int step) {
  // Starts with no rows and counts one per pass. A negative step ends once y falls below 0. Seven
  // rows taken from 1 in steps of 2 give rows 1, 3 and 5.
  Picture rows(picture.width, 0, picture.bits);
  for (int y = first; y >= 0 && y < picture.height; y += step, ++rows.height) {
    rows.pixels.insert(rows.pixels.end(), picture.row(y), picture.row(y) + picture.stride());
  }
  return rows;
}

inline Picture flipped(const Picture& picture) { return rowsOf(picture, picture.height - 1, -1); }

}  // namespace zokap::test

// The pictures that the benchmarks code: a photograph, and what can be made from it.
#pragma once

#include <string>

#include "support/files.h"

namespace zokap::bench {

using test::Blob;

struct Shape {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;  // 8 or 16 for grey, 24 for blue, green and red.

  size_t rowBytes() const { return static_cast<size_t>(width) * bitsPerPixel / 8; }
  size_t stride() const { return (rowBytes() + 3) / 4 * 4; }
  double megapixels() const { return 1e-6 * width * height; }
};

// Top row first.
struct Picture : Shape {
  explicit Picture(const Shape& shape) : Shape(shape), bytes(stride() * height) {}

  uint8_t* row(int y) { return &bytes[stride() * y]; }
  const uint8_t* row(int y) const { return &bytes[stride() * y]; }

  Blob bytes;
};

// More bytes than any coding of the shape takes.
inline Blob roomToCode(const Shape& shape) { return Blob(3 * shape.stride() * shape.height + 65536); }

// Reads a binary PPM file of 8 bits a channel.
Picture readPhotograph(const std::string& path);

// The green channel, at 8 bits or, with noise in the low byte, at 16.
Picture greyOf(const Picture& colour, int bitsPerPixel = 8);

// With the grain of a photograph taken in poor light.
Picture withNoise(Picture picture);

// The middle of the picture, or all of it when it is smaller.
Picture middleOf(const Picture& picture, int width, int height);

// A 16-bit grey picture as a binary PGM file.
Blob deepPgmOf(const Picture& grey);

}  // namespace zokap::bench

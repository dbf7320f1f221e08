// The host's side of the block coders: the pixel codes, and the rows that one run of MCUs covers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zokap {

enum PixelCode : int32_t {
  PIX_8BIT = 1,     // A grey level; from colour data a 3-3-2 index.
  PIX_RGB555 = 2,   // A little-endian word: 5-5-5 colour, or a 12-bit grey level.
  PIX_BGR24 = 3,    // Blue, green, red.
  PIX_BGR32 = 4,    // The same and a fourth byte, which is neither read nor written.
  PIX_IRGB4 = 10,   // A nibble: red, green, blue, intensity. The even pixel is the low nibble.
  PIX_GREY12 = 11,  // Two pixels in three bytes, low bits first.
};

// The bytes that `count` pixels touch.
constexpr size_t pixelBytes(PixelCode code, size_t count) {
  if (code == PIX_IRGB4) return (count + 1) / 2;
  if (code == PIX_GREY12) return (3 * count + 1) / 2;
  return count * static_cast<size_t>(code);
}

// The part of the host's rows from a run's first MCU to the right edge of the image.
template <typename Byte>
struct PixelRows {
  Byte* const* rows = nullptr;  // One pointer to column 0 for each row of the MCU row.
  int rowCount = 0;             // Less than the MCU height at the bottom edge.
  int firstColumn = 0;          // Where the run starts: a multiple of 8.
  int endColumn = 0;            // The first column that the rows do not have.

  int columns() const { return endColumn - firstColumn; }

  // The run's first pixel in row y.
  Byte* start(int y, PixelCode code) const { return rows[y] + pixelBytes(code, static_cast<size_t>(firstColumn)); }
};

using InputRows = PixelRows<const uint8_t>;
using OutputRows = PixelRows<uint8_t>;

}  // namespace zokap

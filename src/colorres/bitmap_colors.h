// The pixels of a bitmap of any depth as 8-bit colours, a row at a time: what dithering, the histogram and the
// collection of colours start from.
#pragma once

#include <cstdint>
#include <span>

#include "bitmap/record.h"
#include "colorres/pixel_formats.h"
#include "runtime/owners.h"

namespace zokap {

// The palette of a bitmap of up to 8 bits. Entries that it lacks are zero; a grey bitmap without one has the ramp.
PaletteQuads crsPaletteOf(const BitmapRecord& bitmap);

// How many of these entries are in use.
uint32_t crsPaletteSizeOf(const BitmapRecord& bitmap);

// ERR_BAD_ARGUMENT for deep grey whose window is empty, outside the depth, or wider than its grey table.
Status crsCheckGrayRange(const BitmapRecord& bitmap);

// What becomes of deep grey samples that have no grey table.
enum class GrayReading : uint8_t {
  Stretched,    // the top 8 bits of the window; a narrower window is stretched to reach white
  Unstretched,  // a narrower window stays as it is
  Distinct,     // no greys at all, but a different colour for every value of the whole window
};

class RowDecoder {
 public:
  // The bitmap's grey table must outlive the decoder.
  Status open(const BitmapRecord& bitmap, GrayReading reading);

  // The colours of a stored row, valid until the next call. Entries of a palette or grey table come whole; any other
  // colour has a reserved byte of 0.
  std::span<const RGBQUAD> decode(const uint8_t* row);

 private:
  void openDeepGray(const BitmapRecord& bitmap, GrayReading reading);

  PixelSource source_{};
  bool numbersSamples_ = false;
  HeapArray<RGBQUAD> colors_;
  PaletteQuads palette_{};  // `source_` may point here, so a decoder is never moved
};

// Keeps a bitmap locked and reads its rows as colours.
class ColorRows {
 public:
  explicit ColorRows(BitmapRecord& bitmap) : bitmap_(bitmap), lock_(&bitmap) {}

  Status open(GrayReading reading);
  Status read(int32_t y);
  std::span<const RGBQUAD> colors() const { return colors_; }

 private:
  BitmapRecord& bitmap_;
  BitmapLock lock_;
  RowDecoder decoder_;
  HeapArray<uint8_t> row_;
  std::span<const RGBQUAD> colors_;
};

}  // namespace zokap

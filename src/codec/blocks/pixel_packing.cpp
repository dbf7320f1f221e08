/*
 * Converts rows to and from 24-bit pixels, one pixel at a time through `Bgr`. Unpacking widens a
 * code to three 8-bit levels, or hands back the row when it already has them. Packing reduces the
 * levels to the target code, and the 8-bit and 4-bit codes take a threshold from the pixel's
 * position, so that flat areas become a pattern of neighbouring values.
 */
#include "codec/blocks/pixel_packing.h"

#include <algorithm>
#include <cstring>

#include "runtime/bytes.h"

namespace zokap {
namespace {

// Four times the Bayer matrix, but for five entries that are 4 lower. Decoded pixels depend on them.
constexpr uint8_t ditherMatrix[BLOCK_SIDE][BLOCK_SIDE] = {
    {0, 128, 32, 160, 8, 136, 40, 168},   {192, 64, 224, 96, 200, 72, 232, 104},
    {48, 176, 16, 144, 56, 184, 24, 152}, {236, 112, 208, 80, 244, 120, 216, 88},
    {12, 140, 44, 172, 4, 132, 36, 164},  {204, 76, 232, 108, 196, 68, 228, 100},
    {60, 188, 28, 156, 52, 180, 20, 148}, {248, 124, 220, 92, 240, 116, 212, 84}};

struct Bgr {
  int blue;
  int green;
  int red;
};

Bgr pixelAt(const uint8_t* bgr, int x) {
  bgr += x * BGR_BYTES;
  return {bgr[0], bgr[1], bgr[2]};
}

// The pattern repeats every 8 pixels both ways, so it continues across runs that start at a
// multiple of 8 columns.
int thresholdAt(int x, int y) { return ditherMatrix[y % BLOCK_SIDE][x % BLOCK_SIDE]; }

uint8_t to332(Bgr pixel, int threshold) {
  // Thresholds from 0 to 248 give offsets from -16 to 15. Level 100 in red thus becomes 84 or 115
  // at the extremes, which is step 2 or 3 of eight.
  const int offset = (threshold - MID_LEVEL) >> 3;
  const auto dithered = [offset](int level) { return std::clamp(level + offset, 0, MAX_LEVEL); };
  return static_cast<uint8_t>(dithered(pixel.red) >> 5 << 5 | dithered(pixel.green) >> 5 << 2 |
                              dithered(pixel.blue) >> 6);
}

uint16_t to555(Bgr pixel) {
  return static_cast<uint16_t>(pixel.red >> 3 << 10 | pixel.green >> 3 << 5 | pixel.blue >> 3);
}

int toIrgb(Bgr pixel, int threshold) {
  enum { RED = 1, GREEN = 2, BLUE = 4, INTENSITY = 8 };
  const int color =
      (pixel.red > threshold ? RED : 0) | (pixel.green > threshold ? GREEN : 0) | (pixel.blue > threshold ? BLUE : 0);
  // Any lit channel also sets the intensity bit, so only black and the bright colours occur. Level
  // 0 never exceeds a threshold and 255 always does, so pure black and white show no pattern.
  return color == 0 ? 0 : color | INTENSITY;
}

Bgr readPixel(PixelCode code, const uint8_t* pixel) {
  if (code == PIX_8BIT) return {pixel[0], pixel[0], pixel[0]};
  if (code != PIX_RGB555) return pixelAt(pixel, 0);
  // The low three bits stay zero, so a full channel of 31 reads as 248.
  const auto channel = [word = load<uint16_t>(pixel)](int bit) { return (word >> bit & 31) << 3; };
  return {channel(0), channel(5), channel(10)};
}

}  // namespace

const uint8_t* smpUnpackPixels(PixelCode code, const uint8_t* row, int count, BgrRow& spare) {
  if (code == PIX_BGR24) return row;
  // `spare` holds `MAX_RUN_WIDTH` pixels, which bounds the count.
  for (uint8_t* target = spare; count > 0; --count, row += pixelBytes(code, 1)) {
    const Bgr pixel = readPixel(code, row);
    for (const int level : {pixel.blue, pixel.green, pixel.red}) {
      *target++ = static_cast<uint8_t>(level);
    }
  }
  return spare;
}

void smpPackPixels(PixelCode code, const uint8_t* bgr, int count, int y, uint8_t* row) {
  const auto nibble = [&](int x) { return toIrgb(pixelAt(bgr, x), thresholdAt(x, y)); };
  switch (code) {
    case PIX_8BIT:
      for (int x = 0; x < count; ++x) row[x] = to332(pixelAt(bgr, x), thresholdAt(x, y));
      break;
    case PIX_RGB555:
      for (int x = 0; x < count; ++x) store<uint16_t>(row + 2 * x, to555(pixelAt(bgr, x)));
      break;
    case PIX_IRGB4:
      // A count of 5 also reads pixel 5, so the source must have it, and writes three bytes.
      for (int x = 0; x < count; x += 2) *row++ = static_cast<uint8_t>(nibble(x) | nibble(x + 1) << 4);
      break;
    default:
      // The step is 3 or 4 bytes by code, which leaves the fourth byte of `PIX_BGR32` as it was.
      for (int x = 0; x < count; ++x, row += pixelBytes(code, 1)) {
        std::memcpy(row, bgr + x * BGR_BYTES, BGR_BYTES);
      }
  }
}

}  // namespace zokap

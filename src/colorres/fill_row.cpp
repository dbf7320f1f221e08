/*
 * Fills a row of pixels with the one colour that a reference describes, in the format of the
 * bitmap. cmatchFillRow splits by depth and colour order: palette depths receive an index, deep
 * grey a value shifted into the bitmap's window of bits, and other formats a colour through a
 * pixel writer.
 */
#include "colorres/fill_row.h"

#include <algorithm>

#include "bitmap/color_ref.h"
#include "colorres/pixel_formats.h"
#include "platform/palettes.h"
#include "runtime/checked.h"

namespace zokap {
namespace {

bool isGrayLevel(uint32_t reference) { return (reference & CREF_GRAY) != 0; }

Color8 colorOfReference(uint32_t reference) {
  const uint8_t green = crefGreen(reference);
  // A grey reference holds a 16-bit level in its low bytes, and the green byte is the upper half
  // of it: 0xABCD gives 0xAB.
  if (isGrayLevel(reference)) return {green, green, green, 0};
  return {crefRed(reference), green, crefBlue(reference), 0};
}

uint32_t paletteIndex(const BitmapRecord& bitmap, uint32_t reference) {
  if (crefKind(reference) == CREF_INDEX) return reference;
  const Color8 color = colorOfReference(reference);
  if (bitmap.colorOrder == ORDER_GRAY && !bitmap.palette) {
    // Without a palette the index is the top of the grey level: at 4 bits, level 200 gives 12.
    return grayLevel(color.red, color.green, color.blue) >> (MAX_PALETTE_BITS - bitmap.bitsPerPixel);
  }
  return platform::nearestPaletteIndex(bitmap.palette, crefFromRgb(color.red, color.green, color.blue));
}

// The value that a reference has inside the window of a 12- or 16-bit sample.
uint32_t grayValue(const BitmapRecord& bitmap, uint32_t reference, BitWindow window) {
  // For a window of 12 bits the 16-bit sample 0xABCD gives 0xABC. The mask removes the reference's
  // flags above the sample.
  const auto topBits = [&](uint32_t sample, int32_t bits) { return (sample >> (bits - window.count)) & window.mask; };
  const std::span<const RGBQUAD> table = bmpGrayTable(&bitmap);

  if (isGrayLevel(reference)) {
    // With a table, samples are positions in it, so a grey level goes on to the search below.
    if (table.empty()) return topBits(reference, 16);
  } else if (bitmap.bitsPerPixel == 12) {
    if (crefKind(reference) == CREF_INDEX) return topBits(reference, 12);
    if (crefKind(reference) == CREF_SAMPLE16) return topBits(reference, 16);
  } else if ((reference & CREF_INDEX) != 0) {
    return topBits(reference, 16);
  }

  const Color8 color = colorOfReference(reference);
  if (table.empty()) return topBits(grayLevel(color.red, color.green, color.blue) * 0x101, 16);
  // Only entries whose index fits the window may be found: 8 bits reach the first 256 of a table
  // of 4096.
  const auto reachable = static_cast<uint32_t>(std::min<size_t>(table.size(), window.mask + 1));
  return static_cast<uint32_t>(cmatchNearest(table.data(), reachable, color.red, color.green, color.blue));
}

// A fill cannot fail, so a window that is none counts as the whole sample.
uint32_t graySample(const BitmapRecord& bitmap, uint32_t reference) {
  const int32_t bits = bitmap.bitsPerPixel;
  const BitWindow window = isWindowInside(bits, bitmap.lowBit, bitmap.highBit)
                               ? bmpBitRangeMask(bits, bits, bitmap.lowBit, bitmap.highBit)
                               : bmpBitRangeMask(bits, bits, 0, bits - 1);
  // Bits outside the window become 0: with a shift of 4, 0xABC is stored as 0xABC0.
  return grayValue(bitmap, reference, window) << window.shift;
}

void fillSamples(uint8_t* pixels, uint32_t count, uint32_t depth, uint32_t sample) {
  withSamples(depth, [&](auto samples) {
    for (uint32_t x = 0; x < count; ++x) samples.set(pixels, x, sample);
  });
}

}  // namespace

Status cmatchFillRow(const BitmapRecord* bitmap, uint32_t reference, uint8_t* pixels, uint32_t count) {
  // An unknown depth leaves the row untouched and still counts as success.
  if (!bmpIsValidDepth(bitmap->bitsPerPixel)) return STATUS_OK;
  const auto depth = static_cast<uint32_t>(bitmap->bitsPerPixel);

  if (isPaletteDepth(depth)) {
    // The last byte is filled whole, so the buffer must have room for it: ten pixels of 1 bit are
    // written as 16. Depths that do not divide 8 are not rounded up.
    const uint32_t perByte = 8 % depth == 0 ? 8 / depth : 1;
    fillSamples(pixels, divideUp(count, perByte) * perByte, depth, paletteIndex(*bitmap, reference));
  } else if (isDeepGray(depth, bitmap->colorOrder)) {
    fillSamples(pixels, count, depth, graySample(*bitmap, reference));
  } else {
    withColorPixels(depth, bitmap->colorOrder, [&](auto writer) {
      for (uint32_t x = 0; x < count; ++x) writer.write(pixels, x, colorOfReference(reference));
    });
  }
  return STATUS_OK;
}

}  // namespace zokap

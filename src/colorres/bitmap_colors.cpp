/*
 * Decodes stored rows into 8-bit colours. Opening a decoder settles once which table, bit window
 * and path the bitmap needs, and decoding then only follows that choice for each pixel. The row
 * reader adds the bitmap access: it fetches a row into its own buffer and has the decoder turn it
 * into colours. Both must be opened successfully before the first row.
 */
#include "colorres/bitmap_colors.h"

#include "bitmap/rows.h"

namespace zokap {
namespace {

template <class Reader>
RGBQUAD quadAt(const Reader& reader, const uint8_t* row, uint32_t x) {
  const Color8 color = colorAs<uint8_t>(reader.read(row, x));
  return makeQuad(color.red, color.green, color.blue);
}

// The more specialised overload, so it is chosen for readers with a table and passes the entry on
// without a detour through Color8.
template <class Access>
RGBQUAD quadAt(const TableReader<Access>& reader, const uint8_t* row, uint32_t x) {
  return reader.entry(row, x);
}

BitWindow windowOf(const BitmapRecord& bitmap, int32_t maxBits) {
  return bmpBitRangeMask(bitmap.bitsPerPixel, maxBits, bitmap.lowBit, bitmap.highBit);
}

}  // namespace

// Meant for depths up to 8, as the shift gives the number of entries: 4 bits make 16, with a ramp
// up to 15.
PaletteQuads crsPaletteOf(const BitmapRecord& bitmap) {
  const uint32_t entries = 1U << bitmap.bitsPerPixel;
  if (!bitmap.palette && bitmap.colorOrder == ORDER_GRAY) return palGrayRamp(entries - 1);
  PaletteQuads palette{};
  palGetQuads(bitmap.palette, 0, entries, palette.data());
  return palette;
}

uint32_t crsPaletteSizeOf(const BitmapRecord& bitmap) {
  const uint32_t entries = 1U << bitmap.bitsPerPixel;
  // A count of 0 or one beyond the depth means all entries: at 4 bits, 0 and 20 both give 16,
  // while 10 stays 10.
  return bitmap.colorCount == 0 || bitmap.colorCount > entries ? entries : bitmap.colorCount;
}

Status crsCheckGrayRange(const BitmapRecord& bitmap) {
  if (!isDeepGray(bitmap.bitsPerPixel, bitmap.colorOrder)) return STATUS_OK;
  // The window is checked first because the mask below is derived from it.
  if (!isWindowInside(bitmap.bitsPerPixel, bitmap.lowBit, bitmap.highBit)) return ERR_BAD_ARGUMENT;
  const std::span<const RGBQUAD> table = bmpGrayTable(&bitmap);
  // The mask is the highest value the window can give, so a 10-bit window with mask 1023 needs
  // 1024 entries.
  const bool tableIsShort = table.data() && table.size() <= windowOf(bitmap, bitmap.bitsPerPixel).mask;
  return tableIsShort ? ERR_BAD_ARGUMENT : STATUS_OK;
}

Status RowDecoder::open(const BitmapRecord& bitmap, GrayReading reading) {
  const int32_t bits = bitmap.bitsPerPixel;
  if (!bmpIsValidDepth(bits) || bitmap.width <= 0) return ERR_BAD_ARGUMENT;
  TRY_OK(crsCheckGrayRange(bitmap));

  source_ = {.depth = static_cast<uint32_t>(bits), .order = bitmap.colorOrder};
  if (isPaletteDepth(source_.depth)) {
    palette_ = crsPaletteOf(bitmap);
    source_.table = palette_.data();
    // Palette indexes use the full depth, whatever bit range the record holds.
    source_.window = bmpBitRangeMask(bits, bits, 0, bits - 1);
  } else if (isDeepGray(source_.depth, source_.order)) {
    openDeepGray(bitmap, reading);
  }
  // The size of this array is also the pixel count that decode() goes by.
  colors_ = HeapArray<RGBQUAD>::uninitialised(bitmap.width);
  return colors_ ? STATUS_OK : ERR_NO_MEMORY;
}

void RowDecoder::openDeepGray(const BitmapRecord& bitmap, GrayReading reading) {
  source_.table = bmpGrayTable(&bitmap).data();
  source_.window = windowOf(bitmap, bitmap.bitsPerPixel);
  numbersSamples_ = !source_.table && reading == GrayReading::Distinct;
  // A grey table or numbering needs every bit of the window; only the ramp below makes do with 8.
  if (source_.table || numbersSamples_) return;

  source_.window = windowOf(bitmap, 8);
  // For a 6-bit window the stretched ramp reaches white at 63, while the other one runs to 255 and
  // leaves 63 a dark grey.
  palette_ = palGrayRamp(reading == GrayReading::Stretched ? source_.window.mask : WHITE_LEVEL);
  source_.table = palette_.data();
}

std::span<const RGBQUAD> RowDecoder::decode(const uint8_t* row) {
  const std::span<RGBQUAD> colors = colors_.span();
  if (numbersSamples_) {
    withDeepSamples(source_.depth, [&](auto samples) {
      for (uint32_t x = 0; x < colors.size(); ++x) {
        const uint32_t value = source_.window.valueOf(samples.get(row, x));
        // Splits the value over two channels, so that samples of up to 16 bits stay distinct:
        // 0x1234 becomes green 0x12 and blue 0x34.
        colors[x] = makeQuad(0, value >> 8, value);
      }
    });
  } else {
    withReader(source_, [=](auto reader) {
      for (uint32_t x = 0; x < colors.size(); ++x) colors[x] = quadAt(reader, row, x);
    });
  }
  return colors;
}

Status ColorRows::open(GrayReading reading) {
  TRY_OK(decoder_.open(bitmap_, reading));
  row_ = HeapArray<uint8_t>::zeroed(bitmap_.bytesPerLine);
  return row_ ? STATUS_OK : ERR_NO_MEMORY;
}

// When the row cannot be read, colors() still shows the previous one.
Status ColorRows::read(int32_t y) {
  TRY_OK(bmpReadRow(&bitmap_, row_.data(), static_cast<uint32_t>(y)));
  colors_ = decoder_.decode(row_.data());
  return STATUS_OK;
}

}  // namespace zokap

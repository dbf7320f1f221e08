#include "filter/raw_stamp.h"

#include <algorithm>

#include "bitmap/palette.h"
#include "bitmap/record.h"
#include "bitmap/rows.h"
#include "bitmap/storage.h"
#include "runtime/byte_reader.h"
#include "runtime/byte_writer.h"

namespace zokap {
namespace {

constexpr uint32_t MAX_SIDE = UINT8_MAX;

// How stored pixels become displayed ones: first the mirrors, then rows may become columns.
struct Perspective {
  bool mirrorsColumns, mirrorsRows, transposes;

  explicit Perspective(uint32_t view)
      : mirrorsColumns(view == VP_TOP_RIGHT || view == VP_BOTTOM_RIGHT || view == VP_FLIP_TURN_270 ||
                       view == VP_TURN_270),
        mirrorsRows(view == VP_BOTTOM_LEFT || view == VP_BOTTOM_RIGHT || view == VP_TURN_90 ||
                    view == VP_FLIP_TURN_270),
        transposes(view == VP_TURN_90 || view == VP_FLIP_TURN_90 || view == VP_FLIP_TURN_270 || view == VP_TURN_270) {}

  // Counts pixels along the displayed rows.
  size_t displayedIndex(const BitmapRecord& bitmap, int32_t column, int32_t row) const {
    const size_t x = mirrorsColumns ? bitmap.width - 1 - column : column;
    const size_t y = mirrorsRows ? bitmap.height - 1 - row : row;
    return transposes ? x * bitmap.height + y : y * bitmap.width + x;
  }
};

// An 8-bit bitmap without a palette is grey.
void writePalette(const BitmapRecord& bitmap, ByteWriter& block) {
  PaletteQuads colors{};
  if (bitmap.palette) {
    palGetQuads(bitmap.palette, 0, MAX_PALETTE_ENTRIES, colors.data());
  } else {
    ignore(palCopyFixed(colors.data(), 0));
  }
  for (const RGBQUAD& color : colors) {
    block.u8(color.rgbRed);
    block.u8(color.rgbGreen);
    block.u8(color.rgbBlue);
  }
}

Status writePixels(BitmapRecord& bitmap, uint32_t pixelBytes, MutableBytes pixels) {
  const Perspective perspective(bitmap.viewPerspective);
  const BitmapLock lock(&bitmap);
  uint8_t stored[MAX_SIDE * RawStamp::COLOR_BITS / 8];
  for (int32_t row = 0; row < bitmap.height; ++row) {
    TRY_OK(bmpReadRowPart(&bitmap, stored, row, 0, bitmap.width * pixelBytes));
    for (int32_t column = 0; column < bitmap.width; ++column) {
      const MutableBytes pixel =
          pixels.subspan(perspective.displayedIndex(bitmap, column, row) * pixelBytes, pixelBytes);
      std::copy_n(&stored[column * pixelBytes], pixelBytes, pixel.begin());
      if (bitmap.colorOrder != ORDER_RGB) std::ranges::reverse(pixel);
    }
  }
  return STATUS_OK;
}

}  // namespace

Status doStampFromPixels(BitmapRecord& bitmap, const RawStamp& stamp, Bytes data) {
  ByteReader reader(data);
  if (stamp.width == 0 || stamp.height == 0 || !stamp.hasKnownDepth() || !reader.has(stamp.dataBytes())) {
    return ERR_NO_STAMP;
  }
  PaletteQuads colors{};
  ByteReader palette(reader.take(stamp.paletteBytes()));
  for (RGBQUAD& color : colors) {
    color.rgbRed = palette.u8();
    color.rgbGreen = palette.u8();
    color.rgbBlue = palette.u8();
  }
  TRY_OK(bmpCreate(&bitmap, MEM_MEMORY, stamp.width, stamp.height, stamp.bits, stamp.colorOrder, colors.data(),
                   VP_TOP_LEFT));
  for (uint32_t row = 0; row < stamp.height; ++row) {
    TRY_OK(bmpWriteRowPart(&bitmap, reader.take(stamp.rowBytes()).data(), row, 0, stamp.rowBytes()));
  }
  return STATUS_OK;
}

Status describeRawStamp(const BitmapRecord& bitmap, RawStamp& stamp) {
  stamp = {static_cast<uint32_t>(bitmap.width), static_cast<uint32_t>(bitmap.height),
           static_cast<uint32_t>(bitmap.bitsPerPixel)};
  if (Perspective(bitmap.viewPerspective).transposes) std::swap(stamp.width, stamp.height);
  if (!bmpIsAllocated(&bitmap) || !stamp.hasKnownDepth()) return ERR_BAD_ARGUMENT;
  return std::max(stamp.width, stamp.height) <= MAX_SIDE ? STATUS_OK : ERR_STAMP_TOO_LARGE;
}

Status buildRawStampBlock(BitmapRecord& bitmap, HeapArray<uint8_t>& block) {
  RawStamp stamp;
  TRY_OK(describeRawStamp(bitmap, stamp));
  block = HeapArray<uint8_t>::uninitialised(RawStamp::BLOCK_HEAD_SIZE + stamp.dataBytes());
  if (!block) return ERR_NO_MEMORY;

  ByteWriter writer(block.span());
  writer.u8(stamp.width);
  writer.u8(stamp.height);
  writer.u8(stamp.bits);
  if (stamp.bits == RawStamp::INDEXED_BITS) writePalette(bitmap, writer);
  return writePixels(bitmap, stamp.pixelBytes(), writer.reserve(stamp.rowBytes() * stamp.height));
}

}  // namespace zokap

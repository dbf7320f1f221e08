/*
 * Parses the start of a packed DIB in two passes and carries the result over into a bitmap record.
 * The first pass takes the fields in order and makes the height positive; the second starts again
 * at the block's first byte to find the colour table and the offset of the pixels. The colour
 * table in the filled DibHeader is a view into the block, so the block must stay locked until
 * dibSetPalette has run.
 */
#include "geometry/dib/header.h"

#include <algorithm>

#include "bitmap/palette.h"
#include "bitmap/pixels.h"
#include "geometry/dib/bit_fields.h"
#include "platform/screen.h"
#include "runtime/byte_reader.h"

namespace zokap {
namespace {

// The oldest header has colours without the reserved byte.
uint32_t colorEntryBytes(const DibHeader& header) { return header.size == DIB_CORE_HEADER_BYTES ? 3 : 4; }

// Width and height are unsigned 16-bit here, so such a DIB is never top-down. The fields it lacks
// keep the zeros of the cleared header, which mean BI_RGB and an unknown resolution.
void readCoreFields(ByteReader& reader, DibHeader& header) {
  header.width = reader.u16le();
  header.height = reader.u16le();
  header.planes = reader.u16le();
  header.bits = reader.u16le();
}

// Every longer header begins with these fields. Answers biClrUsed.
uint32_t readInfoFields(ByteReader& reader, DibHeader& header) {
  header.width = static_cast<int32_t>(reader.u32le());
  header.height = static_cast<int32_t>(reader.u32le());
  header.planes = reader.u16le();
  header.bits = reader.u16le();
  header.compression = reader.u32le();
  header.imageSize = reader.u32le();
  header.xPixelsPerMeter = static_cast<int32_t>(reader.u32le());
  header.yPixelsPerMeter = static_cast<int32_t>(reader.u32le());
  const uint32_t colorsUsed = reader.u32le();
  reader.skip(sizeof(uint32_t));  // biClrImportant
  // The masks start at byte 40 whether they follow a 40-byte header or belong to a longer one, so
  // one read serves both. The braces guarantee the order of the three reads.
  if (header.compression == BI_BITFIELDS) header.masks = {reader.u32le(), reader.u32le(), reader.u32le()};
  return colorsUsed;
}

// A table may be longer than the depth can use: deep DIBs carry one as a hint for palette screens. The surplus is
// passed over when the block has room for it before the pixels; otherwise the count is taken for a mistake.
Status locateTableAndPayload(ByteReader dib, uint32_t colorsUsed, DibHeader& header) {
  const uint32_t depthColors = header.bits >= 1 && header.bits <= MAX_PALETTE_BITS ? 1U << header.bits : 0;
  const uint32_t declared = colorsUsed != 0 ? std::min(colorsUsed, MAX_PALETTE_ENTRIES) : depthColors;
  // With 4 bits and 20 colours declared, 16 entries are usable and the surplus is 4 entries, or 16
  // bytes. With 24 bits none is usable and all are surplus.
  const uint32_t usable = std::min(declared, depthColors);
  const size_t blockBytes = dib.remaining();

  dib.skip(header.size);
  // Longer headers have the masks among their own fields.
  if (header.compression == BI_BITFIELDS && header.size == DIB_INFO_HEADER_BYTES) dib.skip(sizeof(DibMasks));
  if (dib.overran()) return ERR_BAD_ARGUMENT;
  header.colorTable = dib.take(size_t{usable} * colorEntryBytes(header));
  if (dib.overran()) {
    // This is still a success; dibCheckPayload turns the mark into an error. The offset is the
    // block's full size, so a subspan taken from it is empty but valid.
    header.isTableCut = true;
    header.payloadOffset = blockBytes;
    return STATUS_OK;
  }

  const bool plain = header.compression == BI_RGB || header.compression == BI_BITFIELDS;
  const uint32_t surplus = (declared - usable) * colorEntryBytes(header);
  if (((plain ? dibPlainBytes(header) : header.imageSize) + surplus).atMost(dib.remaining())) dib.skip(surplus);
  header.payloadOffset = blockBytes - dib.remaining();
  return STATUS_OK;
}

int32_t dotsPerInch(int32_t pixelsPerMeter, int32_t screenPixels, int32_t screenMillimeters) {
  constexpr int32_t MM_PER_METER = 1000;
  if (pixelsPerMeter == 0) pixelsPerMeter = mulDiv(screenPixels, MM_PER_METER, screenMillimeters);
  // The 64-bit constants widen a product that could overflow 32 bits, and half the divisor is
  // added to round. 3780 pixels per metre give (960120 + 5000) / 10000 = 96.
  return static_cast<int32_t>((pixelsPerMeter * TENTHS_OF_MM_PER_INCH + TENTHS_OF_MM_PER_METER / 2) /
                              TENTHS_OF_MM_PER_METER);
}

}  // namespace

Status dibReadHeader(Bytes dib, DibHeader* header) {
  *header = {};
  ByteReader reader(dib);
  header->size = reader.u32le();
  uint32_t colorsUsed = 0;
  if (header->size == DIB_CORE_HEADER_BYTES) {
    readCoreFields(reader, *header);
  } else {
    colorsUsed = readInfoFields(reader, *header);
  }
  if (reader.overran() || header->width <= 0 || header->height == 0) return ERR_BAD_ARGUMENT;
  // INT32_MIN has no positive counterpart, so the negation below would overflow.
  if (header->height == INT32_MIN) return ERR_NO_MEMORY;
  header->topDown = header->height < 0;
  if (header->topDown) header->height = -header->height;
  return locateTableAndPayload(ByteReader(dib), colorsUsed, *header);
}

CheckedSize dibPlainBytes(const DibHeader& header) { return paddedRowBytes(header.width, header.bits) * header.height; }

Status dibSetPalette(BitmapRecord* bitmap, const DibHeader& header) {
  if (bitmap->bitsPerPixel > MAX_PALETTE_BITS || header.colorTable.empty()) return STATUS_OK;
  PaletteQuads quads{};
  uint32_t count = 0;
  for (ByteReader table(header.colorTable); !table.empty(); ++count) {
    // Each entry gets a reader of its own, so the fourth byte of a 4-byte entry is passed over.
    // The count stays within the quads because the table holds no more entries than the depth can
    // use.
    ByteReader entry(table.take(colorEntryBytes(header)));
    quads[count] = {entry.u8(), entry.u8(), entry.u8(), 0};
  }
  bitmap->colorCount = count;
  bitmap->palette = palCreate(quads.data(), count);
  return bitmap->palette ? STATUS_OK : ERR_NO_MEMORY;
}

void dibSetAttributes(BitmapRecord* bitmap, const DibHeader& header) {
  const platform::Screen screen = platform::describeScreen();
  bitmap->xResolution = dotsPerInch(header.xPixelsPerMeter, screen.widthInPixels, screen.widthInMillimeters);
  bitmap->yResolution = dotsPerInch(header.yPixelsPerMeter, screen.heightInPixels, screen.heightInMillimeters);
  bitmap->colorOrder = bitmap->bitsPerPixel <= MAX_PALETTE_BITS || dibHasRgbOrder(header) ? ORDER_RGB : ORDER_BGR;
  bitmap->viewPerspective = header.topDown ? VP_TOP_LEFT : VP_BOTTOM_LEFT;
}

}  // namespace zokap

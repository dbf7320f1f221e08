/*
 * Reads the proprietary headers of a file, of a TIFF strip and of raw field data, and sets up the
 * codec context as if JPEG headers had been read. Each of the three entry points reads its header,
 * lets assumeFrame derive sampling and tables from the colour code and quality, and then works out
 * the heights, which depend on the half-height flag that assumeFrame sets. Last, each limits the
 * input to the coded data with scrSetWindow. Where pass flags exist, readPasses follows, since it
 * reads from that window.
 */
#include "codec/framing/kelm_reader.h"

#include <algorithm>
#include <array>

#include "codec/framing/kelm_format.h"
#include "codec/markers/markers.h"
#include "codec/markers/reader.h"
#include "codec/markers/segments.h"
#include "codec/tables/default_tables.h"

namespace zokap {
namespace {

struct KelmHeader {
  bool extended = false;
  uint8_t flags = 0;
  uint8_t colorCode = 0;
  uint16_t viewPerspective = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t bitsPerPixel = 0;
  uint8_t orientation = 0;
  uint16_t quality = 0;
  uint8_t passFlags = 0;
  uint16_t dataOffset = 0;
};

Status readKelmHeader(InputStream& in, KelmHeader& header) {
  // Zero-filled, so that the fields of the extension, from passFlags on, read as 0 when the header
  // is the short one.
  std::array<uint8_t, KELM_HEADER_SIZE + KELM_EXTENSION_SIZE> bytes{};
  TRY(bufRead(in, MutableBytes(bytes).first(KELM_HEADER_SIZE)));
  ByteReader fields(bytes);
  // The two magics differ only in case. A failed match must leave the reader at the start, because
  // the second one is tried at the same place.
  header.extended = fields.consume(KELM_EXTENDED_MAGIC);
  if (!header.extended && !fields.consume(KELM_MAGIC)) return ERR_INVALID_FILE;
  if (header.extended) TRY(bufRead(in, MutableBytes(bytes).last(KELM_EXTENSION_SIZE)));

  fields.skip(1);
  header.flags = fields.u8();
  header.colorCode = fields.u8();
  fields.skip(5);  // The resolution is there for other programs.
  header.viewPerspective = fields.u16le();
  fields.skip(2);
  header.width = fields.u16le();
  header.height = fields.u16le();
  header.bitsPerPixel = fields.u8();
  header.orientation = fields.u8();
  header.quality = fields.u16le();
  header.passFlags = fields.u8();
  fields.skip(9);
  header.dataOffset = fields.u16le();
  return header.bitsPerPixel == 1 ? ERR_INVALID_FILE : STATUS_CONTINUE;
}

struct KelmTiffHeader {
  uint8_t flags = 0;
  uint8_t colorCode = 0;
  uint8_t passFlags = 0;
  uint16_t quality = 0;
};

// The header states its own size, and whatever it has beyond the known fields is passed over.
Status readKelmTiffHeader(InputStream& in, KelmTiffHeader& header) {
  std::array<uint8_t, KELM_TIFF_HEADER_SIZE> bytes{};
  TRY(bufRead(in, bytes));
  ByteReader fields(bytes);
  // Computed in 64 bits with a sign, so a stated size below 14 becomes negative and skips nothing,
  // while a size of 20 skips 6 bytes.
  const int64_t excess = fields.u32le() - int64_t{KELM_TIFF_HEADER_SIZE};
  header.flags = fields.u8();
  header.colorCode = fields.u8();
  header.passFlags = fields.u8();
  fields.skip(1);
  header.quality = fields.u16le();
  return excess > 0 ? bufSkip(in, excess) : STATUS_CONTINUE;
}

// What follows the size with which all data without a header begins.
struct KelmFieldHeader {
  uint8_t fieldFlags = 0;
  uint8_t colorCode = 0;
  uint16_t quality = 0;
};

Status readKelmFieldHeader(InputStream& in, KelmFieldHeader& header) {
  // The caller has already read the four bytes of the size, so only the other four are left.
  std::array<uint8_t, KELM_FIELD_HEADER_SIZE - sizeof(uint32_t)> bytes{};
  TRY(bufRead(in, bytes));
  ByteReader fields(bytes);
  // Braces evaluate from left to right, so the order of these initialisers is the order of the
  // bytes.
  header = {.fieldFlags = fields.u8(), .colorCode = fields.u8(), .quality = fields.u16le()};
  return STATUS_CONTINUE;
}

// A code outside the known range, or the unassigned one inside it, falls back on the orientation
// flag. Without that flag the image counts as bottom-up.
int32_t viewPerspectiveOf(const KelmHeader& header) {
  constexpr int32_t UNASSIGNED = 6;
  const int32_t code = header.viewPerspective;
  if (code >= VP_TOP_RIGHT && code <= VP_TURN_270 && code != UNASSIGNED) return code;
  return (header.orientation & KELM_TOP_DOWN) != 0 ? VP_TOP_LEFT : VP_BOTTOM_LEFT;
}

// The colour code and the quality stand for the frame header, the scan header and all the tables.
Status assumeFrame(CodecContext& ctx, uint8_t colorCode, int32_t quality) {
  // Only the bits of the mask choose the layout. A code of 0x90 gives 0x10, LAYOUT_H2V2, with the
  // top bit marking half height, while 0x30 is not in the table and fails before the context is
  // changed.
  const auto* const entry = std::ranges::find(KELM_LAYOUTS, colorCode & KELM_LAYOUT_MASK, &KelmLayout::bits);
  if (entry == KELM_LAYOUTS.end()) return ERR_INVALID_FILE;
  ctx.frame = {.sampling = samplingOf(entry->layout)};
  mkrAssumeSingleScan(ctx);
  ctx.image.halfHeight = (colorCode & KELM_HALF_HEIGHT) != 0;
  ctx.format.quality = quality;
  return qntUseDefaultTables(ctx.tables, entry->layout, quality, QuantLimit::Implied);
}

// Needs halfHeight to be set already. The displayed rows stay in fieldHeight, and imageHeight gets
// the coded rows, rounded up: 481 displayed rows at half height give 241.
void setDisplayedHeight(ImageGeometry& image, int32_t height) {
  image.fieldHeight = height;
  image.imageHeight = image.halfHeight ? divideUp(height, 2) : height;
}

Status hdrReadStamp(CodecContext& ctx) {
  ctx.flags |= CCF_HAS_STAMP;
  std::array<uint8_t, 3> head{};
  TRY(bufRead(ctx.input, head));
  const auto [width, height, bits] = head;
  // Only stamps of 8 bits carry a palette. One of 80 by 60 pixels takes 768 + 4800 = 5568 bytes
  // behind the head. The product cannot overflow, as three bytes multiply to less than 2^24.
  const uint32_t rest = (bits == 8 ? KELM_PALETTE_SIZE : 0) + width * height * bits / 8;
  // Without a callback the stamp must still be passed over, because what follows it is found by
  // the position in the stream.
  if (!ctx.reader.markerCallback) return bufSkip(ctx.input, rest);

  // The callback gets the three head bytes as well, so they are put back in front of the rest.
  // Together the copy and the read fill the whole block.
  const auto block = HeapArray<uint8_t>::uninitialised(head.size() + rest);
  if (!block) return ERR_NO_MEMORY;
  std::ranges::copy(head, block.begin());
  TRY(bufRead(ctx.input, block.span().last(rest)));
  return ctx.reader.markerCallback(MKR_RAW_STAMP, block.span());
}

// The input must already stand at the start of the coded data, where the segments are read if the
// flags announce them.
Status readPasses(CodecContext& ctx, uint8_t passFlags) {
  if ((passFlags & KELM_SEVERAL_PASSES) != 0) ctx.flags |= CCF_PROGRESSIVE;
  return (passFlags & KELM_HAS_SEGMENTS) != 0 ? mkrReadKelmSegments(ctx) : STATUS_CONTINUE;
}

// A field header replaces what the caller's record says.
Status assumeFieldFrame(CodecContext& ctx) {
  KelmFieldHeader header;
  TRY(readKelmFieldHeader(ctx.input, header));
  ctx.fields.fieldFlags = header.fieldFlags;
  if ((header.fieldFlags & KELM_FIELD_ODD) != 0) ctx.flags |= CCF_FIELD_ODD;
  if ((header.fieldFlags & KELM_FIELD_EVEN) != 0) ctx.flags |= CCF_FIELD_EVEN;
  return assumeFrame(ctx, header.colorCode, header.quality);
}

}  // namespace

Status hdrRead(CodecContext& ctx) {
  KelmHeader header;
  TRY(readKelmHeader(ctx.input, header));
  TRY(assumeFrame(ctx, header.colorCode, header.quality));
  ImageGeometry& image = ctx.image;
  image.imageWidth = header.width;
  image.viewPerspective = viewPerspectiveOf(header);
  // The short header counts coded rows, the extended one displayed rows.
  setDisplayedHeight(image, image.halfHeight && !header.extended ? 2 * header.height : header.height);

  // Stamp and palette lie in this order, and both must be consumed before bufTell below can give
  // the start of the data.
  if ((header.flags & KELM_HAS_STAMP) != 0) TRY(hdrReadStamp(ctx));
  if ((header.flags & KELM_HAS_PALETTE) != 0) TRY(bufSkip(ctx.input, KELM_PALETTE_SIZE));
  // The short header has no data offset, so the data begins wherever the input now stands. It has
  // no pass flags either.
  if (!header.extended) return scrSetWindow(ctx.input, {.start = bufTell(ctx.input)});
  ctx.flags |= CCF_WRITE_EOI;
  TRY(scrSetWindow(ctx.input, {.start = header.dataOffset}));
  return readPasses(ctx, header.passFlags);
}

Status hdrReadInTiff(CodecContext& ctx) {
  ctx.kindOfFile = KIND_TIFF_KELM;
  KelmTiffHeader header;
  TRY(readKelmTiffHeader(ctx.input, header));
  TRY(assumeFrame(ctx, header.colorCode, header.quality));
  // The caller must have set imageHeight to the displayed rows, as this header has no height. The
  // call replaces it with the coded rows, so a second call would halve it again.
  setDisplayedHeight(ctx.image, ctx.image.imageHeight);

  if ((header.flags & KELM_HAS_STAMP) != 0) TRY(hdrReadStamp(ctx));
  const StripTable& table = ctx.stripTable;
  // The data ends with the first strip. A strip at 1000 with 5000 bytes gives an end of 6000,
  // however much of it the header and stamp have used. The sum is made in 64 bits so that it
  // cannot wrap.
  TRY(scrSetWindow(ctx.input, {bufTell(ctx.input), int64_t{table.stripOffsets[0]} + table.stripByteCounts[0]}));
  return readPasses(ctx, header.passFlags);
}

Status hdrReadRaw(CodecContext& ctx) {
  FieldData& fields = ctx.fields;
  // The record's own size is checked before any other field of it is used.
  if (!fields.rawHeader || fields.rawHeader->recordSize < sizeof(KelmBufferHeader)) return ERR_INVALID_FILE;
  const KelmBufferHeader& record = *fields.rawHeader;
  std::array<uint8_t, sizeof(uint32_t)> sizeField{};
  TRY(bufRead(ctx.input, sizeField));
  const uint32_t size = ByteReader(sizeField).u32le();
  // The size counts its own four bytes, so anything less is invalid, and the subtraction below
  // cannot wrap.
  if (size > fields.rawSize || size < sizeField.size()) return ERR_BUFFER_SHORT;
  bufSetLimit(ctx.input, size - sizeField.size());
  ctx.flags |= CCF_AVI1;
  fields.fieldSize1 = fields.fieldSize2 = size;

  if (record.mode > KELM_MODE_FIELD_HEADER) return ERR_INVALID_FILE;
  const bool hasFieldHeader = record.mode == KELM_MODE_FIELD_HEADER;
  // A field header supplies the colour code and quality in place of the record's. Width and height
  // come from the record in both cases.
  TRY(hasFieldHeader ? assumeFieldFrame(ctx) : assumeFrame(ctx, record.colorCode, record.quality));
  ImageGeometry& image = ctx.image;
  image.imageWidth = record.width;
  setDisplayedHeight(image, record.height);
  // The even field has the smaller half of an odd height: of 481 rows it gets 240, and the other
  // field keeps the 241 that were rounded up.
  if (image.halfHeight && ctx.has(CCF_FIELD_EVEN)) image.imageHeight = record.height / 2;

  // Data in KELM_MODE_SIZE starts right behind the size, at 4. Every other mode starts at 8, also
  // where no field header was read.
  const auto start = static_cast<int64_t>(record.mode == KELM_MODE_SIZE ? sizeField.size() : KELM_FIELD_HEADER_SIZE);
  return scrSetWindow(ctx.input, {start, size});
}

}  // namespace zokap

/*
 * Builds each descriptive segment in a SegmentWriter and sends it to the output stream.
 * mkrWriteApp chooses the set from the context's flags: Exif stands alone, while AVI1 takes the
 * place of JFIF and the signature comment, and colour fax records and IPTC data may follow either.
 * Thumbnails and Exif data come from the host through mkrAskProvider, and an empty block means
 * that the segment is left out.
 */
#include "codec/markers/app_writer.h"

#include <algorithm>

#include "codec/markers/segment_writer.h"
#include "metadata/iptc.h"

namespace zokap {
namespace {

Status writeExif(CodecContext& ctx) {
  SegmentBlock body;
  TRY(mkrAskProvider(ctx, MKR_APP1, body));
  if (body.size == 0) return STATUS_CONTINUE;
  SegmentWriter segment(MKR_APP1);
  segment.text(EXIF_ID);
  return body.size > segment.room() ? ERR_STAMP_TOO_LARGE : segment.writeTo(ctx.output, body.span());
}

// The two sizes are known only when the field is complete, and are filled in then.
Status writeAvi1(CodecContext& ctx) {
  SegmentWriter segment(MKR_APP0);
  // The size offsets in markers.h count from the start of the body, so the position is noted while
  // the body is still empty.
  ctx.fields.avi1SizePos = bufTell(ctx.output) + static_cast<int32_t>(segment.size());
  segment.text(AVI1_ID);
  const uint8_t evenOrSingle = ctx.has(CCF_FIELD_EVEN) ? 2 : 0;
  segment.u8(ctx.has(CCF_FIELD_ODD) ? 1 : evenOrSingle);
  // The identifier fills offsets 0 to 3 and the polarity 4, so these nine zeros are a pad byte at
  // 5 and the sizes at 6 and 10.
  segment.zeros(1 + 2 * sizeof(uint32_t));
  return segment.writeTo(ctx.output);
}

// A raw stamp begins with its width, height and depth.
Status writeJfxx(OutputStream& out, ByteReader stamp) {
  // The stamp has its size before its depth, but JFXX wants the code first, so the size is held
  // back until the code is written.
  const Bytes size = stamp.take(2);
  SegmentWriter segment(MKR_APP0);
  segment.text(JFXX_ID);
  segment.u8(stamp.u8() == 24 ? JFXX_RGB : JFXX_PALETTE);
  segment.bytes(size);
  return stamp.remaining() > segment.room() ? ERR_STAMP_TOO_LARGE : segment.writeTo(out, stamp.rest());
}

Status writeJfif(CodecContext& ctx) {
  constexpr uint16_t VERSION = 0x0100;
  SegmentBlock stamp;
  // Asked before anything is written, so that a failing provider leaves no half-finished header.
  TRY(mkrAskProvider(ctx, MKR_APP0, stamp));
  SegmentWriter segment(MKR_APP0);
  segment.text(JFIF_ID);
  segment.u16be(VERSION);
  segment.u8(ctx.density.densityUnit);
  segment.u16be(ctx.density.xDensity);
  segment.u16be(ctx.density.yDensity);
  segment.zeros(2);  // No thumbnail here: it gets a segment of its own.
  TRY(segment.writeTo(ctx.output));
  return stamp.size == 0 ? STATUS_CONTINUE : writeJfxx(ctx.output, ByteReader(stamp.span()));
}

Status writeSignature(OutputStream& out) {
  SegmentWriter segment(MKR_COM);
  // The closing zero belongs to the text, as isSignature compares the full length.
  segment.text(SIGNATURE);
  return segment.writeTo(out);
}

Status writeG3faxRecord(OutputStream& out, G3faxRecord record, std::span<const int32_t> words) {
  SegmentWriter segment(MKR_APP1);
  segment.text(G3FAX_ID);
  segment.u8(record);
  for (const int32_t word : words) segment.u16be(word);
  return segment.writeTo(out);
}

Status mkrWriteG3fax(CodecContext& ctx) {
  constexpr int32_t VERSION_YEAR = 1994;
  constexpr LabEncoding ENCODING;
  constexpr auto ILLUMINANT = static_cast<int32_t>(ILLUMINANT_NAMES[ENCODING.illuminant]);
  TRY(writeG3faxRecord(ctx.output, G3FAX_VERSION, std::array{VERSION_YEAR, ctx.density.xDensity}));
  TRY(writeG3faxRecord(ctx.output, G3FAX_GAMUT, ENCODING.labRange));
  // The four-byte name goes out as two words: D50, 0x443530, would give 0x0044 and 0x3530.
  return writeG3faxRecord(ctx.output, G3FAX_ILLUMINANT, std::array{ILLUMINANT >> 16, ILLUMINANT});
}

Status writeIptc(CodecContext& ctx) {
  HeapArray<uint8_t> block;
  TRY_OK(iptcBuildBlock(ctx.writer.commentTable, block));
  if (block.size() == 0) return STATUS_CONTINUE;

  SegmentWriter segment(MKR_APP13);
  segment.text(PHOTOSHOP_ID);
  segment.text(PHOTOSHOP_RESOURCE_SIGNATURE);
  segment.u16be(PHOTOSHOP_IPTC);
  segment.zeros(2);  // An empty name.
  // The resource states its size without padding. A block of 101 bytes is announced as 101 and
  // followed by one zero, which writeTo is told of separately.
  segment.u32be(static_cast<uint32_t>(block.size()));
  static constexpr uint8_t ZERO = 0;
  const Bytes padding(&ZERO, block.size() % 2);
  TRY(segment.writeTo(ctx.output, block.span(), padding.size()));
  return bufWrite(ctx.output, padding);
}

}  // namespace

Status mkrWriteApp(CodecContext& ctx) {
  if (ctx.has(CCF_EXIF)) return writeExif(ctx);
  if (ctx.has(CCF_AVI1)) {
    TRY(writeAvi1(ctx));
  } else {
    TRY(writeJfif(ctx));
    TRY(writeSignature(ctx.output));
  }
  if (ctx.has(CCF_LAB)) TRY(mkrWriteG3fax(ctx));
  return writeIptc(ctx);
}

Status mkrWriteComment(CodecContext& ctx) {
  const CommentTable* comments = ctx.writer.commentTable;
  if (!comments || !comments->text[CMT_DESCRIPTION] || comments->length[CMT_DESCRIPTION] == 0) return STATUS_CONTINUE;
  // A longer text is cut: 65535 bytes become 65533, which with the length field's own two bytes is
  // the most that 16 bits can state.
  const size_t length = std::min(size_t{comments->length[CMT_DESCRIPTION]}, MAX_SEGMENT_BODY);
  const Bytes text(static_cast<const uint8_t*>(comments->text[CMT_DESCRIPTION]), length);
  return SegmentWriter(MKR_COM).writeTo(ctx.output, text);
}

Status mkrAskProvider(const CodecContext& ctx, int marker, SegmentBlock& block) {
  // Without a provider the block is not touched, so callers must pass in an empty one.
  return ctx.writer.segmentProvider ? ctx.writer.segmentProvider(marker, block) : STATUS_CONTINUE;
}

}  // namespace zokap

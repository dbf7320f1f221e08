/*
 * Builds each segment from the context and sends it to the output. Order matters, because the
 * segments share table numbers through ctx.writer: writeDqt leaves the ones that mkrWriteSof puts
 * in the frame, and mkrWriteDht those that mkrWriteSos puts in the scan. The public functions
 * combine the same steps into whole headers, a stream of tables alone, or the segments for one
 * more scan. An abbreviated header writes no tables and uses the numbers already in ctx.writer.
 */
#include "codec/markers/writer.h"

#include <algorithm>

#include "codec/drivers/encode.h"
#include "codec/markers/app_writer.h"
#include "codec/markers/segment_writer.h"
#include "codec/tables/default_tables.h"

namespace zokap {
namespace {

// T.81 B.2.4.4. The fields of a video frame always have one.
Status writeDri(CodecContext& ctx) {
  if (ctx.restartInterval == 0 && !ctx.has(CCF_FIELDS)) return STATUS_CONTINUE;
  SegmentWriter segment(MKR_DRI);
  segment.u16be(ctx.restartInterval);
  return segment.writeTo(ctx.output);
}

// T.81 B.2.4.1. The values were limited to a byte when they were scaled.
Status writeDqt(CodecContext& ctx) {
  // Components may share a table: with the numbers 0, 1, 1 two tables are written, 2 * (1 + 64) =
  // 130 bytes.
  const auto used = mkrSelectUsedTables(ctx.tables.quantTable, ctx.frame.sampling.componentCount);
  ctx.writer.quantTableNumber = used.number;
  SegmentWriter segment(MKR_DQT);
  for (int number = 0; number < used.count; ++number) {
    // The high four bits stay 0, which declares 8-bit values.
    segment.u8(number);
    for (const uint16_t value : used.tables[number]->values) segment.u8(value);
  }
  return segment.writeTo(ctx.output);
}

// Whether a reader that meets no DHT assumes just these tables.
bool areImplied(const UsedTables<HuffmanTable>& used, const HuffmanTable& first, const HuffmanTable& second) {
  // With a count of 0 or above 2 the first half is false, so tables[0] is not looked at.
  return (used.count == 1 || (used.count == 2 && *used.tables[1] == second)) && *used.tables[0] == first;
}

void putHuffmanTables(SegmentWriter& segment, int tableClass, const UsedTables<HuffmanTable>& used) {
  for (int number = 0; number < used.count; ++number) {
    // Class and number share a byte: AC table 1 gives 1 << 4 | 1 = 0x11.
    segment.u8(tableClass << 4 | number);
    segment.bytes(used.tables[number]->counts);
    segment.bytes(used.tables[number]->usedSymbols());
  }
}

// T.81 B.2.4.2
Status mkrWriteDht(CodecContext& ctx, const ScanDescriptor& scan) {
  // Lossless coding has only DC tables, whatever the scan's band says.
  const int dcCount = scan.usesDcTables() || ctx.has(CCF_LOSSLESS) ? scan.componentCount : 0;
  const int acCount = scan.usesAcTables() ? scan.componentCount : 0;
  // A scan that needs no tables gets no DHT, since an empty segment would be of no use.
  if (dcCount + acCount == 0) return STATUS_CONTINUE;
  const auto dc = mkrSelectUsedTables(ctx.tables.dcTable, dcCount);
  const auto ac = mkrSelectUsedTables(ctx.tables.acTable, acCount);
  // The SOS needs the numbers even when the DHT is left out below, so they are stored before that
  // return.
  std::copy_n(dc.number.begin(), dcCount, ctx.writer.dcTableNumber.begin());
  std::copy_n(ac.number.begin(), acCount, ctx.writer.acTableNumber.begin());
  if (ctx.has(CCF_NO_DHT) && areImplied(dc, DC_LUMINANCE, DC_CHROMINANCE) &&
      areImplied(ac, AC_LUMINANCE, AC_CHROMINANCE)) {
    return STATUS_CONTINUE;
  }
  SegmentWriter segment(MKR_DHT);
  putHuffmanTables(segment, 0, dc);
  putHuffmanTables(segment, 1, ac);
  return segment.writeTo(ctx.output);
}

// The order of the tests counts. Sequential data in several scans also has CCF_PROGRESSIVE and
// must not become SOF2, and lossless data of more than 8 bits must become SOF3 before the
// precision is looked at.
Marker frameMarker(const CodecContext& ctx) {
  if (ctx.has(CCF_PROGRESSIVE) && !ctx.has(CCF_MULTI_SCAN)) return MKR_SOF2;
  if (ctx.has(CCF_LOSSLESS)) return MKR_SOF3;
  return ctx.frame.precision > 8 ? MKR_SOF1 : MKR_SOF0;
}

// T.81 B.2.2
Status mkrWriteSof(CodecContext& ctx) {
  const Sampling& sampling = ctx.frame.sampling;
  SegmentWriter segment(frameMarker(ctx));
  segment.u8(ctx.frame.precision);
  segment.u16be(ctx.image.frameHeight);
  segment.u16be(ctx.image.frameWidth);
  segment.u8(sampling.componentCount);
  for (int i = 0; i < sampling.componentCount; ++i) {
    // Ids are the frame index plus 1. mkrWriteSos counts the same way, or a reader could not match
    // the scan to the frame.
    segment.u8(i + 1);
    // Factors of 2 across and 1 down give 2 << 4 | 1 = 0x21.
    segment.u8(sampling.factors[i].h << 4 | sampling.factors[i].v);
    segment.u8(ctx.writer.quantTableNumber[i]);
  }
  return segment.writeTo(ctx.output);
}

// T.81 B.2.3
Status mkrWriteSos(CodecContext& ctx, const ScanDescriptor& scan) {
  SegmentWriter segment(MKR_SOS);
  segment.u8(scan.componentCount);
  for (int position = 0; position < scan.componentCount; ++position) {
    segment.u8(scan.components[position] + 1);
    // The table numbers go by position in the scan, as mkrWriteDht stored them.
    segment.u8(ctx.writer.dcTableNumber[position] << 4 | ctx.writer.acTableNumber[position]);
  }
  segment.u8(scan.ss);
  segment.u8(scan.se);
  segment.u8(scan.ah << 4 | scan.al);
  return segment.writeTo(ctx.output);
}

// These take their factors from a file, and exist only for decoding.
bool isDecoderLayout(Layout layout) {
  return layout == LAYOUT_CUSTOM3 || layout == LAYOUT_CUSTOM4 || layout == LAYOUT_LAB;
}

// SOI and all that stands before the frame.
Status writeTableSegments(CodecContext& ctx) {
  // Refused before the SOI, so that nothing has been written when the layout does not fit.
  if (isDecoderLayout(ctx.format.saveLayout)) return ERR_BAD_FORMAT;
  TRY(mkrWriteMarker(ctx.output, MKR_SOI));
  if (!ctx.has(CCF_NO_APP)) TRY(mkrWriteApp(ctx));
  TRY(writeDri(ctx));
  if (!ctx.has(CCF_LOSSLESS)) TRY(writeDqt(ctx));
  if (!ctx.has(CCF_EXIF)) TRY(mkrWriteComment(ctx));
  return mkrWriteDht(ctx, cdcCurrentScan(ctx));
}

Status writeFrameAndScan(CodecContext& ctx) {
  TRY(mkrWriteSof(ctx));
  return mkrWriteSos(ctx, cdcCurrentScan(ctx));
}

}  // namespace

Status mkrWriteHeaders(CodecContext& ctx, HeaderForm form) {
  // The abbreviated form skips the layout check along with the tables.
  TRY(form == HeaderForm::Full ? writeTableSegments(ctx) : mkrWriteMarker(ctx.output, MKR_SOI));
  return writeFrameAndScan(ctx);
}

Status mkrWriteTables(CodecContext& ctx) {
  TRY(writeTableSegments(ctx));
  return mkrWriteEoi(ctx);
}

Status mkrWriteAbbrev(CodecContext& ctx) {
  // Depends on the order of the Layout values: whatever comes after LAYOUT_H1V2 is refused.
  if (ctx.format.saveLayout > LAYOUT_H1V2) return ERR_BAD_FORMAT;
  TRY(mkrWriteComment(ctx));
  TRY(mkrWriteDht(ctx, cdcCurrentScan(ctx)));
  // No DQT was written here, so the SOF repeats the quantisation table numbers that ctx.writer
  // holds.
  return writeFrameAndScan(ctx);
}

Status mkrWriteScanHeaders(CodecContext& ctx) {
  // The DHT goes first because it sets the table numbers for the SOS.
  TRY(mkrWriteDht(ctx, cdcCurrentScan(ctx)));
  return mkrWriteSos(ctx, cdcCurrentScan(ctx));
}

Status mkrWriteEoi(CodecContext& ctx) { return mkrWriteMarker(ctx.output, MKR_EOI); }

}  // namespace zokap

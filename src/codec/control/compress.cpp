#include <algorithm>

#include "codec/control/control.h"
#include "codec/control/layout_choice.h"
#include "codec/control/strips.h"
#include "codec/drivers/encode.h"
#include "codec/framing/kelm_writer.h"
#include "codec/framing/tiff_writer.h"
#include "codec/markers/writer.h"
#include "codec/tables/default_tables.h"

namespace zokap {
namespace {

using RowPointers = std::span<const uint8_t* const>;

int precisionOf(PixelFormat pixelFormat) {
  if (pixelFormat == PixelFormat::Grey12) return 12;
  return pixelFormat == PixelFormat::Grey16 ? 16 : 8;
}

Status writeHeaders(CodecContext& ctx) {
  switch (ctx.kindOfFile) {
    case KIND_JPEG:
      return mkrWriteHeaders(ctx, HeaderForm::Full);
    case KIND_KELM:
      if (ctx.has(CCF_AVI1)) return hdrWriteField(ctx);
      return ctx.has(CCF_NO_HEADER) ? STATUS_CONTINUE : hdrWrite(ctx);
    case KIND_TIFF_JPEG:
    case KIND_TIFF_KELM:
      return tifStartContainer(ctx);
    default:
      return ERR_INVALID_FILE;
  }
}

// Ends the coded data of the image, or of one of its tiles.
Status endFrame(CodecContext& ctx, int32_t tile) {
  TRY(entFlushWriter(ctx));
  const bool bareData = ctx.kindOfFile == KIND_TIFF_JPEG && ctx.has(CCF_OLD_JPEG);
  if (isProprietary(ctx.kindOfFile)) {
    TRY(cdcFinishStream(ctx));
  } else if (!bareData) {
    TRY(mkrWriteEoi(ctx));
  }
  StripTable& table = ctx.stripTable;
  if (table.stripCount > 0) table.stripByteCounts[tile] = bufTell(ctx.output) - table.stripOffsets[tile];
  return STATUS_CONTINUE;
}

Status finishStream(CodecContext& ctx) {
  ctx.codingState = CodingState::Idle;
  TRY(endFrame(ctx, ctx.strips.tileCount - 1));
  if (isTiffHeaded(ctx.kindOfFile)) TRY(tifWriteStripTables(ctx));
  return bufFlush(ctx.output);
}

Status startNextTile(CodecContext& ctx, const TileBand& band) {
  TRY(endFrame(ctx, band.tile - 1));
  ctx.stripTable.stripOffsets[band.tile] = bufTell(ctx.output);
  // The last strip holds only the rows that remain, whereas tiles are all of one size (TIFF 6.0, section 15).
  ImageGeometry& image = ctx.image;
  if (ctx.strips.tilesAcross == 1) image.frameHeight = std::min(image.frameHeight, image.imageHeight - band.top);
  if (!ctx.has(CCF_OLD_JPEG)) TRY(mkrWriteHeaders(ctx, HeaderForm::Abbreviated));
  return cdcStartBitWriter(ctx);
}

// `rows` begin with the band's first.
Status encodeBand(CodecContext& ctx, const TileBand& band, RowPointers rows) {
  if (band.startsTile && band.tile > 0) TRY(startNextTile(ctx, band));
  const int32_t unitHeight = ctx.format.unitHeight;
  const int32_t rowCount = band.bottom - band.top;
  // A frame that passes the image's bottom is filled up with units that have no rows.
  const int32_t codedRows = band.endsTile ? ctx.image.frameHeight - band.top % ctx.strips.tileHeight : rowCount;
  for (int32_t row = 0; row < codedRows; row += unitHeight) {
    const int32_t first = std::min(row, rowCount);
    TRY(cdcEncodeRow(ctx, {rows.data() + first, std::min(unitHeight, rowCount - first), band.left, band.right}));
  }
  return STATUS_CONTINUE;
}

// A progressive scan is walked twice: to count its symbols, then to code them with the tables that fit the counts.
// Its headers carry those tables, so they are written between the two runs.
Status endRun(CodecContext& ctx) {
  const bool counted = ctx.coder.countingRun;
  TRY(cdcFinishRun(ctx));
  if (ctx.coder.passesWritten == ctx.coder.passes) return finishStream(ctx);
  if (counted) TRY(ctx.coder.passesWritten == 0 ? writeHeaders(ctx) : mkrWriteScanHeaders(ctx));
  ctx.strips.stripTop = 0;
  return cdcStartBitWriter(ctx);
}

Status encodeStrip(CodecContext& ctx, RowPointers rows) {
  const Strip strip = cdcCurrentStrip(ctx);
  TRY(forEachTileBand(ctx, strip,
                      [&](const TileBand& band) { return encodeBand(ctx, band, rows.subspan(band.top - strip.top)); }));
  ctx.strips.stripTop += strip.rowCount;
  if (ctx.strips.stripTop < ctx.image.imageHeight) return STATUS_CONTINUE;
  return ctx.has(CCF_PROGRESSIVE) ? endRun(ctx) : finishStream(ctx);
}

}  // namespace

void cdcSetDefaults(CodecContext& ctx, const SaveParams& params, PixelFormat pixelFormat, int32_t width,
                    int32_t height) {
  ctx.format.saveLayout = params.layout;
  ctx.format.quality = params.quality;
  ctx.format.pixelFormat = pixelFormat;
  ctx.frame.sampling = samplingOf(params.layout);
  ctx.frame.precision = precisionOf(pixelFormat);
  ctx.image.imageWidth = width;
  ctx.image.imageHeight = params.halfHeight ? divideUp(height, 2) : height;
  ctx.image.fieldHeight = height;
  ctx.image.halfHeight = params.halfHeight;
  if (params.lossless()) ctx.flags |= CCF_LOSSLESS;
}

void cdcSetPasses(CodecContext& ctx, int32_t passes) {
  if (passes == 0 || ctx.has(CCF_LOSSLESS)) return;
  ctx.flags |= CCF_PROGRESSIVE;
  ctx.coder.passes = passes;
}

Status cdcStartCompress(CodecContext& ctx) {
  if (ctx.codingState != CodingState::Idle) return ERR_ALREADY_STARTED;
  if (!ctx.output.writeCallback) return ERR_NO_STREAM;
  cdcSelectEncoderLayout(ctx);
  TRY(cdcSetStripGeometry(ctx));

  // What is coded must be what a DQT can declare. Proprietary headers give the scale instead.
  const QuantLimit limit = isProprietary(ctx.kindOfFile) ? QuantLimit::Implied : QuantLimit::Declared;
  TRY(qntUseDefaultTables(ctx.tables, ctx.format.saveLayout, ctx.format.quality, limit));
  TRY(cdcSetupEncoderTables(ctx));
  if (isTiffHeaded(ctx.kindOfFile)) TRY(cdcAllocStripArrays(ctx.stripTable, ctx.strips.tileCount));
  if (!ctx.has(CCF_PROGRESSIVE)) TRY(writeHeaders(ctx));
  TRY(cdcStartBitWriter(ctx));
  ctx.codingState = CodingState::Compressing;
  return STATUS_CONTINUE;
}

Strip cdcNextStrip(const CodecContext& ctx) {
  return ctx.codingState == CodingState::Compressing ? cdcCurrentStrip(ctx) : Strip{};
}

Status cdcCompressRows(CodecContext& ctx, RowPointers rows) {
  if (ctx.codingState != CodingState::Compressing) return ERR_NOT_STARTED;
  const Status status = encodeStrip(ctx, rows);
  if (status != STATUS_CONTINUE) ctx.codingState = CodingState::Idle;
  return status;
}

}  // namespace zokap

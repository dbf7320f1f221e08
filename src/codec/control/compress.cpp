/*
 * Codes an image strip by strip into JPEG, proprietary or TIFF-framed output. The caller sets up
 * the context, starts it, then passes rows for the strip at ctx.strips.cursor until that area is
 * empty. Each strip is split into tile bands, and each band into rows of units for the encoder;
 * passing into a new tile closes the frame before it. Sequential data goes out in one walk, while
 * progressive data restarts the cursor for further walks. ctx.codingState guards the order of
 * calls.
 */
#include <algorithm>
#include <array>

#include "codec/control/control.h"
#include "codec/control/layout_choice.h"
#include "codec/control/strip_geometry.h"
#include "codec/control/strips.h"
#include "codec/drivers/encode.h"
#include "codec/framing/kelm_writer.h"
#include "codec/framing/tiff_writer.h"
#include "codec/markers/writer.h"
#include "codec/tables/default_tables.h"

namespace zokap {
namespace {

using RowPointers = std::span<const uint8_t* const>;

struct LayoutDefault {
  Layout layout;
  PixelFormat pixelFormat;
};

// The layouts that a save can start from. The first stands in for all others.
constexpr std::array<LayoutDefault, 10> LAYOUT_DEFAULTS{{
    {LAYOUT_H2V1, PIXFMT_BGR24},
    {LAYOUT_H1V1, PIXFMT_BGR24},
    {LAYOUT_H2V2, PIXFMT_BGR24},
    {LAYOUT_H4V1, PIXFMT_BGR24},
    {LAYOUT_H1V2, PIXFMT_BGR24},
    {LAYOUT_GREY, PIXFMT_GREY8},
    {LAYOUT_LOSSLESS_GREY8, PIXFMT_GREY8},
    {LAYOUT_LOSSLESS_GREY12, PIXFMT_GREY12},
    {LAYOUT_LOSSLESS_GREY16, PIXFMT_LOSSLESS_GREY16},
    {LAYOUT_LOSSLESS_RGB, PIXFMT_LOSSLESS_BGR24},
}};

Status writeHeaders(CodecContext& ctx) {
  switch (ctx.kindOfFile) {
    case KIND_JPEG:
      return mkrWriteHeaders(ctx, HeaderForm::Full);
    case KIND_KELM:
      if (ctx.has(CCF_AVI1)) return hdrWriteField(ctx);
      // The field form is tested first, so it gets its header even when CCF_NO_HEADER is set too.
      // Without a header nothing is written, and that counts as success.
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
  // The count runs from the tile's offset to the present position, so it is taken after the flush
  // and the end marker, which belong to the tile.
  if (table.stripCount > 0) table.stripByteCounts[tile] = bufTell(ctx.output) - table.stripOffsets[tile];
  return STATUS_CONTINUE;
}

Status finishStream(CodecContext& ctx) {
  ctx.codingState = CodingState::Idle;
  // This also records the last tile's byte count, so the strip tables can be written only after
  // it.
  TRY(endFrame(ctx, ctx.strips.tileCount - 1));
  if (isTiffHeaded(ctx.kindOfFile)) TRY(tifWriteStripTables(ctx));
  return bufFlush(ctx.output);
}

Status startNextTile(CodecContext& ctx, int32_t tile) {
  // The tile before must be ended first: its closing bytes move the output position, which then
  // becomes this tile's offset.
  TRY(endFrame(ctx, tile - 1));
  ctx.stripTable.stripOffsets[tile] = bufTell(ctx.output);
  if (!ctx.has(CCF_OLD_JPEG)) TRY(mkrWriteHeaders(ctx, HeaderForm::Abbreviated));
  return cdcStartBitWriter(ctx);
}

// All frames are of one size, so those that pass the image's bottom are filled up with units that have no pixels.
Status fillTile(CodecContext& ctx, int32_t missingRows) {
  ctx.strips.chunkWidth = ctx.strips.tileWidth;
  // The division rounds down because a partly filled row of units has already been coded. In a
  // tile of 64 rows with units of 16, an image that ends after row 34 takes three rows of units;
  // 30 rows are missing, and 30 / 16 adds the fourth.
  for (int32_t count = missingRows / ctx.format.unitHeight; count > 0; --count) TRY(cdcEncodeRow(ctx, {}));
  return STATUS_CONTINUE;
}

Status encodeBand(CodecContext& ctx, const TileBand& band, RowPointers rows) {
  if (band.startsTile && band.tile > 0) TRY(startNextTile(ctx, band.tile));
  const Area& strip = ctx.strips.cursor;
  const Area& area = band.area;
  const int32_t unitHeight = ctx.format.unitHeight;
  ctx.strips.chunkWidth = band.codedWidth;
  for (int32_t top = area.top; top < area.bottom; top += unitHeight) {
    const int32_t rowCount = std::min(unitHeight, area.bottom - top);
    // The host's rows and columns count from the strip's corner, not the image's: in a strip that
    // starts at row 64, the units at row 80 begin at rows[16]. The cursor must therefore stay put
    // until all bands are coded.
    TRY(cdcEncodeRow(ctx, {&rows[top - strip.top], rowCount, area.left - strip.left, area.right - strip.left}));
  }
  return band.endsTile ? fillTile(ctx, band.tileArea.bottom - area.bottom) : STATUS_CONTINUE;
}

// A progressive scan is walked twice: to count its symbols, then to code them with the tables that fit the counts.
// Its headers carry those tables, so they are written between the two runs.
Status endRun(CodecContext& ctx) {
  // Taken before the run is finished, so that it tells of the run that has just ended.
  const bool counted = ctx.coder.countingRun;
  TRY(cdcFinishRun(ctx));
  if (ctx.coder.passesWritten == ctx.coder.passes) return finishStream(ctx);
  // The full headers go before the first pass only; later passes need just their scan's. Two
  // passes thus give: count, full headers, code, count, scan headers, code.
  if (counted) TRY(ctx.coder.passesWritten == 0 ? writeHeaders(ctx) : mkrWriteScanHeaders(ctx));
  cdcResetTileCursor(ctx);
  return cdcStartBitWriter(ctx);
}

Status encodeStrip(CodecContext& ctx, RowPointers rows) {
  TRY(forEachTileBand(ctx, [&](const TileBand& band) { return encodeBand(ctx, band, rows); }));
  cdcNextTile(ctx);
  if (!ctx.strips.cursor.empty()) return STATUS_CONTINUE;
  return ctx.has(CCF_PROGRESSIVE) ? endRun(ctx) : finishStream(ctx);
}

}  // namespace

void cdcSetDefaults(CodecContext& ctx, Layout layout) {
  const auto* const found = std::ranges::find(LAYOUT_DEFAULTS, layout, &LayoutDefault::layout);
  const LayoutDefault& chosen = found != LAYOUT_DEFAULTS.end() ? *found : LAYOUT_DEFAULTS.front();
  ctx.format.saveLayout = chosen.layout;
  ctx.format.pixelFormat = chosen.pixelFormat;
  ctx.format.channelBits = PIXEL_FORMATS[chosen.pixelFormat].channelBits;
  ctx.frame.sampling = samplingOf(chosen.layout);
}

void cdcSetSaveImage(CodecContext& ctx, const SaveParams& params, int32_t bitsPerPixel, int32_t width, int32_t height) {
  cdcSetDefaults(ctx, params.layout);
  // Replaces the widths that the layout's default brought, so it must follow cdcSetDefaults. A
  // lossy save later derives its pixel format from them.
  ctx.format.channelBits = channelBitsOf(bitsPerPixel);
  ctx.format.quality = params.quality;
  ctx.image.imageWidth = width;
  ctx.image.imageHeight = params.halfHeight ? divideUp(height, 2) : height;
  ctx.image.fieldHeight = height;
  ctx.image.halfHeight = params.halfHeight;
  // cdcSetPasses looks at this flag, so it has to be called after this method to keep a lossless
  // save from becoming progressive.
  if (params.lossless()) ctx.flags |= CCF_LOSSLESS;
}

void cdcSetPasses(CodecContext& ctx, int32_t passes) {
  if (passes == 0 || ctx.has(CCF_LOSSLESS)) return;
  ctx.flags |= CCF_PROGRESSIVE;
  ctx.coder.passes = passes;
}

Status cdcPlanCompress(CodecContext& ctx) {
  TRY(cdcSelectEncoderLayout(ctx));
  return cdcSetStripGeometry(ctx);
}

Status cdcStartCompress(CodecContext& ctx) {
  if (ctx.codingState != CodingState::Idle) return ERR_ALREADY_STARTED;
  if (!ctx.output.writeCallback) return ERR_NO_STREAM;
  TRY(cdcPlanCompress(ctx));

  // What is coded must be what a DQT can declare. Proprietary headers give the scale instead.
  const QuantLimit limit = isProprietary(ctx.kindOfFile) ? QuantLimit::Implied : QuantLimit::Declared;
  // The tables depend on the layout, which the plan above may have changed.
  TRY(qntUseDefaultTables(ctx.tables, ctx.format.saveLayout, ctx.format.quality, limit));
  TRY(cdcSetupEncoderTables(ctx));
  if (isTiffHeaded(ctx.kindOfFile)) TRY(cdcAllocStripArrays(ctx.stripTable, ctx.strips.tileCount));
  // Progressive headers hold tables that do not exist yet, so endRun writes them after the first
  // counting walk.
  if (!ctx.has(CCF_PROGRESSIVE)) TRY(writeHeaders(ctx));
  TRY(cdcStartBitWriter(ctx));
  cdcResetTileCursor(ctx);
  // Set last, so a start that fails on the way leaves the context idle.
  ctx.codingState = CodingState::Compressing;
  return STATUS_CONTINUE;
}

Area cdcNextStrip(const CodecContext& ctx) {
  return ctx.codingState == CodingState::Compressing ? ctx.strips.cursor : Area{};
}

Status cdcCompressRows(CodecContext& ctx, RowPointers rows) {
  if (ctx.codingState != CodingState::Compressing) return ERR_NOT_STARTED;
  const Status status = encodeStrip(ctx, rows);
  // After a failure the image cannot be continued: cdcNextStrip turns empty and further rows get
  // ERR_NOT_STARTED.
  if (status != STATUS_CONTINUE) ctx.codingState = CodingState::Idle;
  return status;
}

}  // namespace zokap

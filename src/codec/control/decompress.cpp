#include <algorithm>

#include "codec/control/control.h"
#include "codec/control/layout_choice.h"
#include "codec/control/strips.h"
#include "codec/drivers/decode.h"
#include "codec/framing/kelm_format.h"
#include "codec/framing/kelm_reader.h"
#include "codec/framing/tiff_reader.h"
#include "codec/markers/reader.h"
#include "runtime/byte_reader.h"

namespace zokap {
namespace {

using RowPointers = std::span<uint8_t* const>;

Status readHeaders(CodecContext& ctx) {
  switch (ctx.kindOfFile) {
    case KIND_JPEG:
      return mkrReadHeaders(ctx);
    case KIND_KELM:
      return ctx.has(CCF_NO_HEADER | CCF_AVI1) ? hdrReadRaw(ctx) : hdrRead(ctx);
    case KIND_TIFF_JPEG:
    case KIND_TIFF_KELM:
      return tifReadContainer(ctx);
    default:
      return ERR_INVALID_FILE;
  }
}

Status checkStripTable(const CodecContext& ctx) {
  const auto tileCount = static_cast<uint32_t>(ctx.strips.tileCount);
  return tileCount == 1 || ctx.stripTable.stripCount >= tileCount ? STATUS_CONTINUE : ERR_INVALID_FILE;
}

// Every tile is a stream of its own, which may bring its own tables. Damage to one does not reach the next.
Status startNextTile(CodecContext& ctx, int32_t tile) {
  ctx.coder.earlyEnd = false;
  TRY(bufSeek(ctx.input, ctx.stripTable.stripOffsets[tile]));
  bufSetLimit(ctx.input, ctx.stripTable.stripByteCounts[tile]);
  TRY(mkrReadToScanData(ctx));
  return cdcStartBitReader(ctx);
}

void invertGrey(const OutputRows& output, PixelCode pixelCode) {
  const size_t first = pixelBytes(pixelCode, output.firstColumn);
  const size_t end = pixelBytes(pixelCode, output.endColumn);
  for (uint8_t* const row : std::span(output.rows, output.rowCount)) {
    std::transform(row + first, row + end, row + first, [](uint8_t byte) { return static_cast<uint8_t>(~byte); });
  }
}

Status decodeUnitRow(CodecContext& ctx, int32_t top, const OutputRows& output) {
  if (ctx.codingState == CodingState::OutputPass) {
    cdcOutputCoefficients(ctx, top / ctx.format.unitHeight, output);
  } else {
    TRY(cdcDecodeRow(ctx, output));
  }
  if (ctx.color.whiteIsZero && ctx.frame.sampling.componentCount == 1 && ctx.display.displayPasses) {
    invertGrey(output, ctx.format.blocks.pixelCode);
  }
  ctx.display.shownInFull = ctx.display.displayPasses && top + output.rowCount == ctx.image.imageHeight;
  return STATUS_CONTINUE;
}

bool scanDataEnded(const CodecContext& ctx) {
  return ctx.codingState == CodingState::Decompressing && (ctx.coder.earlyEnd || ctx.coder.newScan);
}

// `rows` begin with the band's first. Units below the image's bottom are not decoded at all.
Status decodeBand(CodecContext& ctx, const TileBand& band, RowPointers rows) {
  if (band.startsTile && band.tile > 0) TRY(startNextTile(ctx, band.tile));
  const int32_t unitHeight = ctx.format.unitHeight;
  for (int32_t top = band.top; top < band.bottom && !scanDataEnded(ctx); top += unitHeight) {
    const OutputRows output{&rows[top - band.top], std::min(unitHeight, band.bottom - top), band.left, band.right};
    TRY(decodeUnitRow(ctx, top, output));
  }
  return STATUS_CONTINUE;
}

void beginPass(CodecContext& ctx) {
  Display& display = ctx.display;
  const bool readsScan = ctx.has(CCF_PROGRESSIVE) && ctx.codingState == CodingState::Decompressing;
  display.displayPasses = !readsScan || display.showScan;
  display.rowFlags = (display.firstPass ? ROWCB_FIRST_PASS : 0) | (display.lastScan ? ROWCB_LAST_PASS : 0);
  display.passEnded = display.shownInFull = false;
  ctx.strips.stripTop = 0;
}

// The next scan's header is read only now, when the host has had the last rows of the scan before it. At the end of
// the data the store is written out, unless the host has just seen all of it.
Status beginNextPass(CodecContext& ctx) {
  if (ctx.display.displayPasses) ctx.display.firstPass = false;
  if (!ctx.coder.earlyEnd) TRY(cdcNextScan(ctx));
  ctx.coder.newScan = false;
  if (ctx.coder.earlyEnd) ctx.codingState = ctx.display.shownInFull ? CodingState::Idle : CodingState::OutputPass;
  beginPass(ctx);
  return STATUS_CONTINUE;
}

Status decodeStrip(CodecContext& ctx, RowPointers rows, Strip& strip) {
  if (ctx.display.passEnded) TRY(beginNextPass(ctx));
  if (ctx.codingState == CodingState::Idle) return STATUS_CONTINUE;
  strip = cdcCurrentStrip(ctx);
  TRY(forEachTileBand(ctx, strip,
                      [&](const TileBand& band) { return decodeBand(ctx, band, rows.subspan(band.top - strip.top)); }));

  ctx.strips.stripTop += strip.rowCount;
  const bool cutShort = scanDataEnded(ctx) && ctx.strips.tileCount == 1;
  if (!cutShort && ctx.strips.stripTop < ctx.image.imageHeight) return STATUS_CONTINUE;
  if (ctx.has(CCF_PROGRESSIVE) && ctx.codingState == CodingState::Decompressing) {
    ctx.display.passEnded = true;
  } else {
    ctx.codingState = CodingState::Idle;
    strip.dataEnded = cutShort;
  }
  return STATUS_CONTINUE;
}

}  // namespace

FileKind cdcDetectKind(Bytes start) {
  const ByteReader signature(start);
  if (signature.startsWith("II") || signature.startsWith("MM")) return KIND_TIFF_JPEG;
  const bool proprietary =
      signature.startsWith(KELM_MAGIC.substr(0, 2)) || signature.startsWith(KELM_EXTENDED_MAGIC.substr(0, 2));
  return proprietary ? KIND_KELM : KIND_JPEG;
}

Status cdcReadHeaders(CodecContext& ctx) {
  if (ctx.codingState != CodingState::Idle) return ERR_ALREADY_STARTED;
  if (!ctx.input.readCallback) return ERR_NO_STREAM;
  ctx.density.densityUnit = DENSITY_UNKNOWN;
  TRY(readHeaders(ctx));
  if (!isTiffHeaded(ctx.kindOfFile)) ctx.page.pageNumber = 1;
  return STATUS_CONTINUE;
}

Status cdcStartDecompress(CodecContext& ctx) {
  TRY(cdcReadHeaders(ctx));
  if (ctx.scan.componentCount == 0) return ERR_INVALID_FILE;
  cdcSelectDecoderLayout(ctx);
  TRY(cdcSetStripGeometry(ctx));
  TRY(checkStripTable(ctx));
  TRY(cdcSetupDecoderTables(ctx));

  ctx.codingState = CodingState::Decompressing;
  ScopeExit stopped([&] { ctx.codingState = CodingState::Idle; });
  if (ctx.stripTable.stripCount > 0) bufSetLimit(ctx.input, ctx.stripTable.stripByteCounts[0]);
  TRY(mkrReadToScanData(ctx));
  TRY(cdcStartBitReader(ctx));
  beginPass(ctx);
  stopped.dismiss();
  return STATUS_CONTINUE;
}

Status cdcDecompressRows(CodecContext& ctx, RowPointers rows, Strip& strip) {
  strip = {};
  if (ctx.codingState != CodingState::Decompressing && ctx.codingState != CodingState::OutputPass) {
    return STATUS_CONTINUE;
  }
  const Status status = decodeStrip(ctx, rows, strip);
  if (status != STATUS_CONTINUE) ctx.codingState = CodingState::Idle;
  return status;
}

void cdcFinish(CodecContext& ctx) {
  ctx.codingState = CodingState::Idle;
  ctx.coder = {};
  ctx.stripTable = {};
  ctx.frame = {};
  ctx.scan = {};
  ctx.display = {};
}

}  // namespace zokap

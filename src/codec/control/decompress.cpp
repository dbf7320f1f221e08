#include <algorithm>

#include "codec/control/control.h"
#include "codec/control/layout_choice.h"
#include "codec/control/region.h"
#include "codec/control/shared_tiles.h"
#include "codec/control/strip_geometry.h"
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

bool isDecoding(CodingState state) { return state == CodingState::Decompressing || state == CodingState::OutputPass; }

Status readFraming(CodecContext& ctx) {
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

Status readHeaders(CodecContext& ctx) {
  if (ctx.codingState != CodingState::Idle) return ERR_ALREADY_STARTED;
  if (!ctx.input.readCallback) return ERR_NO_STREAM;
  ctx.density.densityUnit = DENSITY_UNKNOWN;
  TRY(readFraming(ctx));
  if (!isTiffHeaded(ctx.kindOfFile)) ctx.page.pageNumber = 1;
  return STATUS_CONTINUE;
}

Status checkStripTable(const CodecContext& ctx) {
  const auto tileCount = static_cast<uint32_t>(ctx.strips.tileCount);
  return tileCount == 1 || ctx.stripTable.stripCount >= tileCount ? STATUS_CONTINUE : ERR_INVALID_FILE;
}

// The headers have been read, from the first tile or from a stream before it. The tile's data ends where its count,
// taken from its offset, ends (TIFF 6.0), as every other tile's does; behind headers read from before the tile, it
// runs for its count at most.
void limitFirstTile(CodecContext& ctx) {
  const StripTable& table = ctx.stripTable;
  if (table.stripCount == 0) return;
  const int32_t here = bufTell(ctx.input);
  const int64_t end = std::min<int64_t>(int64_t{table.stripOffsets[0]} + table.stripByteCounts[0], MAX_POSITION);
  bufSetLimit(ctx.input, table.stripByteCounts[0]);
  ctx.input.limit = std::min(ctx.input.limit, std::max(here, static_cast<int32_t>(end)));
}

// Every tile is a stream of its own, which may bring its own tables. Damage to one does not reach the next. The
// segments before the data of tiles that share an offset are read once: the others take what they did.
Status readTileHeaders(CodecContext& ctx, int32_t tile, const ScanHeaders* known) {
  ctx.coder.earlyEnd = false;
  if (known != nullptr) return mkrTakeScanHeaders(ctx, *known);
  TRY(bufSeek(ctx.input, ctx.stripTable.stripOffsets[tile]));
  bufSetLimit(ctx.input, ctx.stripTable.stripByteCounts[tile]);
  return mkrReadToScanData(ctx, cdcHeadersToKeep(ctx));
}

Status startTileData(CodecContext& ctx, const ScanHeaders* known) {
  if (known != nullptr) {
    TRY(bufSeek(ctx.input, known->dataStart));
    ctx.input.limit = known->dataLimit;
  }
  return cdcStartBitReader(ctx);
}

void invertGrey(const OutputRows& output, PixelCode pixelCode) {
  const size_t first = pixelBytes(pixelCode, output.firstColumn);
  const size_t end = pixelBytes(pixelCode, output.endColumn);
  for (uint8_t* const row : std::span(output.rows, output.rowCount)) {
    std::transform(row + first, row + end, row + first, [](uint8_t byte) { return static_cast<uint8_t>(~byte); });
  }
}

// The pixels of a row of units that a driver decodes at a time: an MCU, or one pixel of lossless data.
int32_t decodingStep(const CodecContext& ctx) { return ctx.has(CCF_LOSSLESS) ? 1 : ctx.format.unitWidth; }

Status decodeUnitRow(CodecContext& ctx, const Area& units, const StripRows& host) {
  const UnitRowOutput output(ctx, units, host);
  if (ctx.codingState == CodingState::OutputPass) {
    cdcOutputCoefficients(ctx, units.top / ctx.format.unitHeight, output.rows());
  } else if (ctx.sharedTiles.reusing) {
    cdcPutTileRows(ctx, units, output.rows());
    ctx.coder.cost.delivered += divideUp(units.width(), decodingStep(ctx));
  } else {
    TRY(cdcDecodeRow(ctx, output.rows()));
    if (ctx.sharedTiles.keeping) cdcStoreTileRows(ctx, units, output.rows());
  }
  if (ctx.color.whiteIsZero && ctx.frame.sampling.componentCount == 1) {
    invertGrey(output.rows(), ctx.format.blocks.pixelCode);
  }
  output.smpCopyOutputRows();
  ctx.display.shownInFull = ctx.display.displayPasses && units.bottom >= ctx.region.area.bottom;
  return STATUS_CONTINUE;
}

bool readsProgressiveScan(const CodecContext& ctx) {
  return ctx.has(CCF_PROGRESSIVE) && ctx.codingState == CodingState::Decompressing;
}

bool scanDataEnded(const CodecContext& ctx) {
  return ctx.codingState == CodingState::Decompressing && (ctx.coder.earlyEnd || ctx.coder.newScan);
}

// A tile that starts where an earlier one does, and would be decoded the same, puts out its rows instead. The first
// tile's headers have been read with the page's.
Status startTile(CodecContext& ctx, const TileBand& band) {
  cdcEnterTile(ctx, band.tile);
  const ScanHeaders* known = band.tile > 0 ? cdcKnownHeaders(ctx) : nullptr;
  if (band.tile > 0) TRY(readTileHeaders(ctx, band.tile, known));
  if (cdcReuseTileRows(ctx, band) || band.tile == 0) return STATUS_CONTINUE;
  return startTileData(ctx, known);
}

// Units below the region, and so those below the image, are not decoded at all. Nor are those right of the image in
// the last row of units of a tile that is decoded, since nothing of the tile that follows them is wanted. The band's
// rows that the data no longer reaches are filled as its missing units are, so that no strip shows the rows of the one
// before; only their part in the image, since nothing more is read.
Status decodeBand(CodecContext& ctx, const TileBand& band, const StripRows& host) {
  const Area& area = band.area;
  const int32_t bottom = std::min(area.bottom, ctx.region.area.bottom);
  if (area.top >= bottom) return STATUS_CONTINUE;
  if (band.startsTile) TRY(startTile(ctx, band));
  const int32_t unitHeight = ctx.format.unitHeight;
  const int32_t tileEnd = std::min({band.tileArea.bottom, ctx.image.imageHeight, ctx.region.area.bottom});
  const int32_t step = decodingStep(ctx);
  const int32_t lastWidth = std::min(divideUp(area.width(), step) * step, band.codedWidth);
  for (int32_t top = area.top; top < bottom; top += unitHeight) {
    const bool readsOn = top + unitHeight < tileEnd && !scanDataEnded(ctx);
    ctx.strips.chunkWidth = readsOn ? band.codedWidth : lastWidth;
    TRY(decodeUnitRow(ctx, {area.left, top, area.right, std::min(top + unitHeight, bottom)}, host));
  }
  return STATUS_CONTINUE;
}

void beginPass(CodecContext& ctx) {
  Display& display = ctx.display;
  display.displayPasses = !readsProgressiveScan(ctx) || display.showScan;
  display.rowFlags = (display.firstPass ? ROWCB_FIRST_PASS : 0) | (display.lastScan ? ROWCB_LAST_PASS : 0);
  display.passEnded = display.shownInFull = false;
  cdcResetTileCursor(ctx);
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
  const Area& region = ctx.region.area;
  const bool narrowed = region.width() < ctx.image.imageWidth;
  if (narrowed && readsProgressiveScan(ctx) && ctx.scan.componentCount == 1) return ERR_BAD_STRIP;

  // A scan that is not shown goes into the store in one walk, whatever the strips.
  if (readsProgressiveScan(ctx) && !ctx.display.displayPasses) {
    const int32_t bottom = std::min({region.bottom, ctx.image.imageHeight, ctx.strips.tileHeight});
    TRY(cdcDecodeScan(ctx, divideUp(bottom, ctx.format.unitHeight)));
    ctx.display.passEnded = true;
    return STATUS_CONTINUE;
  }

  const StripRows host{rows, ctx.strips.cursor.clippedTo(region)};
  TRY(forEachTileBand(ctx, [&](const TileBand& band) { return decodeBand(ctx, band, host); }));
  if (!host.area.empty()) strip = {host.area.relativeTo(region)};

  cdcNextTile(ctx);
  const bool cutShort = scanDataEnded(ctx) && ctx.strips.tileCount == 1;
  if (!cutShort && !ctx.strips.cursor.empty()) return STATUS_CONTINUE;
  if (readsProgressiveScan(ctx)) {
    ctx.display.passEnded = true;
  } else {
    ctx.codingState = CodingState::Idle;
    strip.dataEnded = cutShort;
  }
  return STATUS_CONTINUE;
}

}  // namespace

// The first two bytes choose. The magics are cut by their pointers: substr may throw, and would bring the C++ runtime
// into a module built without optimisation.
FileKind cdcDetectKind(Bytes start) {
  constexpr size_t CHOOSING_BYTES = 2;
  const ByteReader signature(start);
  if (signature.startsWith("II") || signature.startsWith("MM")) return KIND_TIFF_JPEG;
  const bool proprietary = signature.startsWith({KELM_MAGIC.data(), CHOOSING_BYTES}) ||
                           signature.startsWith({KELM_EXTENDED_MAGIC.data(), CHOOSING_BYTES});
  return proprietary ? KIND_KELM : KIND_JPEG;
}

// Proprietary data inside TIFF is something to be found in the headers, not to be claimed before them.
Status cdcReadHeaders(CodecContext& ctx) {
  const bool claimed = ctx.kindOfFile == KIND_TIFF_KELM && ctx.codingState == CodingState::Idle;
  return claimed ? ERR_INVALID_FILE : readHeaders(ctx);
}

Status cdcStartDecompress(CodecContext& ctx) {
  TRY(readHeaders(ctx));
  if (ctx.scan.componentCount == 0) return ERR_INVALID_FILE;
  TRY(cdcSelectDecoderLayout(ctx));
  TRY(cdcSetStripGeometry(ctx));
  TRY(checkStripTable(ctx));
  TRY(cdcSetupDecoderTables(ctx));

  cdcFindSharedTiles(ctx);
  ctx.codingState = CodingState::Decompressing;
  ScopeExit stopped([&] { ctx.codingState = CodingState::Idle; });
  limitFirstTile(ctx);
  TRY(mkrReadToScanData(ctx));
  TRY(cdcStartBitReader(ctx));
  TRY(cdcSetupRegion(ctx));
  beginPass(ctx);
  stopped.dismiss();
  return STATUS_CONTINUE;
}

Status cdcDecompressRows(CodecContext& ctx, RowPointers rows, Strip& strip) {
  strip = {};
  Status status = STATUS_CONTINUE;
  while (status == STATUS_CONTINUE && strip.empty() && isDecoding(ctx.codingState)) {
    status = decodeStrip(ctx, rows, strip);
  }
  if (status != STATUS_CONTINUE) ctx.codingState = CodingState::Idle;
  return status;
}

void cdcFinish(CodecContext& ctx) {
  ctx.codingState = CodingState::Idle;
  ctx.coder = {};
  ctx.stripTable = {};
  ctx.sharedTiles = {};
  ctx.region = {};
  ctx.frame = {};
  ctx.scan = {};
  ctx.display = {};
}

}  // namespace zokap

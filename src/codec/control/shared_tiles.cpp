#include "codec/control/shared_tiles.h"

#include <algorithm>
#include <cstring>

#include "codec/markers/markers.h"

namespace zokap {
namespace {

bool sameTables(const TableSet& a, const TableSet& b) {
  return a.quantRecords == b.quantRecords && a.dcRecords == b.dcRecords && a.acRecords == b.acRecords &&
         a.quantTable == b.quantTable && a.dcTable == b.dcTable && a.acTable == b.acTable;
}

bool sameFrame(const FrameHeader& a, const FrameHeader& b) {
  return a.declared == b.declared && a.precision == b.precision && a.sampling == b.sampling &&
         a.componentId == b.componentId && a.quantSelector == b.quantSelector && a.dcSelector == b.dcSelector &&
         a.acSelector == b.acSelector;
}

bool sameScan(const ScanDescriptor& a, const ScanDescriptor& b) {
  return a.components == b.components && a.componentCount == b.componentCount && a.ss == b.ss && a.se == b.se &&
         a.ah == b.ah && a.al == b.al;
}

StreamSetting settingOf(const CodecContext& ctx) { return {ctx.tables, ctx.frame, ctx.scan, ctx.restartInterval}; }

bool isSettingOf(const StreamSetting& setting, const CodecContext& ctx) {
  return sameTables(setting.tables, ctx.tables) && sameFrame(setting.frame, ctx.frame) &&
         sameScan(setting.scan, ctx.scan) && setting.restartInterval == ctx.restartInterval;
}

// The bit reader may have looked at both bytes of a marker, one of which it left in the input.
constexpr int64_t LOOKED_AHEAD = MARKER_SIZE;

// Where the input would end for the tile: its data, or the position that no stream passes.
int64_t dataEnd(const CodecContext& ctx, int32_t tile) {
  const StripTable& table = ctx.stripTable;
  return std::min<int64_t>(int64_t{table.stripOffsets[tile]} + table.stripByteCounts[tile], MAX_POSITION);
}

// The decoding of the tile before counts only if it met no end of its data, not even the end of its byte count, and
// left the tables and headers as they were, so that decoding the same bytes again would find everything as it did.
void endKeeping(CodecContext& ctx) {
  KeptTile& kept = ctx.keptTile;
  if (!kept.keeping) return;
  kept.keeping = false;
  kept.readTo = bufTell(ctx.input);
  kept.complete = !ctx.coder.earlyEnd && !ctx.coder.newScan && kept.readTo + LOOKED_AHEAD <= ctx.input.limit &&
                  isSettingOf(kept.setting, ctx);
}

bool fitsKeptRows(const CodecContext& ctx, const TileBand& band) {
  const KeptTile& kept = ctx.keptTile;
  const Area visible = band.tileArea.clippedTo(ctx.image.area());
  return kept.complete && ctx.stripTable.stripOffsets[band.tile] == kept.offset &&
         dataEnd(ctx, band.tile) >= kept.readTo + LOOKED_AHEAD && visible.width() <= kept.width &&
         visible.height() <= kept.height;
}

// The first byte of the stored pixel at x, y of the image, in the tile at hand.
uint8_t* keptPixel(const CodecContext& ctx, int32_t x, int32_t y) {
  const PixelCode code = ctx.format.blocks.pixelCode;
  const KeptTile& kept = ctx.keptTile;
  const size_t row = static_cast<size_t>(y % ctx.strips.tileHeight) * pixelBytes(code, kept.width);
  return kept.pixels.data() + row + pixelBytes(code, x % ctx.strips.tileWidth);
}

// Just what the drivers write, which is neither the fourth byte of PIX_BGR32 nor, for lossless data, the upper half of
// the byte in which an odd last pixel of PIX_GREY12 ends.
void putPixels(const CodecContext& ctx, const uint8_t* from, uint8_t* to, int count) {
  constexpr size_t BGR = 3;
  constexpr uint8_t LOW_HALF = 0x0F;
  const PixelCode code = ctx.format.blocks.pixelCode;
  if (code == PIX_BGR32) {
    for (int x = 0; x < count; ++x) std::memcpy(to + pixelBytes(code, x), from + pixelBytes(code, x), BGR);
    return;
  }
  const size_t bytes = pixelBytes(code, count);
  const bool halfLast = code == PIX_GREY12 && count % 2 != 0 && ctx.has(CCF_LOSSLESS);
  std::memcpy(to, from, halfLast ? bytes - 1 : bytes);
  if (halfLast) to[bytes - 1] = static_cast<uint8_t>((to[bytes - 1] & ~LOW_HALF) | (from[bytes - 1] & LOW_HALF));
}

}  // namespace

bool cdcReuseTileRows(CodecContext& ctx, const TileBand& band) {
  KeptTile& kept = ctx.keptTile;
  endKeeping(ctx);
  kept.reusing = fitsKeptRows(ctx, band);
  // Decoding another tile changes what the rows were decoded under.
  kept.complete = kept.reusing;
  return kept.reusing;
}

void cdcKeepTileRows(CodecContext& ctx, const TileBand& band) {
  KeptTile& kept = ctx.keptTile;
  const StripTable& table = ctx.stripTable;
  const int32_t next = band.tile + 1;
  kept.keeping = band.tile > 0 && next < ctx.strips.tileCount && static_cast<uint32_t>(next) < table.stripCount &&
                 table.stripOffsets[next] == table.stripOffsets[band.tile] && ctx.region.area == ctx.image.area() &&
                 ctx.display.displayPasses;
  if (!kept.keeping) return;

  const Area visible = band.tileArea.clippedTo(ctx.image.area());
  const CheckedSize bytes = CheckedSize(pixelBytes(ctx.format.blocks.pixelCode, visible.width())) * visible.height();
  if (!bytes.atMost(kept.pixels.size())) kept.pixels = HeapArray<uint8_t>::zeroed(bytes);
  // Without the memory, the next tile is decoded as well.
  kept.keeping = static_cast<bool>(kept.pixels);
  kept.width = visible.width();
  kept.height = visible.height();
  kept.offset = table.stripOffsets[band.tile];
  kept.setting = settingOf(ctx);
}

void cdcStoreTileRows(CodecContext& ctx, const Area& units, const OutputRows& rows) {
  const PixelCode code = ctx.format.blocks.pixelCode;
  for (int y = 0; y < rows.rowCount; ++y) {
    std::memcpy(keptPixel(ctx, units.left, units.top + y), rows.start(y, code), pixelBytes(code, rows.columns()));
  }
}

void cdcPutTileRows(const CodecContext& ctx, const Area& units, const OutputRows& rows) {
  const PixelCode code = ctx.format.blocks.pixelCode;
  for (int y = 0; y < rows.rowCount; ++y) {
    putPixels(ctx, keptPixel(ctx, units.left, units.top + y), rows.start(y, code), rows.columns());
  }
}

}  // namespace zokap

#include "codec/control/shared_tiles.h"

#include <algorithm>
#include <cstring>
#include <utility>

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

constexpr int OFFSET_SHIFT = 32;

// A tile's offset and its number in one value, so that sorting brings the tiles of each offset together, in order.
uint64_t startOf(const StripTable& table, int32_t tile) {
  return uint64_t{table.stripOffsets[tile]} << OFFSET_SHIFT | static_cast<uint32_t>(tile);
}

// The decoding of the tile at hand counts only if it met no end of its data, not even the end of its byte count, and
// left the tables and headers as they were, so that decoding the same bytes again would find everything as it did.
// After the last tile of a group, nothing takes its rows.
void endTile(CodecContext& ctx) {
  SharedTiles& shared = ctx.sharedTiles;
  if (!shared.inGroup()) return;
  KeptRows& kept = shared.kept();
  if (shared.keeping) {
    kept.readTo = bufTell(ctx.input);
    kept.complete = !ctx.coder.earlyEnd && !ctx.coder.newScan && kept.readTo + LOOKED_AHEAD <= ctx.input.limit &&
                    isSettingOf(shared.setting, ctx);
  }
  shared.keeping = false;
  if (!shared.laterInGroup()) shared.release();
}

// Whether the rows kept are whole, were decoded under the setting at hand, and hold the part of the tile in the image.
bool rowsServe(const CodecContext& ctx, const KeptRows& kept, const TileBand& band) {
  const Area visible = band.tileArea.clippedTo(ctx.image.area());
  return kept.complete && kept.generation == ctx.sharedTiles.generation && visible.width() <= kept.width &&
         visible.height() <= kept.height;
}

// The tile's stream would be decoded under the setting that the rows were decoded under: the context is in that
// setting, and reading the same tables and headers again leaves it so. Its data must also take in all that decoding
// them read.
bool fitsKeptRows(const CodecContext& ctx, const TileBand& band) {
  const SharedTiles& shared = ctx.sharedTiles;
  if (!shared.inGroup()) return false;
  const KeptRows& kept = shared.kept();
  return rowsServe(ctx, kept, band) && dataEnd(ctx, band.tile) >= kept.readTo + LOOKED_AHEAD &&
         isSettingOf(shared.setting, ctx);
}

// The first byte of the stored pixel at x, y of the image, in the tile at hand.
uint8_t* keptPixel(const CodecContext& ctx, int32_t x, int32_t y) {
  const PixelCode code = ctx.format.blocks.pixelCode;
  const KeptRows& kept = ctx.sharedTiles.kept();
  const size_t row = static_cast<size_t>(y % ctx.strips.tileHeight) * pixelBytes(code, kept.width);
  return kept.pixels + row + pixelBytes(code, x % ctx.strips.tileWidth);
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

void cdcFindSharedTiles(CodecContext& ctx) {
  ctx.sharedTiles = {};
  const int32_t tiles = ctx.strips.tileCount;
  if (tiles < 2) return;
  HeapArray<uint64_t> starts = HeapArray<uint64_t>::uninitialised(tiles);
  HeapArray<int32_t> groupOf = HeapArray<int32_t>::uninitialised(tiles);
  if (!starts || !groupOf) return;
  for (int32_t tile = 0; tile < tiles; ++tile) starts[tile] = startOf(ctx.stripTable, tile);
  std::sort(starts.begin(), starts.end());

  int32_t groups = 0;
  for (int32_t first = 0, end = 0; first < tiles; first = end) {
    while (end < tiles && starts[end] >> OFFSET_SHIFT == starts[first] >> OFFSET_SHIFT) ++end;
    const int32_t group = end - first > 1 ? groups++ : SharedTiles::NO_GROUP;
    for (int32_t i = first; i < end; ++i) groupOf[static_cast<uint32_t>(starts[i])] = group;
  }
  if (groups == 0) return;
  HeapArray<KeptRows> kept = HeapArray<KeptRows>::zeroed(groups);
  if (!kept) return;
  for (int32_t tile = 0; tile < tiles; ++tile) {
    if (groupOf[tile] != SharedTiles::NO_GROUP) kept[groupOf[tile]].lastUse = tile;
  }
  ctx.sharedTiles = SharedTiles(std::move(groupOf), std::move(kept));
}

bool cdcReuseTileRows(CodecContext& ctx, const TileBand& band) {
  SharedTiles& shared = ctx.sharedTiles;
  endTile(ctx);
  shared.enter(band.tile);
  shared.reusing = fitsKeptRows(ctx, band);
  // Like a tile that is decoded, it starts afresh, however the data of the tile before ended.
  if (shared.reusing) ctx.coder.earlyEnd = false;
  return shared.reusing;
}

void cdcKeepTileRows(CodecContext& ctx, const TileBand& band) {
  SharedTiles& shared = ctx.sharedTiles;
  shared.keeping = false;
  if (!shared.laterInGroup() || band.tile == 0) return;
  if (!(ctx.region.area == ctx.image.area()) || !ctx.display.displayPasses) return;
  // Rows decoded under another setting serve no tile that starts under this one.
  if (!isSettingOf(shared.setting, ctx)) {
    shared.setting = settingOf(ctx);
    ++shared.generation;
  }
  KeptRows& kept = shared.kept();
  // A tile that they would serve was decoded because its own data end too soon. They serve the tiles whose data do not.
  if (rowsServe(ctx, kept, band)) return;

  const Area visible = band.tileArea.clippedTo(ctx.image.area());
  const CheckedSize bytes = CheckedSize(pixelBytes(ctx.format.blocks.pixelCode, visible.width())) * visible.height();
  // Without the memory, later tiles are decoded as well.
  if (!shared.hold(bytes)) return;
  kept.width = visible.width();
  kept.height = visible.height();
  kept.generation = shared.generation;
  kept.complete = false;
  shared.keeping = true;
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

#include "codec/control/shared_tiles.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "codec/markers/markers.h"

namespace zokap {
namespace {

bool sameTables(const TableSet& a, const TableSet& b) {
  return a.quantRecords == b.quantRecords && a.dcRecords == b.dcRecords && a.acRecords == b.acRecords &&
         a.quantTable == b.quantTable && a.dcTable == b.dcTable && a.acTable == b.acTable;
}

// The references of a copy of the tables still point at the records of the context, or at default tables. What they
// pointed at when the copy was made is the copy's record in the same place.
template <class Table>
const Table* asCopied(const Table* reference, const std::array<Table, TABLE_SLOTS>& records,
                      const std::array<Table, TABLE_SLOTS>& copied) {
  for (int slot = 0; slot < TABLE_SLOTS; ++slot) {
    if (reference == &records[slot]) return &copied[slot];
  }
  return reference;
}

template <class Table>
bool sameTable(const Table* a, const Table* b) {
  return a == b || (a != nullptr && b != nullptr && *a == *b && a->defined == b->defined);
}

// Whether the tables that the data is decoded with, those that the frame's components refer to, are alike in a copy
// and in the context. Those that nothing refers to make no difference.
bool sameSelectedTables(const TableSet& copy, const TableSet& tables, int components) {
  for (int i = 0; i < components; ++i) {
    const bool same =
        sameTable(asCopied(copy.quantTable[i], tables.quantRecords, copy.quantRecords), tables.quantTable[i]) &&
        sameTable(asCopied(copy.dcTable[i], tables.dcRecords, copy.dcRecords), tables.dcTable[i]) &&
        sameTable(asCopied(copy.acTable[i], tables.acRecords, copy.acRecords), tables.acTable[i]);
    if (!same) return false;
  }
  return true;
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

// Whether data that begins in the setting decodes as it does in the context's. The identifiers and table selectors of
// the frame have done their part once the scan header is read, and tables that no component refers to do none.
bool decodesAlike(const StreamSetting& setting, const CodecContext& ctx) {
  const FrameHeader& frame = setting.frame;
  return frame.declared == ctx.frame.declared && frame.precision == ctx.frame.precision &&
         frame.sampling == ctx.frame.sampling && sameScan(setting.scan, ctx.scan) &&
         setting.restartInterval == ctx.restartInterval &&
         sameSelectedTables(setting.tables, ctx.tables, frame.sampling.componentCount);
}

void enterSetting(CodecContext& ctx, const StreamSetting& setting) {
  ctx.tables = setting.tables;
  ctx.frame = setting.frame;
  ctx.scan = setting.scan;
  ctx.restartInterval = setting.restartInterval;
}

// Where the tile's data ends by its count, or the position that no stream passes.
int64_t dataEnd(const StripTable& table, int32_t tile) {
  return std::min<int64_t>(int64_t{table.stripOffsets[tile]} + table.stripByteCounts[tile], MAX_POSITION);
}

constexpr int OFFSET_SHIFT = 32;

// A tile's offset and its number in one value, so that sorting brings the tiles of each offset together, in order.
uint64_t startOf(const StripTable& table, int32_t tile) {
  return uint64_t{table.stripOffsets[tile]} << OFFSET_SHIFT | static_cast<uint32_t>(tile);
}

uint32_t offsetOf(uint64_t start) { return static_cast<uint32_t>(start >> OFFSET_SHIFT); }
int32_t tileOf(uint64_t start) { return static_cast<int32_t>(static_cast<uint32_t>(start)); }

// The tiles at one offset all read as far as the longest of their counts, but none beyond the next greater offset on
// the page, where another tile's data begins: the tiles of a sound file do not overlap, so this is where their data
// ends too. All that a page reads then lies within the file once.
void limitCounts(StripTable& table, std::span<const uint64_t> starts, int32_t first, int32_t end) {
  const uint32_t offset = offsetOf(starts[first]);
  int64_t longest = offset;
  for (int32_t i = first; i < end; ++i) longest = std::max(longest, dataEnd(table, tileOf(starts[i])));
  const int64_t next = static_cast<size_t>(end) < starts.size() ? offsetOf(starts[end]) : MAX_POSITION;
  const auto count = static_cast<uint32_t>(std::max<int64_t>(std::min(longest, next) - offset, 0));
  for (int32_t i = first; i < end; ++i) table.stripByteCounts[tileOf(starts[i])] = count;
}

// After the last tile of a group, nothing takes its rows or its segments' effect. The rows of a tile that was decoded
// serve the tiles whose data begins in a setting that decodes alike. When its data changed nothing, it leaves each of
// them in the setting that its segments gave it; otherwise only the same setting will do, and it leaves the context as
// the decoded tile left it.
void endTile(CodecContext& ctx) {
  SharedTiles& shared = ctx.sharedTiles;
  if (!shared.inGroup()) return;
  KeptRows& kept = shared.kept();
  if (shared.keeping) {
    kept.changes = !isSettingOf(kept.settings[0], ctx);
    kept.settings[1] = settingOf(ctx);
    kept.complete = true;
  }
  shared.keeping = false;
  if (!shared.laterInGroup()) shared.releaseHeaders();
  if (!shared.laterInGroup() || !kept.complete) shared.release();
}

// Whether the rows kept are whole, were decoded from data that began in a setting that decodes as the one at hand does,
// and hold the part of the tile in the image.
bool fitsKeptRows(const CodecContext& ctx, const TileBand& band) {
  const SharedTiles& shared = ctx.sharedTiles;
  if (!shared.inGroup()) return false;
  const KeptRows& kept = shared.kept();
  const Area visible = band.tileArea.clippedTo(ctx.image.area());
  return kept.complete && visible.width() <= kept.width && visible.height() <= kept.height &&
         decodesAlike(kept.settings[0], ctx) && (!kept.changes || isSettingOf(kept.settings[0], ctx));
}

// A tile that is decoded keeps its rows if a later tile starts at the same offset. Not the first tile's, whose stream
// may have been read from elsewhere; and none without the memory or past the budget, for a region, or for progressive
// data.
void keepTileRows(CodecContext& ctx, const TileBand& band) {
  SharedTiles& shared = ctx.sharedTiles;
  if (!shared.laterInGroup() || band.tile == 0) return;
  if (!(ctx.region.area == ctx.image.area()) || !ctx.display.displayPasses || ctx.has(CCF_PROGRESSIVE)) return;
  const Area visible = band.tileArea.clippedTo(ctx.image.area());
  if (!shared.hold(CheckedSize(pixelBytes(ctx.format.blocks.pixelCode, visible.width())) * visible.height())) return;
  KeptRows& kept = shared.kept();
  kept.settings[0] = settingOf(ctx);
  kept.width = visible.width();
  kept.height = visible.height();
  kept.complete = false;
  shared.keeping = true;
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
    while (end < tiles && offsetOf(starts[end]) == offsetOf(starts[first])) ++end;
    limitCounts(ctx.stripTable, starts.span(), first, end);
    const int32_t group = end - first > 1 ? groups++ : SharedTiles::NO_GROUP;
    for (int32_t i = first; i < end; ++i) groupOf[tileOf(starts[i])] = group;
  }
  HeapArray<KeptRows> kept = groups > 0 ? HeapArray<KeptRows>::zeroed(groups) : HeapArray<KeptRows>{};
  if (kept) {
    for (int32_t tile = 0; tile < tiles; ++tile) {
      if (groupOf[tile] != SharedTiles::NO_GROUP) kept[groupOf[tile]].lastUse = tile;
    }
    ctx.sharedTiles = SharedTiles(std::move(groupOf), std::move(kept));
  }
}

void cdcEnterTile(CodecContext& ctx, int32_t tile) {
  endTile(ctx);
  ctx.sharedTiles.enter(tile);
}

const ScanHeaders* cdcKnownHeaders(const CodecContext& ctx) {
  const SharedTiles& shared = ctx.sharedTiles;
  const ScanHeaders* headers = shared.inGroup() ? shared.kept().headers : nullptr;
  return headers != nullptr && headers->complete ? headers : nullptr;
}

ScanHeaders* cdcHeadersToKeep(CodecContext& ctx) {
  SharedTiles& shared = ctx.sharedTiles;
  if (!shared.laterInGroup() || ctx.has(CCF_PROGRESSIVE)) return nullptr;
  return shared.holdHeaders();
}

bool cdcReuseTileRows(CodecContext& ctx, const TileBand& band) {
  SharedTiles& shared = ctx.sharedTiles;
  shared.reusing = fitsKeptRows(ctx, band);
  if (!shared.reusing) {
    keepTileRows(ctx, band);
    return false;
  }
  // Like a tile that is decoded, it starts afresh, however the data of the tile before ended, and leaves the setting
  // that decoding it would leave.
  ctx.coder.earlyEnd = false;
  const KeptRows& kept = shared.kept();
  if (kept.changes) enterSetting(ctx, kept.settings[1]);
  return true;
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

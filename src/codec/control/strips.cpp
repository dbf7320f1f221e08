/*
 * Steps a cursor over the image strip by strip and cuts each strip into the parts that lie in
 * single tiles. The next strip is worked out from the cursor alone, so the walk has no other
 * state, but the strip and tile sizes must be settled first and stay fixed until it ends.
 */
#include "codec/control/strips.h"

#include <algorithm>

namespace zokap {
namespace {

// The walk finishes one block of the image before it enters the next. A block is a tile, or a strip if that is larger.
Area blockAround(const CodecContext& ctx, int32_t x, int32_t y) {
  const int32_t width = std::max(ctx.strips.stripWidth, ctx.strips.tileWidth);
  const int32_t height = std::max(ctx.strips.stripHeight, ctx.strips.tileHeight);
  const int32_t left = x - x % width;
  const int32_t top = y - y % height;
  return Area{left, top, left + width, top + height}.clippedTo(ctx.image.area());
}

Area stripAt(const CodecContext& ctx, int32_t x, int32_t y) {
  // Clipping to the block keeps a strip from running into the next tile when the tile is no
  // multiple of it.
  return Area{x, y, x + ctx.strips.stripWidth, y + ctx.strips.stripHeight}.clippedTo(blockAround(ctx, x, y));
}

Area stripAfter(const CodecContext& ctx, const Area& strip) {
  const Area block = blockAround(ctx, strip.left, strip.top);
  // Right, then down, then to the next block. With 64 by 64 tiles and strips of 32 by 16, the
  // strip at 32, 0 leads to 0, 16, and the one at 32, 48 to 64, 0.
  if (strip.right < block.right) return stripAt(ctx, strip.right, strip.top);
  if (strip.bottom < block.bottom) return stripAt(ctx, block.left, strip.bottom);
  if (block.right < ctx.image.imageWidth) return stripAt(ctx, block.right, block.top);
  return block.bottom < ctx.image.imageHeight ? stripAt(ctx, 0, block.bottom) : Area{};
}

}  // namespace

void cdcResetTileCursor(CodecContext& ctx) { ctx.strips.cursor = stripAt(ctx, 0, 0); }

void cdcNextTile(CodecContext& ctx) { ctx.strips.cursor = stripAfter(ctx, ctx.strips.cursor); }

TileBand cdcTileBand(const CodecContext& ctx, int32_t tileColumn, int32_t tileRow) {
  const StripGeometry& strips = ctx.strips;
  const int32_t left = tileColumn * strips.tileWidth;
  const int32_t top = tileRow * strips.tileHeight;
  const Area tile{left, top, left + strips.tileWidth, top + strips.tileHeight};
  const Area visible = tile.clippedTo(ctx.image.area());
  // Ends are compared with the visible part, as a band never passes the image. In an image 100
  // wide, the band from 96 to 100 ends a tile that reaches 128, so its coded width is 32.
  const Area area = visible.clippedTo(strips.cursor);
  return {.tile = tileRow * strips.tilesAcross + tileColumn,
          .tileArea = tile,
          .area = area,
          .codedWidth = (area.right == visible.right ? tile.right : area.right) - area.left,
          .startsTile = area.left == left && area.top == top,
          .endsTile = area.right == visible.right && area.bottom == visible.bottom};
}

Status cdcAllocStripArrays(StripTable& table, uint32_t count) {
  table = {HeapArray<uint32_t>::zeroed(count), HeapArray<uint32_t>::zeroed(count), count};
  if (table.stripOffsets && table.stripByteCounts) return STATUS_CONTINUE;
  // Also frees the one array that may have been allocated.
  table = {};
  return ERR_NO_MEMORY;
}

}  // namespace zokap

// The walk over an image, strip by strip and within a strip tile by tile, in the order of the coded data.
// Also the table that locates the tiles of TIFF-headed data.
#pragma once

#include "codec/context.h"

namespace zokap {

// Puts `strips.cursor` on the image's first strip.
void cdcResetTileCursor(CodecContext& ctx);

// Moves it on to the next. Behind the last strip it is empty.
void cdcNextTile(CodecContext& ctx);

// The part of a strip that lies in one tile.
struct TileBand {
  int32_t tile = 0;  // Counted row by row.
  Area tileArea;     // As it is coded, so it may pass the image's edges.
  Area area;
  int32_t codedWidth = 0;  // At the image's right edge this takes in the rest of the tile.
  bool startsTile = false;
  bool endsTile = false;
};

TileBand cdcTileBand(const CodecContext& ctx, int32_t tileColumn, int32_t tileRow);

// Visits the bands of the strip at the cursor, until one fails.
template <typename Visit>
Status forEachTileBand(const CodecContext& ctx, Visit visit) {
  const StripGeometry& strips = ctx.strips;
  const Area& strip = strips.cursor;
  for (int32_t row = strip.top / strips.tileHeight; row * strips.tileHeight < strip.bottom; ++row) {
    for (int32_t column = strip.left / strips.tileWidth; column * strips.tileWidth < strip.right; ++column) {
      TRY(visit(cdcTileBand(ctx, column, row)));
    }
  }
  return STATUS_CONTINUE;
}

// Makes a zeroed table of `count` strips.
Status cdcAllocStripArrays(StripTable& table, uint32_t count);

}  // namespace zokap

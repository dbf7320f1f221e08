// How an image is cut up for coding: into strips of host rows, tiles and rows of coding units.
// Also the table that locates the tiles of TIFF-headed data.
#pragma once

#include <algorithm>

#include "codec/control/control.h"

namespace zokap {

// The part of a strip that lies in one tile. Ends are exclusive and clipped to the image.
struct TileBand {
  int32_t tile = 0;  // Counted row by row.
  int32_t left = 0;
  int32_t right = 0;
  int32_t top = 0;
  int32_t bottom = 0;
  bool startsTile = false;
  bool endsTile = false;
};

// The strip at `strips.stripTop`.
Strip cdcCurrentStrip(const CodecContext& ctx);

// Visits the bands of a strip in the order in which they are coded, until one fails.
template <typename Visit>
Status forEachTileBand(const CodecContext& ctx, Strip strip, Visit visit) {
  const StripGeometry& strips = ctx.strips;
  const int32_t stripBottom = strip.top + strip.rowCount;
  TileBand band{.bottom = strip.top};
  while (band.bottom < stripBottom) {
    const int32_t tileRow = band.bottom / strips.tileHeight;
    const int32_t tileBottom = std::min((tileRow + 1) * strips.tileHeight, ctx.image.imageHeight);
    band.top = band.bottom;
    band.bottom = std::min(tileBottom, stripBottom);
    band.startsTile = band.top % strips.tileHeight == 0;
    band.endsTile = band.bottom == tileBottom;
    for (int32_t column = 0; column < strips.tilesAcross; ++column) {
      band.tile = tileRow * strips.tilesAcross + column;
      band.left = column * strips.tileWidth;
      band.right = std::min(band.left + strips.tileWidth, ctx.image.imageWidth);
      TRY(visit(band));
    }
  }
  return STATUS_CONTINUE;
}

// Makes a zeroed table of `count` strips.
Status cdcAllocStripArrays(StripTable& table, uint32_t count);

}  // namespace zokap

// Tiles of a TIFF page that point at one stream. A tile that a later one shares its stream with keeps its rows, and
// the later one puts them out again instead of decoding the same bytes once more.
#pragma once

#include "codec/context.h"
#include "codec/control/strips.h"

namespace zokap {

// When the page starts: groups the tiles by their offsets. Without the memory no tile keeps its rows.
void cdcFindSharedTiles(CodecContext& ctx);

// At the corner of a tile, before anything of it is read: ends the tile before, and tells whether this one is put out
// from the rows that its group keeps. It is when they were decoded under the setting that it would start with, its
// data take in all that decoding them read, and it needs no more rows or columns of them.
bool cdcReuseTileRows(CodecContext& ctx, const TileBand& band);

// Once the decoding of a tile has begun: keeps its rows if a later tile starts at the same offset. Not the first
// tile's, whose stream may have been read from elsewhere; and none without the memory, or for a region.
void cdcKeepTileRows(CodecContext& ctx, const TileBand& band);

// Stores the rows that the driver has just written for a row of units, and puts them out again for a tile that reuses
// them. `units` lies in the image, and the rows hold all of it.
void cdcStoreTileRows(CodecContext& ctx, const Area& units, const OutputRows& rows);
void cdcPutTileRows(const CodecContext& ctx, const Area& units, const OutputRows& rows);

}  // namespace zokap

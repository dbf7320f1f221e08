// Tiles of a TIFF page that point at one stream. A tile that a later one shares its stream with keeps its rows, and
// the later one puts them out again instead of decoding the same bytes once more.
#pragma once

#include "codec/context.h"
#include "codec/control/strips.h"

namespace zokap {

// When the page starts: groups the tiles by their offsets, and gives all tiles of a group the longest of their counts,
// cut at the next greater offset. Without the memory to sort them, no count is cut; without the memory for groups, no
// tile keeps its rows.
void cdcFindSharedTiles(CodecContext& ctx);

// At the corner of a tile, before anything of it is read: ends the tile before, and makes this one the tile at hand.
void cdcEnterTile(CodecContext& ctx, int32_t tile);

// What the segments before the tile's data did, when another tile at its offset read them; otherwise null.
const ScanHeaders* cdcKnownHeaders(const CodecContext& ctx);

// Where to note what they do while the tile reads them, when a later tile at its offset may take it; otherwise null.
ScanHeaders* cdcHeadersToKeep(CodecContext& ctx);

// Once the tile's segments are read or taken, before its data is: tells whether the tile is put out from the rows that
// its group keeps. It is when they were decoded from data that began in a setting that decodes as the context's does,
// and it needs no more rows or columns of them; the context then takes the setting that decoding them would leave.
// Otherwise the tile is decoded, and keeps its rows if a later tile of its group may take them.
bool cdcReuseTileRows(CodecContext& ctx, const TileBand& band);

// Stores the rows that the driver has just written for a row of units, and puts them out again for a tile that reuses
// them. `units` lies in the image, and the rows hold all of it.
void cdcStoreTileRows(CodecContext& ctx, const Area& units, const OutputRows& rows);
void cdcPutTileRows(const CodecContext& ctx, const Area& units, const OutputRows& rows);

}  // namespace zokap

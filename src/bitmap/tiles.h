// Tiled storage: whole rows spread over several mappings, for images that do not fit into one.
// The host builds and reads the same table.
#pragma once

#include <cstdint>

#include "bitmap/mapping.h"
#include "runtime/status.h"

namespace zokap {

using Tile = Mapping;

// A global block at the record's `data`; the tiles follow it.
struct TileTable {
  uint32_t tileCount;
  uint32_t rowsPerTile;  // the last tile holds what remains

  Tile* tiles() { return reinterpret_cast<Tile*>(this + 1); }
};

static_assert(sizeof(void*) != 4 || (sizeof(TileTable) == 8 && sizeof(Tile) == 8));

inline TileTable* bmpTileTable(const BitmapRecord* bitmap) { return static_cast<TileTable*>(bitmap->data); }

inline uint8_t* bmpTileRow(const BitmapRecord* bitmap, uint32_t row) {
  TileTable* table = bmpTileTable(bitmap);
  return table->tiles()[row / table->rowsPerTile].view + size_t{row % table->rowsPerTile} * bitmap->bytesPerLine;
}

// Maps tiles of 64 MB or, while the system should be able to hold the image, ever smaller ones. Sets no flags.
Status bmpAllocateTiles(BitmapRecord* bitmap);

// Maps tiles of at most `tileBytes`, but of at least one row. A failure leaves none behind.
Status bmpMapTiles(BitmapRecord* bitmap, uint32_t tileBytes);

Status bmpResizeTiles(BitmapRecord* bitmap, int32_t height);
void bmpFreeTiles(BitmapRecord* bitmap);

// Whether physical memory and the paging file have that much room between them.
bool bmpMemoryAvailable(uint64_t bytes);

// Copy bytes from a pixel on, through as many rows and tiles as they reach.
void bmpReadTiles(BitmapRecord* bitmap, void* buffer, uint32_t row, uint32_t column, uint32_t bytes);
void bmpWriteTiles(BitmapRecord* bitmap, const void* buffer, uint32_t row, uint32_t column, uint32_t bytes);

}  // namespace zokap

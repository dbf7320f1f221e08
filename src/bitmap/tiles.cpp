/*
 * Spreads the rows of a bitmap over several mappings and lets callers address them as one image.
 * `Tiling` computes how a height divides, while the table at `data` records the mappings that
 * exist. Adding and dropping tiles keep `tileCount` in step with them, so a change that fails
 * halfway can be undone from the table alone. Reading and writing share one walk that cuts a byte
 * range at the ends of tiles.
 */
#include "bitmap/tiles.h"

#include <algorithm>
#include <cstring>

#include "bitmap/pixels.h"
#include "bitmap/sizes.h"
#include "platform/memory_status.h"
#include "runtime/checked.h"
#include "runtime/memory.h"

namespace zokap {
namespace {

constexpr uint32_t LARGEST_TILE_BYTES = 64 << 20;
constexpr uint32_t SMALLEST_TILE_ROWS = 8;

// How an image of some height divides into tiles.
struct Tiling {
  uint32_t height;
  uint32_t rowsPerTile;
  uint32_t bytesPerLine;

  // Rounds up: 100 rows at 32 per tile make 4 tiles.
  uint32_t count() const { return (height + rowsPerTile - 1) / rowsPerTile; }
  // `tile` must be below count(), or the subtraction wraps. In the same example tile 3 starts at
  // row 96 and holds 4 rows.
  uint32_t bytesOf(uint32_t tile) const { return std::min(rowsPerTile, height - tile * rowsPerTile) * bytesPerLine; }
};

// Makes a new table when `table` is null. The block may move, so after a success the old pointer
// must not be used.
TileTable* resizeTable(TileTable* table, uint32_t tileCount) {
  const CheckedSize bytes = CheckedSize(tileCount) * sizeof(Tile) + sizeof(TileTable);
  return bytes.fits() ? static_cast<TileTable*>(gmemRealloc(table, bytes.value())) : nullptr;
}

// `tileCount` follows the tiles that exist, also when one of them cannot be mapped.
bool addTiles(TileTable* table, const Tiling& tiling) {
  for (; table->tileCount < tiling.count(); ++table->tileCount) {
    Tile& tile = table->tiles()[table->tileCount];
    tile = bmpCreateMapping(tiling.bytesOf(table->tileCount));
    if (!tile.view) return false;
  }
  return true;
}

void dropTiles(TileTable* table, uint32_t keep) {
  while (table->tileCount > keep) bmpReleaseMapping(table->tiles()[--table->tileCount]);
}

// Remaps a tile only if its size differs between the two tilings. Going from 100 to 110 rows at 32
// per tile, tile 3 grows from 4 rows to 14.
bool refitTile(TileTable* table, uint32_t index, const Tiling& before, const Tiling& after) {
  Tile& tile = table->tiles()[index];
  return before.bytesOf(index) == after.bytesOf(index) ||
         bmpResizeMapping(tile, before.bytesOf(index), after.bytesOf(index));
}

bool growTiles(BitmapRecord* bitmap, const Tiling& before, const Tiling& after) {
  TileTable* table = bmpTileTable(bitmap);
  if (after.count() > before.count()) {
    table = resizeTable(table, after.count());
    if (!table) return false;
    // Stored at once, since the old address may no longer be valid even if a later step fails.
    bitmap->data = table;
  }
  // The old last tile is refitted after the new ones exist, so that dropping the new ones is
  // enough to undo a failure. From 100 to 200 rows at 32 per tile, tiles 4 to 6 are added and then
  // tile 3 grows from 4 rows to 32.
  if (addTiles(table, after) && refitTile(table, before.count() - 1, before, after)) return true;
  dropTiles(table, before.count());
  return false;
}

// Calls copy(address in a tile, bytes done so far, bytes) for each tile that the range reaches.
template <class Copy>
void forEachTileSpan(const BitmapRecord* bitmap, uint32_t row, uint32_t column, uint32_t bytes, Copy copy) {
  const uint32_t rowsPerTile = bmpTileTable(bitmap)->rowsPerTile;
  // Only the first span can begin inside a row; the loop clears this offset for the later ones.
  uint32_t skipped = bmpPixelBytes(bitmap->bitsPerPixel, column);
  for (uint32_t done = 0; done < bytes; skipped = 0) {
    const uint32_t rowsLeft = rowsPerTile - row % rowsPerTile;
    // Rows lie end to end within a tile, so a span may cross them. With 32 rows per tile and 100
    // bytes per line, a start at row 30, byte 20 allows 180 bytes before tile 1 takes over.
    const uint32_t span = std::min(bytes - done, rowsLeft * bitmap->bytesPerLine - skipped);
    copy(bmpTileRow(bitmap, row) + skipped, done, span);
    done += span;
    row += rowsLeft;
  }
}

}  // namespace

bool bmpMemoryAvailable(uint64_t bytes) { return platform::availableMemory() >= bytes; }

Status bmpAllocateTiles(BitmapRecord* bitmap) {
  // With memory to spare, a failure means that the address space is fragmented, and smaller tiles may find room.
  const bool worthRetrying = bmpMemoryAvailable(uint64_t{bitmap->bytesPerLine} * bmpHeight(bitmap));
  for (uint32_t tileBytes = LARGEST_TILE_BYTES;; tileBytes /= 2) {
    const Status result = bmpMapTiles(bitmap, tileBytes);
    // Ends the halving once a tile holds 8 rows or fewer: with lines of 4 MB, 32 MB is the last
    // size tried.
    const bool isSmallest = tileBytes <= uint64_t{SMALLEST_TILE_ROWS} * bitmap->bytesPerLine;
    if (result == STATUS_OK || !worthRetrying || isSmallest) return result;
  }
}

Status bmpMapTiles(BitmapRecord* bitmap, uint32_t tileBytes) {
  if (bitmap->height < 1 || bitmap->bytesPerLine == 0) return ERR_NO_BITMAP;
  const Tiling tiling{bmpHeight(bitmap), std::max(tileBytes / bitmap->bytesPerLine, 1U), bitmap->bytesPerLine};
  TileTable* table = resizeTable(nullptr, tiling.count());
  if (!table) return ERR_NO_MEMORY;

  *table = {.tileCount = 0, .rowsPerTile = tiling.rowsPerTile};
  bitmap->storageHandle = 0;
  // The record gets the table before it has tiles, because bmpFreeTiles looks for it there when a
  // mapping fails.
  bitmap->data = table;
  if (addTiles(table, tiling)) return STATUS_OK;
  bmpFreeTiles(bitmap);
  return ERR_NO_MEMORY;
}

Status bmpResizeTiles(BitmapRecord* bitmap, int32_t height) {
  TileTable* table = bmpTileTable(bitmap);
  const Tiling before{bmpHeight(bitmap), table->rowsPerTile, bitmap->bytesPerLine};
  const Tiling after{static_cast<uint32_t>(height), table->rowsPerTile, bitmap->bytesPerLine};
  if (after.height > before.height) {
    if (!growTiles(bitmap, before, after)) return ERR_NO_MEMORY;
  } else {
    // Shrinking from 100 to 40 rows at 32 per tile drops tiles 2 and 3 and cuts tile 1 to 8 rows.
    // `height` has to be at least 1, as the last tile's index is count() - 1.
    dropTiles(table, after.count());
    refitTile(table, after.count() - 1, before, after);  // a tile that stays too large does no harm
  }
  bitmap->height = height;
  bitmap->dataSize = after.height * after.bytesPerLine;
  return STATUS_OK;
}

void bmpFreeTiles(BitmapRecord* bitmap) {
  // The tiles go first, since the table holds the only record of their mappings.
  dropTiles(bmpTileTable(bitmap), 0);
  gmemFree(bitmap->data);
  bitmap->data = nullptr;
}

void bmpReadTiles(BitmapRecord* bitmap, void* buffer, uint32_t row, uint32_t column, uint32_t bytes) {
  forEachTileSpan(bitmap, row, column, bytes, [buffer](const uint8_t* stored, uint32_t done, uint32_t span) {
    std::memcpy(static_cast<uint8_t*>(buffer) + done, stored, span);
  });
}

void bmpWriteTiles(BitmapRecord* bitmap, const void* buffer, uint32_t row, uint32_t column, uint32_t bytes) {
  forEachTileSpan(bitmap, row, column, bytes, [buffer](uint8_t* stored, uint32_t done, uint32_t span) {
    std::memcpy(stored, static_cast<const uint8_t*>(buffer) + done, span);
  });
}

}  // namespace zokap

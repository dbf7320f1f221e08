/*
 * Builds, resizes, copies and frees the store behind a strip bitmap. The store is one block, the
 * StripStore with its strip entries, to which the record's `data` points; the buffers and the
 * compressed strips are allocated separately. stripOpen creates the store and then takes a hold on
 * its coder module, and stripClose undoes both. `dataSize` is kept as the sum of the compressed
 * sizes, so it starts at 0 and changes whenever a strip gains or loses its data.
 */
#include "bitmap/strip/store.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "bitmap/sizes.h"
#include "bitmap/strip/access.h"
#include "bitmap/strip/modules.h"
#include "runtime/checked.h"
#include "runtime/memory.h"

namespace zokap {
namespace {

// The proprietary header has 16 bits for the width.
constexpr int32_t MAX_COLOR_WIDTH = 0xFFFF;

constexpr int32_t FAX_FORMAT = 68;
constexpr uint32_t SCRATCH_ROWS = 2 * STRIP_ROWS;

// Rounds up: STRIP_ROWS rows need one strip, and one row more needs two.
uint32_t stripsFor(uint32_t height) { return (height + STRIP_ROWS - 1) / STRIP_ROWS; }

// The index must be below stripsFor(height), or the subtraction wraps. Only the last strip can be
// shorter than STRIP_ROWS.
uint32_t rowsOfStrip(uint32_t index, uint32_t height) { return std::min(STRIP_ROWS, height - index * STRIP_ROWS); }

// A null store makes a new block. On failure the old block is still valid and still belongs to the
// record.
StripStore* resizeStore(StripStore* store, uint32_t stripCount) {
  const CheckedSize bytes = CheckedSize(stripCount) * sizeof(StripEntry) + sizeof(StripStore);
  return bytes.fits() ? static_cast<StripStore*>(gmemRealloc(store, bytes.value())) : nullptr;
}

// The block must already have room for the entries. They get no mapping, so they read as blank
// rows without taking up any compressed data.
void addStrips(StripStore* store, uint32_t height) {
  for (; store->stripCount < stripsFor(height); ++store->stripCount) {
    store->strips()[store->stripCount] = {.rows = rowsOfStrip(store->stripCount, height)};
  }
}

// Shortens the list from its end and leaves the block at its size.
void dropStrips(BitmapRecord* bitmap, uint32_t keep) {
  StripStore* store = stripStore(bitmap);
  while (store->stripCount > keep) stripDiscard(bitmap, store->strips()[--store->stripCount]);
}

bool hasStripDepth(const BitmapRecord* bitmap) { return bitmap->bitsPerPixel == 1 || bitmap->bitsPerPixel == 24; }

void chooseCoding(StripStore* store, int32_t bits) {
  const bool isColor = bits == 24;
  store->moduleIndex = isColor ? STRIP_MODULE_CODEC : STRIP_MODULE_FAX;
  store->saveFormat = isColor ? FMT_KELM_ALT : FAX_FORMAT;
  store->quality = isColor ? QF_PRESET_1 : 0;
}

bool createBuffers(StripStore* store, const BitmapRecord* bitmap) {
  // Covers the multiplication for `rawBuffer` too, which has half as many rows.
  if (!std::in_range<uint32_t>(uint64_t{bitmap->bytesPerLine} * SCRATCH_ROWS)) return false;
  store->scratchSize = bitmap->bytesPerLine * SCRATCH_ROWS;
  store->scratch = static_cast<uint8_t*>(gmemAlloc(store->scratchSize));
  store->rawBuffer = static_cast<uint8_t*>(gmemAllocEx(bitmap->bytesPerLine * STRIP_ROWS + PIXEL_ALIGNMENT - 1, true));
  store->infoHeader = static_cast<BITMAPINFOHEADER*>(gmemAllocEx(sizeof(BITMAPINFOHEADER), true));
  // Whatever has been allocated stays in the store, and stripCreateTable frees it through
  // stripFreeTable.
  if (!store->scratch || !store->rawBuffer || !store->infoHeader) return false;

  // The spare PIXEL_ALIGNMENT - 1 bytes make room for this shift. `rawBuffer` remains the address
  // to free.
  store->stripBuffer = store->rawBuffer + bmpBytesToAlignment(store->rawBuffer);
  store->infoHeader->biSize = sizeof(BITMAPINFOHEADER);
  store->infoHeader->biWidth = bitmap->width;
  store->infoHeader->biBitCount = static_cast<uint16_t>(bitmap->bitsPerPixel);
  return true;
}

void stripFreeTable(BitmapRecord* bitmap) {
  // The strips go first, because their entries lie in the block that is freed last.
  dropStrips(bitmap, 0);
  StripStore* store = stripStore(bitmap);
  gmemFree(store->infoHeader);
  gmemFree(store->rawBuffer);
  gmemFree(store->scratch);
  gmemFree(std::exchange(bitmap->data, nullptr));
}

// Compressed data can only be expanded with the row count it was made with. So a stored strip is expanded before its
// count changes, and stays current and changed until it has been compressed anew.
bool setStripRows(BitmapRecord* bitmap, uint32_t index, uint32_t rows) {
  StripStore* store = stripStore(bitmap);
  StripEntry& strip = store->strips()[index];
  const bool isCurrent = std::cmp_equal(store->currentRow, index * STRIP_ROWS);
  // A blank strip that is not current has no pixels to keep, so only its count changes.
  if (rows != strip.rows && (strip.mapping.view || isCurrent)) {
    if (!stripSelect(bitmap, index * STRIP_ROWS)) return false;
    const size_t kept = std::min(rows, strip.rows);
    // Clears up to the end of a full strip. Cutting 10 rows to 4 clears from row 4 on, so nothing
    // old shows if the strip grows again; growing 4 to 10 clears from the same row.
    std::memset(store->stripBuffer + kept * bitmap->bytesPerLine, 0, (STRIP_ROWS - kept) * bitmap->bytesPerLine);
    // Without a mapping there is no data made with the old count; changes not yet compressed are
    // marked already.
    if (strip.mapping.view) store->dirty = 1;
  }
  // Comes after stripSelect, which needs the old count to expand the data.
  strip.rows = rows;
  return true;
}

}  // namespace

Status stripCreateTable(BitmapRecord* bitmap) {
  if (bitmap->height < 1) return ERR_NO_BITMAP;
  StripStore* store = resizeStore(nullptr, stripsFor(bmpHeight(bitmap)));
  if (!store) return ERR_NO_MEMORY;
  *store = {};
  bitmap->data = store;
  bitmap->storageHandle = 0;
  bitmap->dataSize = 0;
  chooseCoding(store, bitmap->bitsPerPixel);
  addStrips(store, bmpHeight(bitmap));
  if (createBuffers(store, bitmap)) return STATUS_OK;
  stripFreeTable(bitmap);
  return ERR_NO_MEMORY;
}

// A store may move when it grows but its rawBuffer does not, so that is what holds the module.
Status stripOpen(BitmapRecord* bitmap) {
  const bool isTooWide = bitmap->bitsPerPixel == 24 && bitmap->width > MAX_COLOR_WIDTH;
  if (!hasStripDepth(bitmap) || isTooWide) return ERR_BAD_ARGUMENT;
  TRY_OK(stripCreateTable(bitmap));
  const Status result = stripHoldModule(stripStore(bitmap)->moduleIndex, stripStore(bitmap)->rawBuffer);
  // No hold exists yet, so the table is freed directly and not through stripClose.
  if (result != STATUS_OK) stripFreeTable(bitmap);
  return result;
}

Status stripClose(BitmapRecord* bitmap) {
  if (!hasStripDepth(bitmap)) return ERR_BAD_ARGUMENT;
  // Must come before the buffers are freed, since the address of `rawBuffer` is the key to the
  // hold.
  stripDropModule(stripStore(bitmap)->rawBuffer);
  stripFreeTable(bitmap);
  return STATUS_OK;
}

Status stripSetHeight(BitmapRecord* bitmap, int32_t height) {
  const auto rows = static_cast<uint32_t>(height);
  StripStore* store = stripStore(bitmap);
  // If a later step fails, the store merely has spare room: `stripCount` and the height still
  // describe the old image.
  if (stripsFor(rows) > store->stripCount) {
    store = resizeStore(store, stripsFor(rows));
    if (!store) return ERR_NO_MEMORY;
    // Stored at once, because the old address may no longer be valid.
    bitmap->data = store;
  }
  // The last strip that exists both before and after, and the only surviving one whose row count
  // can change. Going from 5 strips to 3 or from 3 to 5, it is index 2.
  const uint32_t lastKept = std::min(stripsFor(rows), store->stripCount) - 1;
  // Comes before any strip is dropped, so that a failure costs no rows. It also relies on the
  // record still having its old height, against which stripLoad checks the row.
  if (!setStripRows(bitmap, lastKept, rowsOfStrip(lastKept, rows))) return ERR_NO_MEMORY;

  dropStrips(bitmap, stripsFor(rows));
  addStrips(store, rows);
  // The current strip lay wholly in the part cut off, so its changes are dropped; saving them
  // would write to an entry that is gone.
  if (store->currentRow >= height) {
    store->currentRow = NO_CURRENT_STRIP;
    store->dirty = 0;
  }
  bitmap->height = height;
  return STATUS_OK;
}

Status stripCopyStore(BitmapRecord* target, const BitmapRecord* source) {
  StripStore* from = stripStore(source);
  StripStore* to = stripStore(target);
  // The source must have at least as many strips as the target, with the same row length. The
  // compressed bytes are copied as they are, without being coded again.
  for (uint32_t i = 0; i < to->stripCount; ++i) {
    const StripEntry& strip = from->strips()[i];
    if (!strip.mapping.view) continue;
    const Mapping copy = bmpCreateMapping(strip.size);
    if (!copy.view) return ERR_NO_MEMORY;
    std::memcpy(copy.view, strip.mapping.view, strip.size);
    // Each copy is entered at once, so after a later failure the target's own release finds it.
    to->strips()[i] = {copy, strip.size, strip.rows};
    target->dataSize += strip.size;
  }
  // The expanded strip goes along with its position and its `dirty` mark, so changes not yet
  // compressed are copied without flushing the source.
  std::memcpy(to->stripBuffer, from->stripBuffer, size_t{source->bytesPerLine} * STRIP_ROWS);
  to->currentRow = from->currentRow;
  to->dirty = from->dirty;
  to->saveFormat = from->saveFormat;
  to->quality = from->quality;
  return STATUS_OK;
}

Status stripDataSize(BitmapRecord* bitmap) {
  StripStore* store = stripStore(bitmap);
  if (!store) return ERR_NO_BITMAP;
  bitmap->dataSize = 0;
  // A changed current strip counts with the size it had when last compressed, or 0 if it never
  // was.
  for (uint32_t i = 0; i < store->stripCount; ++i) bitmap->dataSize += store->strips()[i].size;
  return STATUS_OK;
}

// Clears the mapping and the size but keeps the row count, so the strip turns blank and a second
// call does nothing.
void stripDiscard(BitmapRecord* bitmap, StripEntry& strip) {
  if (!strip.mapping.view) return;
  bmpReleaseMapping(std::exchange(strip.mapping, {}));
  bitmap->dataSize -= std::exchange(strip.size, 0);
}

}  // namespace zokap

/*
 * Gives byte access to an image stored as compressed strips by keeping one of them expanded in
 * `stripBuffer`. Reads and writes go through stripSelect, which compresses the current strip if it
 * has changed and then expands the one wanted. `currentRow` holds the first row of the expanded
 * strip, or a negative number for none, and `dirty` tells whether it differs from its compressed
 * data. Changes therefore reach a strip's mapping only at the next flush.
 */
#include "bitmap/strip/access.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "bitmap/pixels.h"
#include "bitmap/sizes.h"
#include "bitmap/strip/modules.h"
#include "runtime/memory.h"

namespace zokap {
namespace {

// No coding swells a strip beyond this factor, with this much more for headers and the blocks that pad a narrow one.
constexpr uint64_t WORST_SWELLING = 16;
constexpr uint64_t WORST_OVERHEAD = 64 << 10;

// Answers use(coder). The module is referred to meanwhile, since a store that the host built does not keep it loaded.
template <class Use>
Status withCoder(const StripStore* store, Use use) {
  StripCoder coder{};
  TRY_OK(stripLoadModule(store->moduleIndex, &coder));
  const Status result{use(coder)};
  // Runs whatever `use` answered, so each successful load is matched by one unload.
  stripUnloadModule(store->moduleIndex);
  return result;
}

bool growScratch(const BitmapRecord* bitmap) {
  StripStore* store = stripStore(bitmap);
  // The limit also ends the retries in compressIntoScratch: ERR_WRITE may have a cause that more
  // room does not cure.
  const uint64_t enough = WORST_SWELLING * STRIP_ROWS * bitmap->bytesPerLine + WORST_OVERHEAD;
  const uint64_t doubled = uint64_t{store->scratchSize} * 2;
  // A size of 0 would stay 0 however often it was doubled, and the retries would never end.
  if (store->scratchSize >= enough || doubled == 0 || !std::in_range<int32_t>(doubled)) return false;
  // The store keeps its old buffer and size until the new one is certain, so a failure here loses
  // nothing.
  auto* grown = static_cast<uint8_t*>(gmemRealloc(store->scratch, static_cast<size_t>(doubled)));
  if (!grown) return false;
  store->scratch = grown;
  store->scratchSize = static_cast<uint32_t>(doubled);
  return true;
}

Status compressIntoScratch(const BitmapRecord* bitmap, const StripCoder& coder, uint32_t& size) {
  const StripStore* store = stripStore(bitmap);
  for (;;) {
    // Goes in as the room available and comes back as the bytes written, so it is set anew for
    // each attempt.
    size = store->scratchSize;
    const Status result{coder.saveBuffer(store->stripBuffer, store->infoHeader, store->scratch, &size, store->quality,
                                         0, store->saveFormat, nullptr, 0)};
    const bool ranOutOfRoom = result == ERR_WRITE || result == ERR_BUFFER_SHORT;
    if (!ranOutOfRoom || !growScratch(bitmap)) return result;
  }
}

Status expand(const BitmapRecord* bitmap, const StripEntry& strip) {
  const StripStore* store = stripStore(bitmap);
  return withCoder(store, [&](const StripCoder& coder) {
    // The row count is the strip's own, because the last strip of an image may be shorter than
    // STRIP_ROWS.
    return coder.loadBuffer(strip.mapping.view, strip.size, store->stripBuffer, store->saveFormat, bitmap->width,
                            static_cast<int32_t>(strip.rows), bitmap->bitsPerPixel, nullptr, 0);
  });
}

bool stripLoad(BitmapRecord* bitmap, uint32_t firstRow) {
  if (firstRow >= bmpHeight(bitmap)) return false;
  StripStore* store = stripStore(bitmap);
  const StripEntry& strip = store->strips()[firstRow / STRIP_ROWS];

  // A decoder writes no padding, and nothing of the previous strip is to show there.
  std::memset(store->stripBuffer, 0, size_t{strip.rows} * bitmap->bytesPerLine);
  // A strip without a mapping has never been compressed. It stands for blank rows, which the
  // cleared buffer already shows.
  const bool loaded = !strip.mapping.view || expand(bitmap, strip) == STATUS_OK;
  // After a failure the buffer holds neither the old strip nor the new one, so no strip may count
  // as current.
  store->currentRow = loaded ? static_cast<int32_t>(firstRow) : NO_CURRENT_STRIP;
  return loaded;
}

uint8_t* pixelInCurrentStrip(const BitmapRecord* bitmap, uint32_t row, uint32_t column) {
  return stripStore(bitmap)->stripBuffer + size_t{row % STRIP_ROWS} * bitmap->bytesPerLine +
         bmpPixelBytes(bitmap->bitsPerPixel, column);
}

// Calls copy(address in the current strip, bytes done so far, bytes) for each strip that the range reaches.
template <class Copy>
int32_t forEachStripSpan(BitmapRecord* bitmap, uint32_t row, uint32_t column, uint32_t bytes, Copy copy) {
  uint32_t done = 0;
  // Stops at the end of the image or at the first strip that cannot be selected, so the answer can
  // be less than `bytes`. The column applies to the first strip only; later ones start at their
  // left edge.
  for (; done < bytes && row < bmpHeight(bitmap) && stripSelect(bitmap, row); column = 0) {
    const uint32_t rowsLeft = std::min(STRIP_ROWS - row % STRIP_ROWS, bmpHeight(bitmap) - row);
    // Row padding counts as part of the range. With 4 rows of 100 bytes left and a start at byte
    // 30, there is room for 370 bytes.
    const uint32_t room = rowsLeft * bitmap->bytesPerLine - bmpPixelBytes(bitmap->bitsPerPixel, column);
    const uint32_t span = std::min(bytes - done, room);
    copy(pixelInCurrentStrip(bitmap, row, column), done, span);
    done += span;
    // Leads to the first row of the next strip, or to the image height, which ends the loop.
    row += rowsLeft;
  }
  return static_cast<int32_t>(done);
}

}  // namespace

bool stripFlush(BitmapRecord* bitmap) {
  StripStore* store = stripStore(bitmap);
  if (store->currentRow < 0) return true;
  StripEntry& strip = store->strips()[static_cast<uint32_t>(store->currentRow) / STRIP_ROWS];
  store->infoHeader->biHeight = -static_cast<int32_t>(strip.rows);  // negative: the first row is the top one

  // The new data is built aside. Until its mapping is filled, the strip keeps its old data and
  // `dirty` stays set, so a failed flush can be tried again.
  StripEntry coded{.rows = strip.rows};
  const Status result =
      withCoder(store, [&](const StripCoder& coder) { return compressIntoScratch(bitmap, coder, coded.size); });
  if (result == STATUS_OK) coded.mapping = bmpCreateMapping(coded.size);
  // Catches a failed compression too, since the mapping is then still empty.
  if (!coded.mapping.view) return false;
  std::memcpy(coded.mapping.view, store->scratch, coded.size);

  // Takes the old size off `dataSize` before the new one is added: with a total of 10000,
  // replacing 3000 bytes by 2500 leaves 9500.
  stripDiscard(bitmap, strip);
  strip = coded;
  bitmap->dataSize += coded.size;
  store->dirty = 0;
  return true;
}

bool stripSelect(BitmapRecord* bitmap, uint32_t row) {
  const StripStore* store = stripStore(bitmap);
  const uint32_t firstRow = row - row % STRIP_ROWS;
  // A plain comparison would turn a negative `currentRow` into a large unsigned number;
  // std::cmp_equal finds it equal to no row.
  if (std::cmp_equal(store->currentRow, firstRow)) return true;
  // Expanding another strip overwrites the buffer, so the switch is refused while the changes
  // cannot be saved.
  if (store->dirty && !stripFlush(bitmap)) return false;
  return stripLoad(bitmap, firstRow);
}

int32_t stripReadRow(BitmapRecord* bitmap, uint8_t* buffer, uint32_t row, uint32_t column, uint32_t bytes) {
  return forEachStripSpan(bitmap, row, column, bytes, [buffer](const uint8_t* stored, uint32_t done, uint32_t span) {
    std::memcpy(buffer + done, stored, span);
  });
}

int32_t stripWriteRow(BitmapRecord* bitmap, const uint8_t* buffer, uint32_t row, uint32_t column, uint32_t bytes) {
  return forEachStripSpan(bitmap, row, column, bytes, [bitmap, buffer](uint8_t* stored, uint32_t done, uint32_t span) {
    std::memcpy(stored, buffer + done, span);
    // Set for each span, because selecting the next strip saves this one only if it is marked.
    stripStore(bitmap)->dirty = 1;
  });
}

uint8_t* stripPixelPointer(BitmapRecord* bitmap, uint32_t row, uint32_t column) {
  if (!stripSelect(bitmap, row)) return nullptr;
  // The caller writes through the address unseen, so the strip is marked in advance, even if
  // nothing is written.
  stripStore(bitmap)->dirty = 1;
  return pixelInCurrentStrip(bitmap, row, column);
}

Status stripAccessColumn(BitmapRecord* bitmap, const uint8_t* units, uint32_t column, uint32_t count, bool fromBottom) {
  // At 1 bit a unit is a whole byte and so covers eight neighbouring pixels of its row.
  const size_t unitBytes = bitmap->bitsPerPixel == 1 ? 1 : 3;
  for (uint32_t k = 0; k < count; ++k, units += unitBytes) {
    // From the bottom of a 100-row image, three units go to rows 99, 98 and 97.
    uint8_t* pixel = stripPixelPointer(bitmap, fromBottom ? bmpHeight(bitmap) - 1 - k : k, column);
    if (!pixel) return ERR_NO_MEMORY;
    std::memcpy(pixel, units, unitBytes);
  }
  return STATUS_OK;
}

}  // namespace zokap

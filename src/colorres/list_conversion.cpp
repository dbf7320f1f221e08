/*
 * Converts a list's bitmaps one by one, first settling one palette for all of them where depth and
 * flags allow it. For an optimized palette, given, system and image colours are combined into one
 * array, and each item is then converted to it as a caller's palette. A match table is the
 * thread's colour cache during that loop, so the items share it.
 */
#include "colorres/list_conversion.h"

#include <algorithm>

#include "colorres/bitmap_conversion.h"
#include "colorres/destination_palette.h"
#include "colorres/optimized_palette.h"
#include "colorres/palette_sources.h"
#include "colorres/pixel_formats.h"
#include "runtime/thread_record.h"

namespace zokap {
namespace {

Status convertItems(BitmapList list, const PaletteRequest& request) {
  uint32_t items = 0;
  TRY_OK(bmlGetCount(list, &items));
  for (uint32_t i = 0; i < items; ++i) {
    BitmapRecord item{};
    TRY_OK(bmlGetItem(list, i, &item));
    // The record is a local, so it is stored back before the status is looked at, even when the
    // conversion failed.
    const Status status = crsConvertBitmap(&item, &item, static_cast<int32_t>(request.bits), request.flags,
                                           request.quads, request.colorCount, request.handle, nullptr, nullptr);
    TRY_OK(bmlSetItem(list, i, &item));
    TRY_OK(status);
  }
  return STATUS_OK;
}

// Even without a table the thread's cache is set aside, because it answers for another palette.
Status convertItemsThrough(ColorMatchTable* table, BitmapList list, PaletteRequest request) {
  request.flags |= CRSB_THREAD_TABLE;
  void* previous = thrSetColorCache(table);
  // The status is held, not returned at once, so that the previous cache comes back on failure
  // too.
  const Status status = convertItems(list, request);
  thrSetColorCache(previous);
  return status;
}

Status convertToOptimized(BitmapList list, const PaletteRequest& request) {
  PaletteQuads shared{};
  ColorMatchTable* table = nullptr;
  uint32_t count = request.entryCount();
  TRY_OK(crsListPalette(list, request.quads, shared.data(), &table, &count, (request.flags & CRSB_SYSTEM_COLORS) != 0,
                        request.handle));
  // Frees the table only after convertItemsThrough has put the previous cache back. It holds null
  // when no entry was free.
  const OwnedMatchTable owner(table);
  const uint32_t flags = (request.flags & ~CRSB_PALETTE_CHOICE) | CRSB_CALLER_PALETTE;
  return convertItemsThrough(table, list, {request.bits, flags, shared.data(), count, nullptr});
}

Status convertToGiven(BitmapList list, const PaletteRequest& request) {
  const OwnedMatchTable table = cmatchAllocTable();
  return table ? convertItemsThrough(table.get(), list, request) : ERR_NO_MEMORY;
}

// `size` shrinks when the list needs fewer colours than there are free entries.
Status fillFromList(BitmapList list, OpenPalette& open, RGBQUAD* quads, uint32_t& size, OwnedMatchTable& table) {
  PaletteQuads colors{};
  ColorMatchTable* built = nullptr;
  uint32_t used = open.freeCount();
  uint32_t quantized = 0;
  // The builder numbers its colours from 0, so its table fits only when colour n lands in entry n;
  // otherwise an empty one is used. `used` goes in as the room available and returns as the
  // colours needed.
  TRY_OK(opalBuildList(list, colors.data(), &used, open.freeEntriesLead() ? &built : nullptr, &quantized));
  table = built ? OwnedMatchTable(built) : cmatchAllocTable();
  if (!table) return ERR_NO_MEMORY;
  open.fill(colors, quads);
  if (quantized == 0) size = open.trimmedSize(size, used);
  return STATUS_OK;
}

}  // namespace

Status crsConvertList(BitmapList list, int32_t bits, uint32_t flags, RGBQUAD* quads, PaletteHandle palette,
                      uint32_t colorCount) {
  const PaletteRequest request{static_cast<uint32_t>(bits), flags, quads, colorCount, palette};
  if (!request.isValid()) return ERR_BAD_ARGUMENT;
  if (isPaletteDepth(request.bits)) {
    const uint32_t choice = flags & CRSB_PALETTE_CHOICE;
    // A choice of 0 comes here too. Combinations that neither test accepts are converted without a
    // shared table.
    if ((choice & ~(CRSB_OPTIMIZED | CRSB_SYSTEM_COLORS)) == 0) return convertToOptimized(list, request);
    if (choice == CRSB_CALLER_PALETTE || choice == CRSB_HANDLE_AS_IS) return convertToGiven(list, request);
  }
  return convertItems(list, request);
}

Status crsListPalette(BitmapList list, RGBQUAD* quads, RGBQUAD* shared, ColorMatchTable** table, uint32_t* colorCount,
                      bool withSystemColors, PaletteHandle palette) {
  if (!shared || !table || !colorCount || *colorCount > MAX_PALETTE_ENTRIES) return ERR_BAD_ARGUMENT;
  *table = nullptr;
  PaletteQuads handleEntries;
  if (palette && !quads) {
    TRY_OK(crsReadMarkedPalette(palette, handleEntries, *colorCount));
    quads = handleEntries.data();
  }

  // Taken after the handle is read, which replaces a count of 0 by the palette's own. The copy
  // below keeps this size even when fillFromList shrinks the caller's count.
  const uint32_t count = *colorCount;
  OpenPalette open(quads, count, withSystemColors);
  OwnedMatchTable matches;
  if (open.freeCount() > 0) TRY_OK(fillFromList(list, open, quads, *colorCount, matches));
  std::copy_n(open.entries().begin(), count, shared);
  *table = matches.release();
  return STATUS_OK;
}

}  // namespace zokap

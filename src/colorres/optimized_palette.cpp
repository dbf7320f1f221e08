/*
 * Builds a palette in up to two stages: an exact one when the colours fit the wanted count,
 * otherwise a quantised one from a histogram. A single bitmap is tried through its own palette or
 * by collecting its colours, several by merging their palettes. For a list, the histograms of all
 * items gather in one context before a single quantising pass, so the result takes them together.
 */
#include "colorres/optimized_palette.h"

#include <algorithm>

#include "bitmap/progress.h"
#include "colorres/bitmap_colors.h"
#include "colorres/color_collection.h"
#include "colorres/color_match.h"
#include "colorres/quantizer.h"

namespace zokap {
namespace {

void opalSortPalette(RGBQUAD* palette, uint32_t count) { std::ranges::sort(palette, palette + count, {}, colorNumber); }

// The colours of the whole bitmap, whatever its region, as a step that the caller's progress does not show.
Status collectQuietly(BitmapRecord& bitmap, RGBQUAD* palette, uint32_t& count) {
  const QuietProgress quiet;
  // Taken out of the caller's record only while collecting, and put back before the status is
  // returned, on failure too.
  void* sideRecord = std::exchange(bitmap.sideRecord, nullptr);
  const Status status = opalCollectColors(&bitmap, &count, palette);
  bitmap.sideRecord = sideRecord;
  return status;
}

// Looks for a palette with every colour of the bitmap. Without one, `found` is above the palette's size.
Status opalSetup(BitmapRecord& bitmap, std::span<RGBQUAD> palette, uint32_t& found) {
  const auto wanted = static_cast<uint32_t>(palette.size());
  std::ranges::fill(palette, RGBQUAD{});
  if (isPaletteDepth(bitmap.bitsPerPixel) && crsPaletteSizeOf(bitmap) <= wanted) {
    found = crsPaletteSizeOf(bitmap);
    std::copy_n(crsPaletteOf(bitmap).begin(), found, palette.begin());
    return STATUS_OK;
  }

  found = wanted;
  const Status status = collectQuietly(bitmap, palette.data(), found);
  if (status == ERR_NO_MEMORY) {  // the quantiser needs far less
    // One above the limit, such as 257 for 256, is what makes opalBuild go on to quantise.
    found = wanted + 1;
    return STATUS_OK;
  }
  if (status == STATUS_OK && found <= wanted) opalSortPalette(palette.data(), found);
  return status;
}

// Adds the bitmap's entries that are not among the first `total` yet. False when they do not fit.
bool opalAddColors(const BitmapRecord& bitmap, std::span<RGBQUAD> merged, uint32_t& total) {
  if (!isPaletteDepth(bitmap.bitsPerPixel)) return false;
  const PaletteQuads palette = crsPaletteOf(bitmap);
  for (const RGBQUAD entry : std::span(palette).first(crsPaletteSizeOf(bitmap))) {
    // Repeats are skipped before the room is checked, so a full palette still accepts them: with
    // 16 wanted, 12 colours followed by 16 that include those 12 fit exactly.
    if (cmatchExact(merged.data(), total, entry.rgbRed, entry.rgbGreen, entry.rgbBlue) >= 0) continue;
    if (total == merged.size()) return false;
    merged[total++] = entry;
  }
  return true;
}

// False, with `count` unchanged, unless all items have palettes whose colours together fit.
bool opalMergeColors(BitmapList list, uint32_t items, RGBQUAD* palette, uint32_t& count) {
  std::fill_n(palette, MAX_PALETTE_ENTRIES, RGBQUAD{});
  uint32_t total = 0;
  for (uint32_t i = 0; i < items; ++i) {
    BitmapRecord item{};
    // A failed read only ends the merge here; opalBuildList then reads the items again and returns
    // an error it meets there.
    if (bmlGetItem(list, i, &item) != STATUS_OK || !opalAddColors(item, {palette, count}, total)) return false;
  }
  opalSortPalette(palette, total);
  count = total;
  return true;
}

// The palette comes first, because the table is written from the context that quantising has
// worked on. Ownership of the table passes to the caller.
void finishQuantizing(OptPaletteContext& context, RGBQUAD* palette, bool reserveOne, ColorMatchTable** table) {
  opalQuantize(context, palette, reserveOne);
  if (table) *table = opalWriteTable(context).release();
}

}  // namespace

Status opalBuild(BitmapRecord* bitmap, RGBQUAD* palette, uint32_t* count, ColorMatchTable** table,
                 uint32_t* quantizedFlag, uint32_t reserveFlag) {
  if (!bmpIsAllocated(bitmap)) return ERR_NO_BITMAP;
  if (!palette || !count || *count == 0 || !quantizedFlag) return ERR_BAD_ARGUMENT;
  if (table) *table = nullptr;

  uint32_t found = 0;
  TRY_OK(opalSetup(*bitmap, {palette, *count}, found));
  *quantizedFlag = found > *count ? 1 : 0;
  if (found <= *count) {
    *count = found;
    return STATUS_OK;
  }

  OptPaletteContext context;
  TRY_OK(opalAllocContext(context, *count));
  TRY_OK(opalHistogram(context, *bitmap));
  finishQuantizing(context, palette, reserveFlag != 0, table);
  return STATUS_OK;
}

Status opalBuildList(BitmapList list, RGBQUAD* palette, uint32_t* count, ColorMatchTable** table,
                     uint32_t* quantizedFlag) {
  uint32_t items = 0;
  TRY_OK(bmlGetCount(list, &items));
  if (items == 0) return ERR_NO_BITMAP;

  BitmapRecord item{};
  if (items == 1) {
    TRY_OK(bmlGetItem(list, 0, &item));
    return opalBuild(&item, palette, count, table, quantizedFlag, 0);
  }

  if (!palette || !count || *count == 0 || !quantizedFlag) return ERR_BAD_ARGUMENT;
  *quantizedFlag = 1;
  // A merge leaves `table` unwritten, so a caller that passes one must set it to null first, as
  // fillFromList does with `built`.
  if (opalMergeColors(list, items, palette, *count)) return STATUS_OK;

  if (table) *table = nullptr;
  OptPaletteContext context;
  TRY_OK(opalAllocContext(context, *count));
  for (uint32_t i = 0; i < items; ++i) {
    TRY_OK(bmlGetItem(list, i, &item));
    TRY_OK(opalHistogram(context, item));
  }
  finishQuantizing(context, palette, false, table);
  return STATUS_OK;
}

}  // namespace zokap

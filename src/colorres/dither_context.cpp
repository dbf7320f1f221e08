/*
 * Prepares the state with which dithNextRow maps rows to palette indices. dithPrepare checks the
 * settings, copies the palette, opens the row decoder, allocates error rows for the diffusing
 * methods and finally settles whether a rule or a table turns colours into indices. dithStart,
 * dithRow and dithStop do the same work through a context that the bitmap holds between the calls,
 * so they must come in that order.
 */
#include <algorithm>
#include <bit>

#include "colorres/color_match.h"
#include "colorres/dither.h"
#include "colorres/palette_sources.h"

namespace zokap {
namespace {

// 16 colours need 4 bits and 17 need 5; a single colour still gets 1 bit.
uint32_t bitsForColors(uint32_t colorCount) { return std::bit_width(std::max(colorCount, 2U) - 1); }

// A rule may give any index of its palette, so it does not serve a mere prefix of that palette.
IndexCode chooseIndexCode(const RGBQUAD* palette, uint32_t count) {
  const uint32_t bits = bitsForColors(count);
  if (count == 1U << bits && cmatchSameEntries(palette, palGetFixed(bits), count)) {
    // Relies on the codes following the depths: 4 bits give DIX_BW + 3, which is DIX_VGA16.
    return static_cast<IndexCode>(DIX_BW + bits - 1);
  }
  if (count >= CUBE_COLORS && cmatchSameEntries(palette, crsCubePalette.data(), count)) return DIX_CUBE;
  return DIX_TABLE;
}

// Marked entries are left out, unless there are no others.
void buildMatchList(DitherContext& context) {
  const auto palette = std::span(context.palette).first(context.colorCount);
  const auto isMarked = [](RGBQUAD entry) { return marksOf(entry) != 0; };
  // If all entries are marked they all go in, so the list is never empty and a search has
  // something to find.
  const bool allMarked = std::ranges::all_of(palette, isMarked);
  for (uint32_t index = 0; index < context.colorCount; ++index) {
    if (isMarked(palette[index]) && !allMarked) continue;
    RGBQUAD& candidate = context.matchList[context.matchListCount++];
    candidate = palette[index];
    // Positions shift when entries are skipped: if only entry 0 is marked, list position 0 holds
    // entry 1, and this byte says 1.
    candidate.rgbReserved = static_cast<uint8_t>(index);
  }
}

Status prepareMatching(DitherContext& context, ColorMatchTable* callerTable) {
  // A caller's table takes precedence even when the palette is a fixed one that has a rule.
  context.indexCode = callerTable ? DIX_CALLER_TABLE : chooseIndexCode(context.palette.data(), context.colorCount);
  if (context.indexCode > DIX_CALLER_TABLE) return STATUS_OK;

  if (!callerTable) context.ownTable = cmatchAllocTable();
  context.matchTable = callerTable ? callerTable : context.ownTable.get();
  if (!context.matchTable) return ERR_NO_MEMORY;
  buildMatchList(context);
  dithFillTable(context);
  return STATUS_OK;
}

Status prepareErrorRows(DitherContext& context, int32_t width) {
  if (!dithDiffusesErrors(context.method)) return STATUS_OK;
  context.errorRowCount = dithKernel(context.method).rows;
  // A margin on both sides lets the kernel run over the edges without tests: a width of 100 gives
  // 106 sums a row.
  context.errorRowLength = static_cast<size_t>(width) + 2 * KERNEL_REACH;
  context.errorRows = HeapArray<ErrorSums>::zeroed(CheckedSize(context.errorRowLength) * context.errorRowCount);
  return context.errorRows ? STATUS_OK : ERR_NO_MEMORY;
}

}  // namespace

Status dithPrepare(DitherContext& context, const BitmapRecord& bitmap, const DitherSettings& settings) {
  const uint32_t count = settings.colorCount;
  // The palette and the match list are arrays of fixed size, so a larger count must not get past
  // here.
  if (count == 0 || count > MAX_PALETTE_ENTRIES) return ERR_BAD_ARGUMENT;
  if (!isPaletteDepth(settings.bits) || settings.method > DITH_CLUSTERED) return ERR_BAD_ARGUMENT;

  context.method = settings.method;
  context.bits = settings.bits;
  context.colorCount = count;
  // Ten colours without a palette are the first ten of the fixed 16; being a mere prefix, they are
  // then matched through a table.
  std::copy_n(settings.palette ? settings.palette : palGetFixed(bitsForColors(count)), count, context.palette.begin());

  TRY_OK(context.source.open(bitmap, GrayReading::Stretched));
  TRY_OK(prepareErrorRows(context, bitmap.width));
  return prepareMatching(context, settings.table);
}

void dithFillTable(DitherContext& context) {
  for (const RGBQUAD candidate : std::span(context.matchList).first(context.matchListCount)) {
    const uint32_t key = cmatchKey(candidate);
    // Existing answers stay, so of two entries in one cell the first wins, and a caller's table
    // keeps what it has learnt.
    if (context.matchTable->index(key) == ColorMatchTable::NO_INDEX) {
      context.matchTable->setIndex(key, candidate.rgbReserved);
    }
  }
}

Status dithStart(BitmapRecord* bitmap, const RGBQUAD* palette, uint32_t colorCount, uint32_t bits,
                 ColorMatchTable* table) {
  if (!bitmap) return ERR_BAD_ARGUMENT;
  // After a failed start the pointer is null, so dithRow refuses to work and dithStop finds no
  // context.
  bitmap->ditherContext = nullptr;
  HeapPtr<DitherContext> context = heapNew<DitherContext>();
  if (!context) return ERR_NO_MEMORY;
  TRY_OK(dithPrepare(*context, *bitmap, {palette, colorCount, bits, table, bitmap->ditherMethod}));
  bitmap->ditherContext = context.release();
  return STATUS_OK;
}

Status dithStartPalette(BitmapRecord* bitmap, const RGBQUAD* palette, uint32_t colorCount) {
  return dithStart(bitmap, palette, colorCount, bitsForColors(colorCount), nullptr);
}

Status dithRow(BitmapRecord* bitmap, const uint8_t* source, uint8_t* destination) {
  if (!bitmap || !bitmap->ditherContext || !source || !destination) return ERR_BAD_ARGUMENT;
  dithNextRow(*static_cast<DitherContext*>(bitmap->ditherContext), source, destination);
  return STATUS_OK;
}

Status dithStop(BitmapRecord* bitmap) {
  if (!bitmap) return ERR_BAD_ARGUMENT;
  // The pointer is cleared as the context is taken over for freeing, so a second stop does not
  // free it again.
  const HeapPtr<DitherContext> context(static_cast<DitherContext*>(std::exchange(bitmap->ditherContext, nullptr)));
  return STATUS_OK;
}

}  // namespace zokap

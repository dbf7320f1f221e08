/*
 * Turns a palette request into the entries, the count and, for some choices, the match table of a
 * destination palette. A handle is first read into local entries, then the flags select given
 * entries, built-in ones or a palette optimized for the source. Each successful way ends in
 * useEntries, which copies the result.
 */
#include "colorres/destination_palette.h"

#include <algorithm>

#include "bitmap/pixels.h"
#include "colorres/optimized_palette.h"
#include "colorres/palette_sources.h"
#include "runtime/thread_record.h"

namespace zokap {
namespace {

Status useEntries(const RGBQUAD* entries, uint32_t count, DestinationPalette& palette) {
  // Choices that the depth cannot serve arrive here as null, such as CRSB_CUBE at 4 bits.
  if (!entries) return ERR_BAD_ARGUMENT;
  std::copy_n(entries, count, palette.entries.begin());
  palette.colorCount = count;
  return STATUS_OK;
}

Status optimize(BitmapRecord& source, const PaletteRequest& request, DestinationPalette& palette) {
  // As for a list: a short palette of the caller's stays short.
  uint32_t size = request.entryCount();
  OpenPalette open(request.quads, size, (request.flags & CRSB_SYSTEM_COLORS) != 0);

  // Without a free entry the fixed ones are the whole palette, and the source is not examined.
  if (open.freeCount() > 0) {
    // The table holds indices of the colours as built, so it fits the final palette only if these
    // stay at its front.
    const bool wantsTable = open.freeEntriesLead() && (request.flags & CRSB_NO_TABLE) == 0;
    PaletteQuads colors{};
    uint32_t used = open.freeCount();
    uint32_t quantized = 0;
    TRY_OK(opalBuild(&source, colors.data(), &used, wantsTable ? &palette.table : nullptr, &quantized,
                     request.flags & CRSB_RESERVE_ONE));
    palette.ownTable.reset(palette.table);
    palette.isExact = quantized == 0 && open.freeEntriesLead();
    open.fill(colors, request.quads);
    if (quantized == 0) size = open.trimmedSize(size, used);
  }
  return useEntries(open.entries().data(), size, palette);
}

}  // namespace

bool PaletteRequest::isValid() const { return bmpIsValidDepth(static_cast<int32_t>(bits)) && !(quads && handle); }

// At 4 bits a count of 0 or 20 gives 16 entries, and a count of 10 gives 10.
uint32_t PaletteRequest::entryCount() const { return colorCount == 0 ? 1U << bits : std::min(colorCount, 1U << bits); }

Status crsChoosePalette(BitmapRecord& source, PaletteRequest request, DestinationPalette& palette) {
  uint32_t choice = request.flags & CRSB_PALETTE_CHOICE;
  uint32_t count = request.entryCount();
  PaletteQuads handleEntries;
  if (request.handle) {
    TRY_OK(crsReadMarkedPalette(request.handle, handleEntries, count));
    // The request is a copy, so the caller never sees this pointer, and colours written back end
    // in the local buffer.
    request.quads = handleEntries.data();
    // Without a handle the flag stays set and is refused by the default case.
    if ((choice & CRSB_HANDLE_AS_IS) != 0) choice = (choice & ~CRSB_HANDLE_AS_IS) | CRSB_CALLER_PALETTE;
  }

  const uint32_t allEntries = 1U << request.bits;
  const RGBQUAD* cube = allEntries == crsCubePalette.size() ? crsCubePalette.data() : nullptr;
  switch (choice) {
    case CRSB_FIXED:
      return useEntries(palGetFixed(request.bits), allEntries, palette);
    case CRSB_FIXED | CRSB_CUBE:
      return useEntries(cube ? cube : palGetFixed(request.bits), allEntries, palette);
    case CRSB_CUBE:
      return useEntries(cube, allEntries, palette);
    case CRSB_CALLER_PALETTE | CRSB_THREAD_TABLE:
      // The cache belongs to the thread, so it is not put into ownTable.
      palette.table = static_cast<ColorMatchTable*>(thrGetColorCache());
      [[fallthrough]];
    case CRSB_CALLER_PALETTE:
      return useEntries(request.quads, count, palette);
    default:
      // No flags at all pass this test, while mixtures such as CRSB_FIXED with CRSB_OPTIMIZED
      // fail.
      if ((choice & ~(CRSB_OPTIMIZED | CRSB_SYSTEM_COLORS | CRSB_NO_TABLE)) != 0) return ERR_BAD_ARGUMENT;
      return optimize(source, request, palette);
  }
}

}  // namespace zokap

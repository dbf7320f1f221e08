/*
 * Gathers palette entries from the screen and from palette handles, and combines them with the
 * caller's own. The reserved byte carries the state: system flags are turned into marks first, and
 * OpenPalette then splits entries into given and free by those marks. Its constructor fixes the
 * free positions, on which its other methods rely.
 */
#include "colorres/palette_sources.h"

#include <algorithm>

#include "platform/screen.h"
#include "runtime/memory.h"

namespace zokap {
namespace {

// The flags of a system palette entry.
constexpr uint8_t FLAG_RESERVED = 1;
constexpr uint8_t FLAG_EXPLICIT = 2;  // red and green are an index into the system palette
constexpr uint8_t FLAG_NO_COLLAPSE = 4;

constexpr RGBQUAD UNFILLED_ENTRY = {ENTRY_FREE, ENTRY_FREE, ENTRY_FREE, ENTRY_FREE};

// An entry marked both kept and free, value 3, counts as given.
bool isFree(RGBQUAD entry) { return marksOf(entry) == ENTRY_FREE; }

void readSystemColors(uint32_t first, uint32_t count, RGBQUAD* quads) {
  for (uint32_t i = 0; i < count; ++i) {
    platform::PaletteEntry entry{};
    platform::getSystemPaletteEntries(first + i, {&entry, 1});
    quads[i] = makeQuad(entry.red, entry.green, entry.blue);
  }
}

// Only the static colours at the start of the system palette can be named; any other explicit entry is free.
void resolveExplicitEntries(std::span<RGBQUAD> entries) {
  const auto isExplicit = [](RGBQUAD entry) { return entry.rgbReserved == FLAG_EXPLICIT; };
  if (std::ranges::none_of(entries, isExplicit)) return;

  PaletteQuads system{};
  const uint32_t leadingColors = crsSystemColors(system.data(), MAX_PALETTE_ENTRIES) / 2;
  for (RGBQUAD& entry : entries) {
    if (!isExplicit(entry)) continue;
    // Red 7 and green 0 name entry 7, which is taken if there are more than 7 leading colours;
    // green 1 adds 256, so that entry stays free.
    const uint32_t index = uint32_t{entry.rgbGreen} << 8 | entry.rgbRed;
    entry.rgbReserved = ENTRY_FREE;
    if (index < leadingColors) entry = system[index];
  }
}

}  // namespace

uint32_t crsSystemColors(RGBQUAD* quads, uint32_t wanted) {
  const platform::Screen screen = platform::describeScreen();
  if (!screen.hasPalette) return 0;
  const uint32_t count = std::min(wanted, screen.reservedColors);
  const uint32_t leading = count / 2;
  // With 16 wanted, 20 reserved and a 256-entry screen palette, system entries 0 to 7 go to the
  // front and 248 to 255 to places 8 to 15. An odd count gives its extra colour to the back.
  const uint32_t trailing = count - leading;
  readSystemColors(0, leading, quads);
  readSystemColors(screen.paletteSize - trailing, trailing, quads + wanted - trailing);
  return count;
}

Status crsReadMarkedPalette(PaletteHandle palette, PaletteQuads& quads, uint32_t& count) {
  if (count > MAX_PALETTE_ENTRIES) return ERR_BAD_ARGUMENT;
  quads = {};
  const uint32_t read = palGetQuads(palette, 0, count == 0 ? MAX_PALETTE_ENTRIES : count, quads.data());
  if (read == 0) return ERR_BAD_ARGUMENT;
  if (count == 0) count = read;

  const std::span<RGBQUAD> entries = std::span(quads).first(read);
  // These flags must go before marks are read, because a reserved byte of 1 would mean kept.
  for (RGBQUAD& entry : entries) {
    if (entry.rgbReserved == FLAG_RESERVED || entry.rgbReserved == FLAG_NO_COLLAPSE) entry.rgbReserved = 0;
  }
  resolveExplicitEntries(entries);
  for (uint32_t i = read; i < count; ++i) quads[i].rgbReserved = ENTRY_FREE;
  return STATUS_OK;
}

Status crsPaletteFromHandle(RGBQUAD** quads, PaletteHandle palette, uint32_t* count) {
  if (!quads || !count) return ERR_BAD_ARGUMENT;
  *quads = nullptr;
  PaletteQuads entries;
  TRY_OK(crsReadMarkedPalette(palette, entries, *count));
  *quads = static_cast<RGBQUAD*>(memAlloc(sizeof entries));
  if (!*quads) return ERR_NO_MEMORY;
  std::ranges::copy(entries, *quads);
  return STATUS_OK;
}

OpenPalette::OpenPalette(const RGBQUAD* given, uint32_t count, bool withSystemColors) {
  entries_.fill(UNFILLED_ENTRY);
  // System colours go in first, so a given entry replaces one and a free entry lets it show.
  if (withSystemColors) crsSystemColors(entries_.data(), count);
  for (uint32_t i = 0; i < count; ++i) {
    if (given && !isFree(given[i])) entries_[i] = given[i];
    if (isFree(entries_[i])) {
      freePositions_[freeCount_++] = static_cast<uint8_t>(i);
    } else {
      givenEnd_ = i + 1;
    }
  }
}

// Positions are stored in ascending order, so a last one of freeCount_ - 1 proves that they run
// from 0 without a gap: 0, 1, 2 pass, but 0, 1, 3 do not.
bool OpenPalette::freeEntriesLead() const { return freeCount_ > 0 && freePositions_[freeCount_ - 1] == freeCount_ - 1; }

void OpenPalette::fill(const PaletteQuads& colors, RGBQUAD* given) {
  for (uint32_t i = 0; i < freeCount_; ++i) {
    entries_[freePositions_[i]] = colors[i];
    if (given) given[freePositions_[i]] = colors[i];
  }
}

uint32_t OpenPalette::trimmedSize(uint32_t size, uint32_t used) const {
  const uint32_t usedEnd = used == 0 ? 1 : freePositions_[used - 1] + 1U;
  // With 8 entries of which only entry 5 is given, 2 colours make this the maximum of 3, 6 and 2,
  // so the given entry is not cut off.
  return std::max({size - (freeCount_ - used), givenEnd_, usedEnd});
}

}  // namespace zokap

// Finds palette entries for colours, and for whole palettes at once. The nearest-entry search is in bitmap/nearest.h.
#pragma once

#include <array>
#include <cstdint>

#include "bitmap/nearest.h"
#include "bitmap/palette.h"

namespace zokap {

// The destination index, or the grey level, of each source index.
using IndexMap = std::array<uint8_t, MAX_PALETTE_ENTRIES>;

// The first entry with exactly this colour, or -1.
int32_t cmatchExact(const RGBQUAD* palette, uint32_t count, uint8_t red, uint8_t green, uint8_t blue);

// Whether the first `count` entries are equal, reserved bytes included.
bool cmatchSameEntries(const RGBQUAD* first, const RGBQUAD* second, uint32_t count);

// Maps each source entry to the nearest destination entry. A null palette, on one side, stands for the grey levels.
void cmatchBuildMap(const RGBQUAD* source, uint32_t sourceCount, const RGBQUAD* destination, uint32_t destinationCount,
                    IndexMap& map);

}  // namespace zokap

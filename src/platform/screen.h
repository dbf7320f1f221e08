// What the bitmap services ask of the screen: its system palette, if it has one, and its resolution.
#pragma once

#include <cstdint>
#include <span>

#include "platform/palettes.h"

namespace zokap::platform {

struct Screen {
  bool hasPalette;
  uint32_t paletteSize;     // entries of the system palette
  uint32_t reservedColors;  // the static ones among them, half at each end
  int32_t widthInPixels;
  int32_t heightInPixels;
  int32_t widthInMillimeters;
  int32_t heightInMillimeters;
};

Screen describeScreen();

// Reads entries of the system palette, and answers how many there were.
uint32_t getSystemPaletteEntries(uint32_t first, std::span<PaletteEntry> entries);

// The seam through which tests get a palette screen, which no current system has. Null in a host.
struct MadeUpScreen {
  Screen screen;
  Palette systemPalette;
};

inline const MadeUpScreen* madeUpScreen = nullptr;

}  // namespace zokap::platform

#include "platform/screen.h"

namespace zokap::platform {

// There is no display to ask. This one shows true colour at 96 dots per inch.
constexpr Screen HEADLESS_SCREEN{
    .widthInPixels = 1920, .heightInPixels = 960, .widthInMillimeters = 508, .heightInMillimeters = 254};

Screen describeScreen() { return madeUpScreen ? madeUpScreen->screen : HEADLESS_SCREEN; }

uint32_t getSystemPaletteEntries(uint32_t first, std::span<PaletteEntry> entries) {
  return madeUpScreen ? getPaletteEntries(madeUpScreen->systemPalette, first, entries) : 0;
}

}  // namespace zokap::platform

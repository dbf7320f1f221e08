#include "platform/screen.h"

#include <windows.h>

namespace zokap::platform {
namespace {

// Without a desktop the context is null, and every question is answered with 0.
class ScreenContext {
 public:
  ScreenContext() : context_(GetDC(nullptr)) {}
  ~ScreenContext() { ReleaseDC(nullptr, context_); }
  ScreenContext(const ScreenContext&) = delete;
  ScreenContext& operator=(const ScreenContext&) = delete;

  HDC get() const { return context_; }
  int capability(int index) const { return GetDeviceCaps(context_, index); }

 private:
  HDC context_;
};

}  // namespace

Screen describeScreen() {
  if (madeUpScreen) return madeUpScreen->screen;
  const ScreenContext context;
  return {.hasPalette = (context.capability(RASTERCAPS) & RC_PALETTE) != 0,
          .paletteSize = static_cast<uint32_t>(context.capability(SIZEPALETTE)),
          .reservedColors = static_cast<uint32_t>(context.capability(NUMRESERVED)),
          .widthInPixels = context.capability(HORZRES),
          .heightInPixels = context.capability(VERTRES),
          .widthInMillimeters = context.capability(HORZSIZE),
          .heightInMillimeters = context.capability(VERTSIZE)};
}

uint32_t getSystemPaletteEntries(uint32_t first, std::span<PaletteEntry> entries) {
  if (madeUpScreen) return getPaletteEntries(madeUpScreen->systemPalette, first, entries);
  if (entries.empty()) return 0;
  const ScreenContext context;
  return GetSystemPaletteEntries(context.get(), first, entries.size(), reinterpret_cast<PALETTEENTRY*>(entries.data()));
}

}  // namespace zokap::platform

// What stands behind a converter's handle, and the set of the handles that are live.
// A converter does not change between its creation and its end, so threads share it without a lock.
#pragma once

#include <optional>

#include "color/color_options.h"
#include "color/icc_transform.h"
#include "color/lab_fixed.h"
#include "color/spaces.h"
#include "runtime/owners.h"

namespace zokap {

enum ColorRoute : uint8_t {
  CLR_ROUTE_DIRECT = 1,   // one formula, transform or table connects the two spaces
  CLR_ROUTE_VIA_RGB = 2,  // two plain formulas, whatever the method
};

struct ColorConverter {
  ColorSpace srcSpace;
  ColorSpace dstSpace;
  uint32_t method = CLR_METHOD_FORMULA;

  // What the options change in the formulas.
  int32_t cmykAmount = CLR_DEFAULT_AMOUNT;
  std::optional<YuvOptions> yuvOptions;
  HeapPtr<LabToRgbTables> labToRgbTables;
  HeapPtr<RgbToLabTables> rgbToLabTables;

  IccTransform transform1;  // from the built-in profiles
  IccTransform transform2;  // from the caller's files
  Bytes resourceTable;
  HeapArray<uint8_t> loadedTable;

  ColorConverter* nextLive = nullptr;  // belongs to the functions below

  bool involves(ColorSpace space) const { return srcSpace == space || dstSpace == space; }
  bool hasRgbSide() const { return clrIsRgbSide(srcSpace) || clrIsRgbSide(dstSpace); }
  ColorRoute route() const { return srcSpace == dstSpace || hasRgbSide() ? CLR_ROUTE_DIRECT : CLR_ROUTE_VIA_RGB; }
};

// Handles are compared by address only, so any pointer may be asked about. Unlink answers whether it was live.
void clrHandleAppend(ColorConverter& converter);
bool clrHandleUnlink(const ColorConverter* converter);
bool clrHandleFind(const ColorConverter* converter);

}  // namespace zokap

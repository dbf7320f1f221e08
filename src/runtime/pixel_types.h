// The small Windows imaging records under their usual names, so that no layer needs the system's own.
#pragma once

#include <zokap/filter.h>

namespace zokap {

using RGBQUAD = ZokapRgbQuad;
using BITMAPINFOHEADER = ZokapBitmapInfoHeader;

// `right` and `bottom` lie just outside.
struct RECT {
  int32_t left, top, right, bottom;
};

}  // namespace zokap

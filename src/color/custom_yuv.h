// YUV to RGB for a layout that the caller describes in YuvOptions: packed groups or three planes, with any sampling.
#pragma once

#include "color/color_options.h"
#include "color/rows.h"

namespace zokap {

// Refuses, before it writes anything, a description that contradicts itself or the size of the rows.
Status clrYuvToRgbOpt(const RowBatch& rows, const YuvOptions& options, RgbOrder order);

}  // namespace zokap

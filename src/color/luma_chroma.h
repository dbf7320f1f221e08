// The formulas between RGB and the luma-chroma spaces that hold three bytes for each pixel: YUV, YIQ and YCbCr.
#pragma once

#include "color/rows.h"

namespace zokap {

// BT.601 studio range, as in the video layouts.
Status clrRgbToYuv(const RowBatch& rows, RgbOrder order);
Status clrYuvToRgb(const RowBatch& rows, RgbOrder order);

// I and Q are stretched over 0..255. On the way back, a channel that comes out negative gives its magnitude.
Status clrRgbToYiq(const RowBatch& rows, RgbOrder order);
Status clrYiqToRgb(const RowBatch& rows, RgbOrder order);

// JFIF's coefficients, with Cb and Cr as signed bytes.
Status clrRgbToYcbcr(const RowBatch& rows, RgbOrder order);
Status clrYcbcrToRgb(const RowBatch& rows, RgbOrder order);

}  // namespace zokap

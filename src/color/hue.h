// The formulas between RGB and the hue-based spaces. All three spread the colour circle over 255 steps, from red at 0
// through green at 85 and blue at 170, and give a grey pixel the hue 0.
#pragma once

#include "color/rows.h"

namespace zokap {

// Bytes: hue, saturation, value.
Status clrRgbToHsv(const RowBatch& rows, RgbOrder order);
Status clrHsvToRgb(const RowBatch& rows, RgbOrder order);

// Bytes: hue, lightness, saturation.
Status clrRgbToHls(const RowBatch& rows, RgbOrder order);
Status clrHlsToRgb(const RowBatch& rows, RgbOrder order);

// Bytes: intensity, hue, saturation.
Status clrRgbToHsi(const RowBatch& rows, RgbOrder order);
Status clrHsiToRgb(const RowBatch& rows, RgbOrder order);

}  // namespace zokap

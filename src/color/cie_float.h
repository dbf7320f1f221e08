// The floating-point formulas between RGB and the CIE spaces, for converters without LabOptions.
#pragma once

#include "color/rows.h"

namespace zokap {

// Bytes: L* with 255 for 100, then a* and b* as signed bytes.
Status clrRgbToLab(const RowBatch& rows, RgbOrder order);
Status clrLabToRgb(const RowBatch& rows, RgbOrder order);

// Three doubles per pixel, at any address. The two do not undo each other: the first writes white with Y near 96,
// the second reads (1, 1, 1) as white.
Status clrRgbToXyz(const RowBatch& rows, RgbOrder order);
Status clrXyzToRgb(const RowBatch& rows, RgbOrder order);

}  // namespace zokap

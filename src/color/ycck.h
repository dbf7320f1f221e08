// YCCK, the four-component space of Adobe JPEG files: the JFIF transform of the complement of C, M and Y, with K
// unchanged. It reaches RGB through CMYK, by formula or through an ICC transform.
#pragma once

#include "color/icc_transform.h"
#include "color/rows.h"

namespace zokap {

Status clrYcckToCmyk(const RowBatch& rows);
Status clrCmykToYcck(const RowBatch& rows);

// By formula: K darkens the inks on the way to RGB, and takes all the grey out of them on the way back.
Status clrYcckToRgb(const RowBatch& rows, RgbOrder order);
Status clrRgbToYcck(const RowBatch& rows, RgbOrder order);

// Through a transform between CMYK and the RGB side, which also decides the byte order.
Status clrYcckToRgb(const RowBatch& rows, const IccTransform& cmykToRgb);
Status clrRgbToYcck(const RowBatch& rows, const IccTransform& rgbToCmyk);

}  // namespace zokap

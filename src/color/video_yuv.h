// The formulas between RGB and the video layouts, in which several pixels share one U and one V.
//
// A size that is no multiple of the layout's unit answers ERR_WIDTH_MULTIPLE, ERR_HEIGHT_MULTIPLE or, for both,
// ERR_SIZE_MULTIPLE. From RGB the whole units are converted all the same; to RGB nothing is written.
#pragma once

#include "color/rows.h"

namespace zokap {

// Eight pixels in twelve bytes: U0 Y0 V0 Y1 U4 Y2 V4 Y3 Y4 Y5 Y6 Y7.
Status clrRgbToYuv411(const RowBatch& rows, RgbOrder order);
Status clrYuv411ToRgb(const RowBatch& rows, RgbOrder order);

// Two pixels in four bytes, in the order of the name.
Status clrRgbToUyvy(const RowBatch& rows, RgbOrder order);
Status clrUyvyToRgb(const RowBatch& rows, RgbOrder order);
Status clrRgbToYuyv(const RowBatch& rows, RgbOrder order);
Status clrYuyvToRgb(const RowBatch& rows, RgbOrder order);

// Three planes without gaps: Y, then V and U with one sample for each block of 4 x 4 pixels.
Status clrRgbToYuv410Planar(const RowBatch& rows, RgbOrder order);
Status clrYuv410PlanarToRgb(const RowBatch& rows, RgbOrder order);

// STATUS_OK when the rows are made of whole units, else one of the three codes above.
Status clrCheckWholeUnits(const RowBatch& rows, size_t unitWidth, size_t unitHeight);

}  // namespace zokap

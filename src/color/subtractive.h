// The formulas between RGB and the ink spaces CMYK and CMY, and the exchange of RGB with BGR.
#pragma once

#include "color/rows.h"

namespace zokap {

constexpr Triple complement(Triple pixel) {
  return {static_cast<uint8_t>(~pixel[0]), static_cast<uint8_t>(~pixel[1]), static_cast<uint8_t>(~pixel[2])};
}

// K is `amount` thousandths of the grey that the three inks share. The inks give up a part of that grey which grows
// with the fifth power of the amount: nothing at the default, all of it for a neutral pixel at 1000.
Status clrRgbToCmyk(const RowBatch& rows, int amount, RgbOrder order);

// The complement of C, M and Y, which undoes clrRgbToCmyk at the default amount. K has no weight; see clrFoldBlack.
Status clrCmykToRgb(const RowBatch& rows, RgbOrder order);

Status clrRgbToCmy(const RowBatch& rows, RgbOrder order);
Status clrCmyToRgb(const RowBatch& rows, RgbOrder order);

Status clrSwapRgb(const RowBatch& rows);

}  // namespace zokap

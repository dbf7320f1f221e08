// Makes a bitmap of signed samples unsigned, by turning every negative sample or palette channel into 0.
#pragma once

#include <cstdint>

#include "runtime/pixel_types.h"
#include "runtime/status.h"

namespace zokap {

// Reports progress. BMF_SIGNED is cleared once all data is done, so work that was stopped can simply be repeated.
// Bitmaps without the flag, and 5-5-5 colours, which have no sign, are left as they are.
Status crsClearNegative(BitmapRecord* bitmap);

// The same on `count` samples of 8, 12 or 16 bits, and on the three channels of palette entries.
void crsClearNegative8(uint8_t* samples, uint32_t count);
void crsClearNegative12(uint8_t* samples, uint32_t count);
void crsClearNegative16(uint8_t* samples, uint32_t count);
void crsClearNegativePalette(RGBQUAD* entries, uint32_t count);

}  // namespace zokap

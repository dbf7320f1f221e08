// Converts rows of grey samples between 8, 12 and 16 bits. A deep sample is cut to its bit window, then either scaled
// to the destination's full range or, given a grey table that covers the window, replaced by its entry's grey level.
// Source and destination may be one buffer unless the destination is deeper.
#pragma once

#include <cstdint>

#include "bitmap/bit_range.h"
#include "runtime/pixel_types.h"

namespace zokap {

// Without a table, a window wider than the destination is not scaled down in the three narrowing conversions.
void grayRow12To8(uint32_t count, const RGBQUAD* table, const uint8_t* from, uint8_t* to, BitWindow window);
void grayRow16To8(uint32_t count, const RGBQUAD* table, const uint8_t* from, uint8_t* to, BitWindow window);
void grayRow16To12(uint32_t count, const RGBQUAD* table, const uint8_t* from, uint8_t* to, BitWindow window);
void grayRow12To12(uint32_t count, const RGBQUAD* table, const uint8_t* from, uint8_t* to, BitWindow window);
void grayRow12To16(uint32_t count, const RGBQUAD* table, const uint8_t* from, uint8_t* to, BitWindow window);
void grayRow16To16(uint32_t count, const RGBQUAD* table, const uint8_t* from, uint8_t* to, BitWindow window);

void grayRow8To12(const uint8_t* from, uint8_t* to, uint32_t count);
void grayRow8To16(const uint8_t* from, uint8_t* to, uint32_t count);

// The grey level of each colour.
void grayRow24To8(const uint8_t* from, uint8_t* to, uint32_t count, bool blueFirst);

}  // namespace zokap

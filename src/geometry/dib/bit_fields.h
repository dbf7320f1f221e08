// Brings the 16- and 32-bit pixels of a BI_BITFIELDS DIB into the layouts that bitmaps have: 5-5-5, or four bytes.
#pragma once

#include <bit>
#include <cstdint>

#include "geometry/dib/header.h"

namespace zokap {

// Both are 0 for an empty mask.
constexpr int32_t dibLowestBit(uint32_t mask) { return mask != 0 ? std::countr_zero(mask) : 0; }
constexpr int32_t dibHighestBit(uint32_t mask) { return 31 - std::countl_zero(mask | 1); }

// Whether the pixels are bytes with red first, which a bitmap can use as they are.
bool dibHasRgbOrder(const DibHeader& header);

// Rewrites whole pixels in place, unless their layout is a bitmap's already.
void dibFixBitfields(const DibHeader& header, MutableBytes pixels);

}  // namespace zokap

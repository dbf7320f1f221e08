// Arithmetic on the sizes of rows, images and rectangles.
#pragma once

#include <cstdint>

#include "runtime/checked.h"
#include "runtime/pixel_types.h"
#include "runtime/status.h"

namespace zokap {

// The sizes of an initialised record are never negative.
inline uint32_t bmpWidth(const BitmapRecord* bitmap) { return static_cast<uint32_t>(bitmap->width); }
inline uint32_t bmpHeight(const BitmapRecord* bitmap) { return static_cast<uint32_t>(bitmap->height); }
inline uint32_t bmpBits(const BitmapRecord* bitmap) { return static_cast<uint32_t>(bitmap->bitsPerPixel); }

// The bytes that `pixels` pixels touch, without padding.
constexpr uint64_t bmpTouchedBytes(uint32_t pixels, uint32_t bits) { return (uint64_t{pixels} * bits + 7) / 8; }

// The bytes of a stored row, which ends on a 4-byte boundary.
constexpr uint64_t bmpLineBytes(uint32_t width, uint32_t bits) { return paddedRowBytes(width, bits).value<uint64_t>(); }

// The bytes of `height` stored rows; 0 when a size is negative or the result needs more than 32 bits.
uint32_t bmpImageSize(int32_t width, int32_t height, int32_t bits);

// Whether a record can describe an image of this size: ERR_INVALID_VALUE for a negative size or a row whose byte
// count the row functions could not answer, ERR_NO_MEMORY for a total beyond 32 bits.
Status bmpCheckSize(int32_t width, int32_t height, int32_t bits);

// Describes an uncompressed DIB of 1, 4, 8 or 24 bits, the least that holds `bits`. Answers its image size.
uint32_t bmpFillInfoHeader(BITMAPINFOHEADER* header, int32_t width, int32_t height, int32_t bits);

// Works out the one side that is 0 from the aspect ratio numerator : denominator. True when both are then positive.
bool bmpCompleteSize(int32_t* width, int32_t* height, int32_t numerator, int32_t denominator);

// Rectangles exclude their right and bottom edges.
RECT* bmpSetRectangle(RECT* rect, int32_t left, int32_t top, int32_t right, int32_t bottom);
bool bmpRectIsEmpty(const RECT* rect);
bool bmpIntersectRects(RECT* common, const RECT* a, const RECT* b);  // false, and all zero, when they do not meet

// An integer next to the square root.
uint32_t bmpIntSqrt(uint32_t value);

// The number of set bits of each of the 256 byte values.
const uint8_t* bmpBitCountTable();

}  // namespace zokap

/*
 * Works out row, image and rectangle sizes in plain integers. bmpCheckSize decides whether a size
 * can be used at all, and bmpImageSize multiplies in 32 bits only after it has agreed.
 * bmpFillInfoHeader takes its image size from bmpImageSize, so an impossible size shows there as
 * 0. Nothing here keeps state, and the one table is built at compile time.
 */
#include "bitmap/sizes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

namespace zokap {
namespace {

constexpr auto BIT_COUNTS = [] {
  std::array<uint8_t, 256> counts{};
  for (uint32_t byte = 0; byte < counts.size(); ++byte) counts[byte] = static_cast<uint8_t>(std::popcount(byte));
  return counts;
}();

// Rounds up to a DIB depth: 2 gives 4, 5 gives 8, and 16 or 32 give 24.
uint16_t dibBitCount(int32_t bits) {
  if (bits <= 1) return 1;
  if (bits <= 4) return 4;
  return bits <= 8 ? 8 : 24;
}

}  // namespace

Status bmpCheckSize(int32_t width, int32_t height, int32_t bits) {
  if (width < 0 || height < 0 || bits < 0) return ERR_INVALID_VALUE;
  const uint64_t lineBytes = bmpLineBytes(static_cast<uint32_t>(width), static_cast<uint32_t>(bits));
  if (!std::in_range<int32_t>(lineBytes)) return ERR_INVALID_VALUE;
  // Both factors are below 2^31 here, so the 64-bit product cannot wrap before it is tested.
  return std::in_range<uint32_t>(lineBytes * static_cast<uint32_t>(height)) ? STATUS_OK : ERR_NO_MEMORY;
}

uint32_t bmpImageSize(int32_t width, int32_t height, int32_t bits) {
  if (bmpCheckSize(width, height, bits) != STATUS_OK) return 0;
  const uint64_t lineBytes = bmpLineBytes(static_cast<uint32_t>(width), static_cast<uint32_t>(bits));
  return static_cast<uint32_t>(lineBytes) * static_cast<uint32_t>(height);
}

uint32_t bmpFillInfoHeader(BITMAPINFOHEADER* header, int32_t width, int32_t height, int32_t bits) {
  *header = {};
  header->biSize = sizeof *header;
  header->biWidth = width;
  header->biHeight = height;
  header->biPlanes = 1;
  header->biBitCount = dibBitCount(bits);
  // Sized by the rounded depth, not by `bits`: 10 pixels of 2 bits are described as 4-bit pixels,
  // so a row takes 8 bytes instead of 4.
  header->biSizeImage = bmpImageSize(width, height, header->biBitCount);
  return header->biSizeImage;
}

// A height of 600 at 4 : 3 gives a width of 800. With both sides 0 there is nothing to scale, so
// both stay 0 and the answer is false.
bool bmpCompleteSize(int32_t* width, int32_t* height, int32_t numerator, int32_t denominator) {
  if (!width || !height || *width < 0 || *height < 0) return false;
  if (*width == 0 && *height != 0) {
    *width = mulDiv(*height, numerator, denominator);
  } else if (*height == 0 && *width != 0) {
    *height = mulDiv(*width, denominator, numerator);
  }
  return *width > 0 && *height > 0;
}

RECT* bmpSetRectangle(RECT* rect, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  *rect = {left, top, right, bottom};
  return rect;
}

bool bmpRectIsEmpty(const RECT* rect) { return rect->right <= rect->left || rect->bottom <= rect->top; }

bool bmpIntersectRects(RECT* common, const RECT* a, const RECT* b) {
  // Worked out aside, so `common` may be the same rectangle as `a` or `b`. Rectangles that only
  // touch, one ending at 10 and the other starting there, give an empty overlap.
  const RECT overlap{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                     std::min(a->bottom, b->bottom)};
  const bool meet = !bmpRectIsEmpty(&overlap);
  *common = meet ? overlap : RECT{};
  return meet;
}

// Heron's method, until the estimate and its quotient are neighbours.
uint32_t bmpIntSqrt(uint32_t value) {
  // Without this, 0 and 1 would start with a root of 0 and divide by it.
  if (value < 4) return std::min(value, 1U);
  uint32_t root = value / 2;
  uint32_t halfGap = 0;
  do {
    // For 10 the root goes from 5, with quotient 2, to 3; the quotient is then 3 too, the half gap
    // is 0 and the answer is 3.
    const auto [low, high] = std::minmax({root, value / root});
    halfGap = (high - low) / 2;
    root = low + halfGap;
  } while (halfGap != 0);
  return root;
}

const uint8_t* bmpBitCountTable() { return BIT_COUNTS.data(); }

}  // namespace zokap

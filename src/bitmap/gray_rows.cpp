/*
 * Rewrites rows of samples at another depth. The six deep conversions share convertRow, which
 * picks one mapping for the whole row, and mapRow, which applies it to two samples at a time.
 * grayRow8To12 and grayRow24To8 let the vector kernels take whole blocks of 16 and finish the rest
 * themselves.
 */
#include "bitmap/gray_rows.h"

#include <algorithm>
#include <cstring>

#include "bitmap/gray_vector.h"
#include "bitmap/pixels.h"

namespace zokap {
namespace {

template <int Bits>
constexpr uint32_t WHITE = (1U << Bits) - 1;

template <int From, int To, class Map>
void mapRow(uint32_t count, const uint8_t* from, uint8_t* to, Map map) {
  // Two samples are whole bytes at every depth, so a pair is stored without regard to what was there.
  constexpr size_t PAIR_BYTES = 2 * To / 8;
  for (uint32_t pairs = count / 2; pairs > 0; --pairs, from += 2 * From / 8, to += PAIR_BYTES) {
    // Both samples are read before the store, so a row can be narrowed in place. At 12 bits, 0xABC
    // and 0x123 make 0x123ABC, stored as BC 3A 12. Only the first is masked: what the second has
    // in excess is cut off by the shift or the copy.
    const uint32_t pair = (map(getSample<From>(from, 0)) & WHITE<To>) | map(getSample<From>(from, 1)) << To;
    std::memcpy(to, &pair, PAIR_BYTES);
  }
  // Storing a full pair here would run past the end of the row.
  if (count % 2 != 0) setSample<To>(to, 0, map(getSample<From>(from, 0)));
}

// Level 128 becomes 128 * 4095 / 255 = 2055 at 12 bits.
template <int To>
uint32_t widenByte(uint32_t level) {
  return level * WHITE<To> / WHITE<8>;
}

template <int From, int To>
void convertRow(uint32_t count, const RGBQUAD* table, const uint8_t* from, uint8_t* to, BitWindow window) {
  const bool fillsDestination = To < From ? window.mask >= WHITE<To> : window.mask == WHITE<To>;
  if (table) {
    // The lookup has no bounds check, so the table must have more than window.mask entries.
    mapRow<From, To>(count, from, to,
                     [=](uint32_t sample) { return widenByte<To>(grayLevel(table[window.valueOf(sample)])); });
  } else if (fillsDestination) {
    mapRow<From, To>(count, from, to, [=](uint32_t sample) { return window.valueOf(sample); });
  } else {
    const uint32_t white = std::max(window.mask, 1U);  // an empty window gives black
    // A 6-bit window has mask 63, so on the way to 8 bits 32 becomes 32 * 255 / 63 = 129.
    mapRow<From, To>(count, from, to, [=](uint32_t sample) { return window.valueOf(sample) * WHITE<To> / white; });
  }
}

}  // namespace

void grayRow12To8(uint32_t count, const RGBQUAD* table, const uint8_t* from, uint8_t* to, BitWindow window) {
  convertRow<12, 8>(count, table, from, to, window);
}

void grayRow16To8(uint32_t count, const RGBQUAD* table, const uint8_t* from, uint8_t* to, BitWindow window) {
  convertRow<16, 8>(count, table, from, to, window);
}

void grayRow16To12(uint32_t count, const RGBQUAD* table, const uint8_t* from, uint8_t* to, BitWindow window) {
  convertRow<16, 12>(count, table, from, to, window);
}

void grayRow12To12(uint32_t count, const RGBQUAD* table, const uint8_t* from, uint8_t* to, BitWindow window) {
  convertRow<12, 12>(count, table, from, to, window);
}

void grayRow12To16(uint32_t count, const RGBQUAD* table, const uint8_t* from, uint8_t* to, BitWindow window) {
  convertRow<12, 16>(count, table, from, to, window);
}

void grayRow16To16(uint32_t count, const RGBQUAD* table, const uint8_t* from, uint8_t* to, BitWindow window) {
  convertRow<16, 16>(count, table, from, to, window);
}

void grayRow8To12(const uint8_t* from, uint8_t* to, uint32_t count) {
  const uint32_t done = grayWidenTo12ByVector(from, to, count);
  // The vector part ends on a multiple of 16 samples, hence on a whole byte: 16 samples fill 24
  // bytes.
  mapRow<8, 12>(count - done, from + done, to + bmpPixelBytes(12, done), widenByte<12>);
}

void grayRow8To16(const uint8_t* from, uint8_t* to, uint32_t count) {
  // The same byte twice is level * 257, so 255 becomes 65535.
  for (size_t i = 0; i < count; ++i) to[2 * i] = to[2 * i + 1] = from[i];
}

void grayRow24To8(const uint8_t* from, uint8_t* to, uint32_t count, bool blueFirst) {
  const size_t red = blueFirst ? 2 : 0;
  for (size_t x = grayLevelsByVector(from, to, count, blueFirst); x < count; ++x) {
    const uint8_t* pixel = from + 3 * x;
    to[x] = static_cast<uint8_t>(grayLevel(pixel[red], pixel[1], pixel[2 - red]));
  }
}

}  // namespace zokap

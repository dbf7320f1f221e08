#include "bitmap/gray_rows.h"

#include <algorithm>

#include "bitmap/pixels.h"

namespace zokap {
namespace {

template <int Bits>
constexpr uint32_t WHITE = (1U << Bits) - 1;

template <int From, int To, class Map>
void mapRow(uint32_t count, const uint8_t* from, uint8_t* to, Map map) {
  for (uint32_t i = 0; i < count; ++i) setSample<To>(to, i, map(getSample<From>(from, i)));
}

template <int To>
uint32_t widenByte(uint32_t level) {
  return level * WHITE<To> / WHITE<8>;
}

template <int From, int To>
void convertRow(uint32_t count, const RGBQUAD* table, const uint8_t* from, uint8_t* to, BitWindow window) {
  const bool fillsDestination = To < From ? window.mask >= WHITE<To> : window.mask == WHITE<To>;
  if (table) {
    mapRow<From, To>(count, from, to,
                     [=](uint32_t sample) { return widenByte<To>(grayLevel(table[window.valueOf(sample)])); });
  } else if (fillsDestination) {
    mapRow<From, To>(count, from, to, [=](uint32_t sample) { return window.valueOf(sample); });
  } else {
    const uint32_t white = std::max(window.mask, 1U);  // an empty window gives black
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

void grayRow8To12(const uint8_t* from, uint8_t* to, uint32_t count) { mapRow<8, 12>(count, from, to, widenByte<12>); }

void grayRow8To16(const uint8_t* from, uint8_t* to, uint32_t count) { mapRow<8, 16>(count, from, to, widenByte<16>); }

}  // namespace zokap

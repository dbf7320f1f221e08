#include "bitmap/mirror.h"

#include <array>
#include <cstddef>
#include <utility>

#include "bitmap/mirror_vector.h"
#include "bitmap/pixels.h"
#include "bitmap/row_shift.h"
#include "bitmap/sizes.h"

namespace zokap {
namespace {

// Each byte value with its samples in the opposite order.
template <int Bits>
constexpr auto MIRRORED_BYTES = [] {
  std::array<uint8_t, 256> table{};
  for (uint32_t byte = 0; byte < table.size(); ++byte) {
    for (uint32_t shift = 0; shift < 8; shift += Bits) {
      table[byte] = static_cast<uint8_t>(uint32_t{table[byte]} << Bits | (byte >> shift & ((1U << Bits) - 1)));
    }
  }
  return table;
}();

// Exchanges pixels from both ends inwards, beginning `first` pixels in.
template <int Bits>
void exchangePixels(uint8_t* row, uint32_t width, uint32_t first) {
  for (uint32_t left = first; left < width / 2; ++left) {
    const uint32_t right = width - 1 - left;
    std::array<uint8_t, 8> held{};
    copyPixel<Bits>(held.data(), 0, row, left);
    copyPixel<Bits>(row, left, row, right);
    copyPixel<Bits>(row, right, held.data(), 0);
  }
}

template <int Bits>
void mirror(uint8_t* row, uint32_t width) {
  if constexpr (Bits % 8 == 0) {
    exchangePixels<Bits>(row, width, geoMirrorEndsByVector<Bits / 8>(row, width));
  } else if constexpr (8 % Bits == 0) {
    // Whole bytes are mirrored, which brings the unused bits of the last one to the front.
    const auto bytes = static_cast<uint32_t>(bmpTouchedBytes(width, Bits));
    mirror<8>(row, bytes);
    for (uint32_t i = 0; i < bytes; ++i) row[i] = MIRRORED_BYTES<Bits>[row[i]];
    bmpShiftBitRow(row, bytes, static_cast<int32_t>((8 - bmpPixelBitOffset(Bits, width)) % 8));
  } else {
    exchangePixels<Bits>(row, width, 0);
  }
}

}  // namespace

void geoMirrorRow(uint8_t* row, uint32_t width, int32_t bits) {
  withDepth(bits, [=]<int Bits>(Depth<Bits>) { mirror<Bits>(row, width); });
}

}  // namespace zokap

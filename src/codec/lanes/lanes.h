// What the kernels of this folder ask of a lane type, and the operations built on that.
//
// A lane type W holds W::GROUPS groups of eight signed 16-bit lanes, and wraps on overflow. Zips and packs stay inside
// a group, so a group can work on a block of its own. sse2.h documents each operation; avx2.h has the same ones for two
// groups.
#pragma once

#include <cstdint>

#include "codec/dct/block.h"

namespace zokap {

template <typename W>
struct LanePair {
  W low;
  W high;
};

template <typename W>
struct LaneColors {
  W blue;
  W green;
  W red;
};

// The low 16 bits of (a * b + 2^(SHIFT - 1)) >> SHIFT, from the two halves of the product.
template <int SHIFT, typename W>
inline W roundedProductByHalves(W a, W b) {
  constexpr int LANE_BITS = 16;
  const W roundingBits = shiftRightUnsigned(a * b, SHIFT - 1);
  return (mulHigh(a, b) << (LANE_BITS - SHIFT)) + halveRoundingUp(roundingBits);
}

// floor(x * K / 2^16) for a K of up to 16 bits, which a signed lane would hold as K - 2^16.
template <int K, typename W>
inline W scaledBy(W x) {
  const W product = mulHigh(x, W(static_cast<int16_t>(K)));
  return K > INT16_MAX ? product + x : product;
}

// The first lane of each group in all its lanes.
template <typename W>
inline W spreadFirstLane(W x) {
  x = W::template zip<1>(x, x).low;
  x = W::template zip<2>(x, x).low;
  return W::template zip<4>(x, x).low;
}

// One of the three rounds of a transposition: zips the rows that lie DISTANCE apart.
template <int DISTANCE, typename W>
inline void zipRows(W (&rows)[BLOCK_SIDE]) {
  W zipped[BLOCK_SIDE];
  for (int first = 0; first < BLOCK_SIDE; first += 2 * DISTANCE) {
    for (int i = 0; i < DISTANCE; ++i) {
      const auto [low, high] = W::template zip<DISTANCE>(rows[first + i], rows[first + i + DISTANCE]);
      zipped[first + 2 * i] = low;
      zipped[first + 2 * i + 1] = high;
    }
  }
  for (int i = 0; i < BLOCK_SIDE; ++i) rows[i] = zipped[i];
}

// Transposes the block that each group holds.
template <typename W>
inline void transpose(W (&rows)[BLOCK_SIDE]) {
  zipRows<1>(rows);
  zipRows<2>(rows);
  zipRows<4>(rows);
}

// Where zigzag index k lies in a transposed block.
constexpr int transposedZigzag(int k) { return zigzagOrder[k] % BLOCK_SIDE * BLOCK_SIDE + zigzagOrder[k] / BLOCK_SIDE; }

}  // namespace zokap

// The band of AC coefficients that a progressive scan codes, as masks of zigzag indexes.
#pragma once

#include <bit>

#include "codec/dct/block.h"
#include "codec/drivers/scan.h"

namespace zokap {

inline constexpr NonZeroMask AC_COEFFICIENTS = ~NonZeroMask{1};

constexpr NonZeroMask acBand(const ScanDescriptor& scan) {
  constexpr NonZeroMask ALL = ~NonZeroMask{0};
  return (ALL << scan.ss) & (ALL >> (BLOCK_SIZE - 1 - scan.se)) & AC_COEFFICIENTS;
}

// What a refinement scan has yet to pass of one block (T.81 G.1.2.3). Its runs count only the zeros, and each
// coefficient that earlier scans have made known has a correction bit, which follows the next symbol.
struct BandRest {
  static constexpr NonZeroMask END = 0;

  NonZeroMask zeros;
  NonZeroMask known;

  // Moves on to just behind the given bit, or to the END, and answers the number of correction bits on the way.
  unsigned passTo(NonZeroMask stop) {
    const NonZeroMask passed = stop ^ (stop - 1);
    const unsigned corrections = std::popcount(known & passed);
    zeros &= ~passed;
    known &= ~passed;
    return corrections;
  }
};

}  // namespace zokap

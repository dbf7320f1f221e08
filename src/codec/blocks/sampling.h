// The sampling factors of a frame (T.81 A.1.1) and the sizes that follow from them.
#pragma once

#include <algorithm>
#include <array>

#include "codec/dct/block.h"

namespace zokap {

inline constexpr int MAX_COMPONENTS = 4;
inline constexpr int MAX_SAMPLING_FACTOR = 4;

struct SamplingFactors {
  int h = 0;
  int v = 0;

  bool operator==(const SamplingFactors&) const = default;
};

// Factors lie in 1..4 and divide the largest ones; those of absent components are 0.
struct Sampling {
  int componentCount = 0;
  std::array<SamplingFactors, MAX_COMPONENTS> factors{};

  bool operator==(const Sampling&) const = default;

  constexpr int mcuWidth() const { return BLOCK_SIDE * std::ranges::max(factors, {}, &SamplingFactors::h).h; }

  constexpr int mcuHeight() const { return BLOCK_SIDE * std::ranges::max(factors, {}, &SamplingFactors::v).v; }

  constexpr int blocksPerMcu() const {
    int blocks = 0;
    for (const SamplingFactors& component : factors) blocks += component.h * component.v;
    return blocks;
  }

  // How many MCUs to code at a time, so that their coefficients and samples stay in the first-level cache. The count is
  // even, and for the usual layouts a multiple of 4, to fill whole vectors.
  constexpr int mcusPerRun() const {
    constexpr int CACHED_BLOCKS = 64;
    return std::max(2, CACHED_BLOCKS / blocksPerMcu() / 4 * 4);
  }
};

// Three components, of which the first has the factors h x v and the others 1 x 1.
constexpr Sampling lumaChromaSampling(int h, int v) { return {3, {{{h, v}, {1, 1}, {1, 1}}}}; }

}  // namespace zokap

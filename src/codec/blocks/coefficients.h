// Where the coefficient blocks of a run of MCUs lie. The entropy coders own the memory, a small scratch area or the
// store of a whole image; the block coders work on it in place.
#pragma once

#include <array>
#include <cstddef>

#include "codec/blocks/sampling.h"
#include "codec/dct/block.h"

namespace zokap {

// No run of `Sampling::mcusPerRun` MCUs has more blocks than this.
inline constexpr int MAX_RUN_BLOCKS = 128;

// One component's share of a run. Block (row, column) of MCU m is blocks[m * mcuStep + row * rowStep + column], and its
// mask has the same index in `masks`.
struct ComponentBlocks {
  CoefficientBlock* blocks = nullptr;
  NonZeroMask* masks = nullptr;  // Written by the encoder; the decoder does not use them.
  size_t mcuStep = 0;
  size_t rowStep = 0;
};

// Neighbouring MCUs of one MCU row.
struct McuRun {
  std::array<ComponentBlocks, MAX_COMPONENTS> components{};
  int mcuCount = 0;
};

// The run whose blocks follow each other in the order of an interleaved scan (T.81 A.2.3).
inline McuRun interleavedRun(const Sampling& sampling, int mcuCount, CoefficientBlock* blocks,
                             NonZeroMask* masks = nullptr) {
  McuRun run{.mcuCount = mcuCount};
  const auto mcuStep = static_cast<size_t>(sampling.blocksPerMcu());
  int first = 0;
  for (int c = 0; c < sampling.componentCount; ++c) {
    const SamplingFactors factors = sampling.factors[c];
    run.components[c] = {blocks + first, masks ? masks + first : nullptr, mcuStep, static_cast<size_t>(factors.h)};
    first += factors.h * factors.v;
  }
  return run;
}

}  // namespace zokap

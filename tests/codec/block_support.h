// Running a test by every method and instruction set, and the memory of one MCU row for the block coders.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "codec/blocks/block_decoder.h"
#include "codec/blocks/block_encoder.h"
#include "runtime/owners.h"
#include "support/files.h"

namespace zokap::test {

template <class Check>
void forEachMethod(Check check) {
  const ScopeExit restore([] { cpuAllowAvx2(true); });
  for (const DctMethod method : {DCT_INT, DCT_MMX, DCT_SSE}) {
    for (const bool avx2 : {false, true}) {
      if (method == DCT_INT && avx2) continue;
      SCOPED_TRACE(testing::Message() << "method " << method << (avx2 ? ", AVX2" : ""));
      cpuAllowAvx2(avx2);
      check(method);
    }
  }
}

inline constexpr Sampling GREY{1, {{{1, 1}}}};

// Every row is a heap block of its exact size, so that the sanitizer sees each stray access.
struct RowSet {
  RowSet(int count, size_t bytes, uint32_t seed) {
    for (int y = 0; y < count; ++y) rows.push_back(randomBytes(bytes, seed + y));
    for (Blob& row : rows) pointers.push_back(row.data());
  }

  std::vector<Blob> rows;
  std::vector<uint8_t*> pointers;
};

// The blocks of one MCU row, each component in a plane of its own.
struct BlockPlanes {
  BlockPlanes(const Sampling& sampling, int width) {
    run.mcuCount = (width + sampling.mcuWidth() - 1) / sampling.mcuWidth();
    for (int c = 0; c < sampling.componentCount; ++c) {
      const size_t h = sampling.factors[c].h;
      blocks[c].resize(run.mcuCount * h * sampling.factors[c].v);
      masks[c].resize(blocks[c].size());
      run.components[c] = {blocks[c].data(), masks[c].data(), h, run.mcuCount * h};
    }
  }

  int blocksAcross(int component) const { return static_cast<int>(run.components[component].rowStep); }

  std::vector<CoefficientBlock> blocks[MAX_COMPONENTS];
  std::vector<NonZeroMask> masks[MAX_COMPONENTS];
  McuRun run;
};

// Gives a coder a table in natural order.
template <class Coder>
void setSteps(Coder& coder, int component, const std::array<int, BLOCK_SIZE>& steps) {
  std::array<uint16_t, BLOCK_SIZE> zigzag;
  for (int k = 0; k < BLOCK_SIZE; ++k) zigzag[k] = static_cast<uint16_t>(steps[zigzagOrder[k]]);
  coder.setQuantTable(component, zigzag);
}

// Steps of 1..limit that differ by position and component.
inline std::array<int, BLOCK_SIZE> unevenSteps(int component, int limit) {
  std::array<int, BLOCK_SIZE> steps;
  for (int i = 0; i < BLOCK_SIZE; ++i) steps[i] = 1 + (i * 37 + component * 11) % limit;
  return steps;
}

}  // namespace zokap::test

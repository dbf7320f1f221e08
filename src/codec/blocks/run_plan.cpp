#include "codec/blocks/run_plan.h"

namespace zokap {
namespace {

// Every buffer of the block coders is sized by these limits. Only the width of the widest component and the sum of
// all blocks enter into them.
constexpr bool everyRunFits() {
  constexpr int MAX_MCU_BLOCKS = MAX_COMPONENTS * MAX_SAMPLING_FACTOR * MAX_SAMPLING_FACTOR;
  for (int blocks = 1; blocks <= MAX_MCU_BLOCKS; ++blocks) {
    const int mcus = Sampling{1, {{{1, blocks}}}}.mcusPerRun();
    const int widest = mcus * std::min(blocks, MAX_SAMPLING_FACTOR) * BLOCK_SIDE;
    if (mcus % 2 != 0 || mcus * blocks > MAX_RUN_BLOCKS || widest > MAX_RUN_WIDTH) return false;
  }
  return true;
}

static_assert(everyRunFits());

}  // namespace

RunPlan::RunPlan(const BlockFormat& format)
    : sampling_(format.sampling),
      pixelCode_(format.pixelCode),
      mcuWidth_(sampling_.mcuWidth()),
      mcuHeight_(sampling_.mcuHeight()),
      mcusPerRun_(sampling_.mcusPerRun()) {
  int offset = 0;
  for (int c = 0; c < sampling_.componentCount; ++c) {
    const auto [h, v] = sampling_.factors[c];
    const int stride = mcusPerRun_ * h * BLOCK_SIDE;
    planes_[c] = {{nullptr, stride}, mcuWidth_ / (h * BLOCK_SIDE), mcuHeight_ / (v * BLOCK_SIDE)};
    offsets_[c] = offset;
    offset += stride * v * BLOCK_SIDE;
  }
}

}  // namespace zokap

// Where the blocks of a scan lie, in the order in which they are coded. A unit is an MCU in a scan of several
// components, and one block in a scan of one (T.81 A.2).
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "codec/blocks/coefficients.h"
#include "codec/drivers/scan.h"

namespace zokap {

// One of the blocks that each unit of a line has.
struct UnitBlock {
  CoefficientBlock* firstBlock;
  NonZeroMask* firstMask;
  size_t step;   // From one unit to the next.
  int position;  // Of its component in the scan.

  CoefficientBlock& block(int unit) const { return firstBlock[unit * step]; }
  NonZeroMask& mask(int unit) const { return firstMask[unit * step]; }
};

// Units that lie side by side.
class UnitLine {
 public:
  UnitLine() = default;

  // The MCUs of a run, with the blocks of the scan's components only.
  UnitLine(const McuRun& run, const Sampling& sampling, const ScanDescriptor& scan) : unitCount_(run.mcuCount) {
    for (int position = 0; position < scan.componentCount; ++position) {
      const ComponentBlocks& component = run.components[scan.components[position]];
      const auto [h, v] = sampling.factors[scan.components[position]];
      for (int i = 0; i < h * v; ++i) add(component, i / h * component.rowStep + i % h, component.mcuStep, position);
    }
  }

  // The first blocks of one row of a component whose blocks follow each other without gaps.
  UnitLine(const ComponentBlocks& component, int row, int blockCount) : unitCount_(blockCount) {
    add(component, row * component.rowStep, 1, 0);
  }

  // Units whose blocks all go to one block, which nothing shows. The caller counts them.
  static UnitLine discarded(const Sampling& sampling, const ScanDescriptor& scan, CoefficientBlock& block,
                            NonZeroMask& mask) {
    UnitLine line;
    const ComponentBlocks sink{&block, &mask, 0, 0};
    for (int position = 0; position < scan.componentCount; ++position) {
      const auto [h, v] = sampling.factors[scan.components[position]];
      const int blocks = scan.componentCount > 1 ? h * v : 1;
      for (int i = 0; i < blocks; ++i) line.add(sink, 0, 0, position);
    }
    return line;
  }

  int unitCount() const { return unitCount_; }
  std::span<const UnitBlock> blocks() const { return {blocks_.data(), blockCount_}; }

 private:
  void add(const ComponentBlocks& component, size_t index, size_t step, int position) {
    NonZeroMask* mask = component.masks ? component.masks + index : nullptr;
    blocks_[blockCount_++] = {component.blocks + index, mask, step, position};
  }

  int unitCount_ = 0;
  size_t blockCount_ = 0;
  std::array<UnitBlock, MAX_COMPONENTS * MAX_SAMPLING_FACTOR * MAX_SAMPLING_FACTOR> blocks_;
};

// Some units of a line, or pixels of a lossless row: from `first` up to but without `end`.
struct UnitRange {
  int first;
  int end;
};

}  // namespace zokap

// The quantised coefficients of a whole image, for coding it in several scans. Each component's blocks lie in raster
// order, padded to whole MCUs, so that a scan of one component walks straight through memory.
#pragma once

#include <array>

#include "codec/blocks/coefficients.h"
#include "codec/drivers/scan.h"
#include "codec/entropy/units.h"
#include "runtime/owners.h"
#include "runtime/status.h"

namespace zokap {

struct CodecContext;

class CoefficientStore {
 public:
  // The encoder writes every block before it reads one; the decoder needs zeros where no scan reaches.
  enum class Contents : uint8_t { Any, Zeros };

  // For an image that is one frame, in the rows of MCUs that reach into the image.
  Status cdcAllocCoefficients(const CodecContext& ctx, Contents contents);

  McuRun mcuRow(int row) const;
  size_t blockCount() const { return blocks_.size(); }

  // Calls `code` with each line of units that a scan has in one MCU row, until it fails. A scan of one component
  // leaves out the blocks that only pad an MCU (T.81 A.2.2).
  template <class Code>
  Status forEachLine(const ScanDescriptor& scan, int row, Code code) const {
    const McuRun run = mcuRow(row);
    if (scan.componentCount > 1) return code(UnitLine(run, sampling_, scan));
    const int c = scan.components[0];
    const int v = sampling_.factors[c].v;
    for (int line = 0; line < v && row * v + line < planes_[c].blocksDown; ++line) {
      TRY(code(UnitLine(run.components[c], line, planes_[c].blocksAcross)));
    }
    return STATUS_CONTINUE;
  }

 private:
  struct Plane {
    size_t firstBlock = 0;
    int blocksAcross = 0;  // Those that hold some of the image.
    int blocksDown = 0;
  };

  Sampling sampling_;
  int mcusAcross_ = 0;
  std::array<Plane, MAX_COMPONENTS> planes_;
  HeapArray<CoefficientBlock> blocks_;
  HeapArray<NonZeroMask> masks_;
};

}  // namespace zokap

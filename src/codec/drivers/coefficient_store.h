// The quantised coefficients of a whole image, for coding it in several scans. Each component's blocks lie in raster
// order, padded to whole MCUs, so that a scan of one component walks straight through memory. A frame may reach right
// of the picture, as a TIFF tile does; of its blocks there only those that the data gives nonzero coefficients are
// kept, and only as masks.
#pragma once

#include <algorithm>
#include <array>

#include "codec/blocks/coefficients.h"
#include "codec/drivers/outside_blocks.h"
#include "codec/drivers/scan.h"
#include "codec/entropy/units.h"
#include "runtime/owners.h"
#include "runtime/status.h"

namespace zokap {

struct CodecContext;

// The units of one line of a scan: first those in the store, then those of the frame right of the picture.
struct StoreLine {
  UnitLine stored;
  int unitCount = 0;  // With those right of the picture.
  int blockLine = 0;  // Of the component of a scan of one.
};

class CoefficientStore {
 public:
  // The encoder writes every block before it reads one; the decoder needs zeros where no scan reaches.
  enum class Contents : uint8_t { Any, Zeros };

  // For the picture of an image that is one frame, in the rows and columns of MCUs that reach into it.
  Status cdcAllocCoefficients(const CodecContext& ctx, Contents contents);

  McuRun mcuRow(int row) const;
  size_t blockCount() const { return blocks_.size(); }
  int mcuRowCount() const { return mcusDown_; }

  // Those of the frame's blocks right of the picture that have nonzero coefficients.
  OutsideBlocks& outside() { return outside_; }
  // A walk along the blocks right of the picture in one line of a component.
  OutsideBlocks::Cursor outsideLine(const ScanDescriptor& scan, int blockLine) {
    return {outside_, planes_[scan.components[0]].firstOutsideLine + static_cast<size_t>(blockLine), scan.ss, scan.se};
  }

  // Calls `code` with each line of units that a scan has in the MCU rows from `first` up to but without `end`, until
  // it fails. Where a component's lines follow each other in the store without gaps, they are taken as one.
  template <class Code>
  Status forEachScanLine(const ScanDescriptor& scan, int first, int end, Code code) const {
    if (scan.componentCount == 1 && first < end) {
      const int c = scan.components[0];
      const Plane& plane = planes_[c];
      const int v = sampling_.factors[c].v;
      const bool seamless = plane.frameBlocksAcross == plane.blocksAcross &&
                            size_t(plane.blocksAcross) == size_t(mcusAcross_) * sampling_.factors[c].h;
      if (seamless) {
        const int lines = std::min(end * v, plane.blocksDown) - first * v;
        if (lines <= 0) return STATUS_CONTINUE;
        const ComponentBlocks blocks = mcuRow(first).components[c];
        return code(StoreLine{UnitLine(blocks, 0, lines * plane.blocksAcross), lines * plane.blocksAcross, first * v});
      }
    }
    for (int row = first; row < end; ++row) TRY(forEachStoreLine(scan, row, code));
    return STATUS_CONTINUE;
  }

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
    int blocksAcross = 0;       // Those in the store that hold some of the frame.
    int frameBlocksAcross = 0;  // Those of the frame, with the ones right of the picture.
    int blocksDown = 0;
    size_t firstOutsideLine = 0;
  };

  template <class Code>
  Status forEachStoreLine(const ScanDescriptor& scan, int row, Code code) const {
    const McuRun run = mcuRow(row);
    if (scan.componentCount > 1) return code(StoreLine{UnitLine(run, sampling_, scan), frameMcusAcross_, 0});
    const int c = scan.components[0];
    const Plane& plane = planes_[c];
    const int v = sampling_.factors[c].v;
    for (int line = row * v; line < (row + 1) * v && line < plane.blocksDown; ++line) {
      TRY(code(
          StoreLine{UnitLine(run.components[c], line - row * v, plane.blocksAcross), plane.frameBlocksAcross, line}));
    }
    return STATUS_CONTINUE;
  }

  Sampling sampling_;
  int mcusAcross_ = 0;       // Of the picture.
  int frameMcusAcross_ = 0;  // Of the frame, which may reach right of the picture.
  int mcusDown_ = 0;
  std::array<Plane, MAX_COMPONENTS> planes_;
  HeapArray<CoefficientBlock> blocks_;
  HeapArray<NonZeroMask> masks_;
  OutsideBlocks outside_;
};

}  // namespace zokap

// Turns quantised coefficients into the host's pixels: dequantisation, inverse transform, up-sampling, colour
// conversion and packing.
#pragma once

#include "codec/blocks/block_format.h"
#include "codec/blocks/coefficients.h"
#include "codec/blocks/color_setup.h"
#include "codec/blocks/run_plan.h"
#include "runtime/status.h"

namespace zokap {

class BlockDecoder {
 public:
  // Chooses the routines for an image and creates its colour converter, if it needs one.
  // The quantisation tables are kept, so they may be set before or after.
  Status start(const BlockFormat& format);

  // May be called again between runs. A component without a table decodes as flat mid-level.
  void setQuantTable(int component, QuantValues values);

  // Writes the pixels of a run of any length, as far as the rows reach. The blocks are in natural order and are left as
  // they are.
  void decode(const McuRun& run, const OutputRows& output) const;

 private:
  RunPlan plan_;
  InverseDct* transform_ = nullptr;
  McuDecodeFn* convert_ = nullptr;
  ConverterPtr converter_;
  QuantScaledTable::Decoder tables_[MAX_COMPONENTS]{};
};

}  // namespace zokap

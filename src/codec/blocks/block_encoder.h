// Turns the host's pixels into quantised coefficients: edge padding, colour conversion, down-sampling, forward
// transform and quantisation.
#pragma once

#include "codec/blocks/block_format.h"
#include "codec/blocks/coefficients.h"
#include "codec/blocks/color_setup.h"
#include "codec/blocks/run_plan.h"
#include "runtime/status.h"

namespace zokap {

class BlockEncoder {
 public:
  // Chooses the routines for an image and creates its colour converter, if it needs one. Grey, 4:4:4, 4:2:2 and 4:2:0
  // can be coded; any other sampling is ERR_BAD_SAMPLING.
  Status start(const BlockFormat& format);

  // Every value is at least 1.
  void setQuantTable(int component, QuantValues values);

  // Fills the blocks, in zigzag order, and the masks of a run of any length. Beyond the edges of the image its last
  // column and last row are repeated. The rows are left as they are.
  void encode(const InputRows& input, const McuRun& run) const;

 private:
  void convertPadded(const McuConversion& conversion, const InputRows& input, int mcuCount) const;

  BlockFormat format_;
  RunPlan plan_;
  McuEncodeFn* convert_ = nullptr;
  ForwardDct* transform_ = nullptr;
  ConverterPtr converter_;
  QuantScaledTable::Encoder tables_[MAX_COMPONENTS]{};
};

}  // namespace zokap

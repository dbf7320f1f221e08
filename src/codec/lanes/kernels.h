// The routines of the MMX and SSE methods. Each is written once over a lane type and compiled for
// SSE2 and for AVX2; both give the same results to the bit.
#pragma once

#include "codec/blocks/converter.h"
#include "codec/cpu.h"
#include "codec/dct/transform.h"

namespace zokap {

struct LaneTransforms {
  ForwardDct* forward;
  ForwardDct* forward12;
  InverseDct* inverse;
};

struct LaneKernels {
  LaneTransforms mmx;
  LaneTransforms sse;

  // The two methods share their converters.
  McuEncodeFn* greyToBlock;
  ByChromaLayout<McuEncodeFn> rgbToYcc;
  McuDecodeFn* blockToGrey;
  ByChromaLayout<McuDecodeFn> yccToRgb;

  [[nodiscard]] const LaneTransforms& transforms(DctMethod method) const { return method == DCT_MMX ? mmx : sse; }
};

extern const LaneKernels sse2Kernels;
extern const LaneKernels avx2Kernels;

// The widest kernels that this processor runs.
const LaneKernels& fastestKernels();

}  // namespace zokap

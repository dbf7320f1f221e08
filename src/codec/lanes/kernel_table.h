// Instantiates every kernel for one lane type. Whatever does vector work here depends on that type,
// so the linker can never hand code for one instruction set to the other.
#pragma once

#include "codec/lanes/forward_dct.h"
#include "codec/lanes/from_pixels.h"
#include "codec/lanes/inverse_dct.h"
#include "codec/lanes/kernels.h"
#include "codec/lanes/to_pixels.h"

namespace zokap {

template <typename W, typename Forward, typename Product>
inline constexpr LaneTransforms laneTransforms{
    .forward = dctForwardLanes<W, Forward, MULTIPLIER_BITS>,
    .forward12 = dctForwardLanes<W, Forward, MULTIPLIER_BITS_12>,
    .inverse = dctInverseLanes<W, Product>,
};

template <typename W>
inline constexpr LaneKernels kernelTable{
    .mmx = laneTransforms<W, MmxForward, MmxProduct>,
    .sse = laneTransforms<W, SseForward, SseProduct>,
    .greyToBlock = mcuGreyToBlockLanes<W>,
    .rgbToYcc = {mcuRgbToYccLanes<W, 1, 1>, mcuRgbToYccLanes<W, 2, 1>, mcuRgbToYccLanes<W, 2, 2>},
    .blockToGrey = mcuBlockToGreyLanes<W>,
    .yccToRgb = {mcuYccToRgbLanes<W, 1, 1>, mcuYccToRgbLanes<W, 2, 1>, mcuYccToRgbLanes<W, 2, 2>},
};

}  // namespace zokap

// Instantiates every kernel for one lane type. Whatever does vector work here depends on that type, so the linker can
// never hand code for one instruction set to the other.
#pragma once

#include "codec/lanes/forward_dct.h"
#include "codec/lanes/from_pixels.h"
#include "codec/lanes/inverse_dct.h"
#include "codec/lanes/kernels.h"
#include "codec/lanes/to_pixels.h"

namespace zokap {

template <typename W, typename Method>
inline constexpr ForwardDcts forwardDcts{dctForwardLanes<W, Method, MULTIPLIER_BITS>,
                                         dctForwardLanes<W, Method, MULTIPLIER_BITS_12>};

template <typename W>
inline constexpr LaneKernels kernelTable{
    .dctForwardInt = forwardDcts<W, IntForward>,
    .dctForwardMmx = forwardDcts<W, MmxForward>,
    .dctForwardSse = forwardDcts<W, SseForward>,
    .dctInverseMmx = dctInverseLanes<W, MmxProduct>,
    .dctInverseSse = dctInverseLanes<W, SseProduct>,
    .mcuGreyToBlockMmx = mcuGreyToBlockLanes<W>,
    .mcuRgbToYcc444Mmx = mcuRgbToYccLanes<W, 1, 1>,
    .mcuRgbToYccH2v1Mmx = mcuRgbToYccLanes<W, 2, 1>,
    .mcuRgbToYccH2v2Mmx = mcuRgbToYccLanes<W, 2, 2>,
    .mcuBlockToGreyMmx = mcuBlockToGreyLanes<W>,
    .mcuYcc444ToRgbMmx = mcuYccToRgbLanes<W, 1, 1>,
    .mcuYccH2v1ToRgbMmx = mcuYccToRgbLanes<W, 2, 1>,
    .mcuYccH2v2ToRgbMmx = mcuYccToRgbLanes<W, 2, 2>,
    .interleaveChannels = interleaveLanes<W>,
};

}  // namespace zokap

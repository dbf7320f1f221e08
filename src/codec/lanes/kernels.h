// The routines that work in 16-bit lanes. Each is written once over a lane type and compiled for SSE2 and for AVX2;
// both give the same results to the bit.
#pragma once

#include "codec/blocks/converter.h"
#include "codec/cpu.h"
#include "codec/dct/transform.h"

namespace zokap {

struct ForwardDcts {
  ForwardDct* eightBits;
  ForwardDct* twelveBits;
};

// Writes `count` pixels of three bytes from a row of each. The rows hold whole converter steps.
using InterleaveFn = void(const uint8_t* first, const uint8_t* second, const uint8_t* third, int count,
                          uint8_t* pixels);

struct LaneKernels {
  ForwardDcts dctForwardInt;
  ForwardDcts dctForwardMmx;
  ForwardDcts dctForwardSse;
  InverseDct* dctInverseMmx;
  InverseDct* dctInverseSse;

  // The converters of the MMX method, which the SSE method shares.
  McuEncodeFn* mcuGreyToBlockMmx;
  McuEncodeFn* mcuRgbToYcc444Mmx;
  McuEncodeFn* mcuRgbToYccH2v1Mmx;
  McuEncodeFn* mcuRgbToYccH2v2Mmx;
  McuDecodeFn* mcuBlockToGreyMmx;
  McuDecodeFn* mcuYcc444ToRgbMmx;
  McuDecodeFn* mcuYccH2v1ToRgbMmx;
  McuDecodeFn* mcuYccH2v2ToRgbMmx;

  InterleaveFn* interleaveChannels;
};

extern const LaneKernels sse2Kernels;
extern const LaneKernels avx2Kernels;

// The widest kernels that this processor runs.
inline const LaneKernels& fastestKernels() { return cpuHasAvx2() ? avx2Kernels : sse2Kernels; }

}  // namespace zokap

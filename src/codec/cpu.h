// The three arithmetic methods of the transforms and block converters, and the one a processor gets by default. A
// method fixes the results; the instruction set only how fast they come.
#pragma once

#include <cstdint>

namespace zokap {

enum DctMethod : int32_t {
  DCT_INT = 0,  // Plain integer routines.
  DCT_MMX = 1,  // 16-bit lanes, products by signed high halves.
  DCT_SSE = 2,  // 16-bit lanes, products with one more bit.
};

// The best method that the processor announces.
DctMethod cpuDetectLevel();

// The same, detected once per process.
DctMethod cpuGetLevel();

// Whether code compiled for AVX2 is to run. It may also use BMI1, BMI2, LZCNT and POPCNT.
bool cpuHasAvx2();

// Lets tests run the SSE2 code on any processor. It counts for codings that start afterwards.
void cpuAllowAvx2(bool allowed);

}  // namespace zokap

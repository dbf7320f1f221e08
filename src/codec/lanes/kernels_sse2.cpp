/*
 * Instantiates the kernels for processors without AVX2.
 */
#include "codec/lanes/kernel_table.h"
#include "codec/lanes/sse2.h"

namespace zokap {

// Constant-initialised, so ready before dynamic initialisers run.
constinit const LaneKernels sse2Kernels = kernelTable<Sse2Lanes>;

}  // namespace zokap

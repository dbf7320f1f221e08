// Compiled for AVX2, and reached only through `fastestKernels`.
#include "codec/lanes/avx2.h"
#include "codec/lanes/kernel_table.h"

namespace zokap {

constinit const LaneKernels avx2Kernels = kernelTable<Avx2Lanes>;

}  // namespace zokap

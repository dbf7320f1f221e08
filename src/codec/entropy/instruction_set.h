// The entropy coders are compiled for two instruction sets, which give the same results.
#pragma once

#include <cstdint>

#include "codec/cpu.h"

namespace zokap {

enum class InstructionSet : uint8_t { Sse2, Avx2Bmi };

// Early AMD designs announce PDEP and PEXT, but take longer over them than plain loops do.
inline InstructionSet fastestInstructionSet() {
  const bool slow = __builtin_cpu_is("amdfam15h") || __builtin_cpu_is("amdfam17h");
  return cpuHasAvx2() && !slow ? InstructionSet::Avx2Bmi : InstructionSet::Sse2;
}

}  // namespace zokap

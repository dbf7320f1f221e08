#include "codec/cpu.h"

#include <cpuid.h>

#include <atomic>

namespace zokap {
namespace {

constexpr int NOT_DETECTED = -1;

// Identifying the processor is slow in a virtual machine. Threads that race here store the same answer.
constinit std::atomic<int> cachedLevel = NOT_DETECTED;
constinit std::atomic<int> cachedAvx2 = NOT_DETECTED;

template <typename Answer>
Answer detectOnce(std::atomic<int>& cache, Answer detect()) {
  int answer = cache.load(std::memory_order_relaxed);
  if (answer == NOT_DETECTED) {
    answer = detect();
    cache.store(answer, std::memory_order_relaxed);
  }
  return static_cast<Answer>(answer);
}

struct CpuidLeaf {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;

  // All zero on a processor without the leaf, or without the instruction.
  explicit CpuidLeaf(unsigned leaf) { __get_cpuid(leaf, &eax, &ebx, &ecx, &edx); }
};

bool detectAvx2() {
  constexpr unsigned EXTENDED_FEATURES = 0x80000001;
  // The built-in test also asks whether the operating system saves the wide registers.
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
         __builtin_cpu_supports("popcnt") && (CpuidLeaf(EXTENDED_FEATURES).ecx & bit_LZCNT) != 0;
}

}  // namespace

DctMethod cpuDetectLevel() {
  const unsigned features = CpuidLeaf(1).edx;
  if ((features & bit_SSE) != 0) return DCT_SSE;
  return (features & bit_MMX) != 0 ? DCT_MMX : DCT_INT;
}

DctMethod cpuGetLevel() { return detectOnce(cachedLevel, cpuDetectLevel); }

bool cpuHasAvx2() { return detectOnce(cachedAvx2, detectAvx2); }

void cpuAllowAvx2(bool allowed) { cachedAvx2 = allowed ? NOT_DETECTED : 0; }

}  // namespace zokap

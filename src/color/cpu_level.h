// The processor level of the colour engine. Only YIQ to RGB asks, because its result depends on the answer.
#pragma once

#include <cstdint>

namespace zokap {

enum class ColorCpuLevel : uint8_t { None, Mmx, Sse };

// The compiler's runtime has probed the processor once, when the module was loaded.
inline ColorCpuLevel clrCpuLevel() {
  if (__builtin_cpu_supports("sse")) return ColorCpuLevel::Sse;
  return __builtin_cpu_supports("mmx") ? ColorCpuLevel::Mmx : ColorCpuLevel::None;
}

}  // namespace zokap

// Anonymous memory mappings, the home of a bitmap's pixels: page-aligned, zero when new, and ordinary cached memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zokap::platform {

struct Mapping {
  uintptr_t handle = 0;     // on POSIX systems the length, which is what releasing needs
  uint8_t* view = nullptr;  // null: the mapping could not be made
};

Mapping createMapping(size_t bytes);
void releaseMapping(Mapping mapping);

}  // namespace zokap::platform

// How much memory the system could still give out.
#pragma once

#include <cstdint>

namespace zokap::platform {

// Free physical memory and free room in the paging file, in bytes.
uint64_t availableMemory();

}  // namespace zokap::platform

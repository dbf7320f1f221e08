// The only doors to the heap and to global blocks. Each answers null when it fails, and a failed resize leaves the old
// block as it was. Most code wants the owners of owners.h instead.
#pragma once

#include <cstddef>

namespace zokap {

[[nodiscard]] void* memAlloc(size_t size);
[[nodiscard]] void* memCalloc(size_t count, size_t size);
[[nodiscard]] void* memRealloc(void* block, size_t size);
void memFree(void* block);

// Global blocks may be handed to the host. They stay locked while the module holds their address.
[[nodiscard]] void* gmemAlloc(size_t size);
[[nodiscard]] void* gmemAllocEx(size_t size, bool zeroed);
[[nodiscard]] void* gmemRealloc(void* block, size_t size);
[[nodiscard]] void* gmemReallocZero(void* block, size_t size);
void gmemFree(void* block);

}  // namespace zokap

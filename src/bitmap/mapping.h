// Pixel memory in anonymous mappings: it starts zeroed, and large images do not fragment the heap.
// Given an `offset`, a view is moved up to PIXEL_ALIGNMENT by that many bytes.
#pragma once

#include <cstdint>

#include "platform/mappings.h"

namespace zokap {

using platform::Mapping;

// The first pixel of a bitmap lies on such a boundary, for the row routines.
inline constexpr uint32_t PIXEL_ALIGNMENT = 32;

inline uint32_t bmpBytesToAlignment(const void* address) {
  return static_cast<uint32_t>(-reinterpret_cast<uintptr_t>(address) % PIXEL_ALIGNMENT);
}

// The view is null when there is no memory.
[[nodiscard]] Mapping bmpCreateMapping(uint32_t size, uint32_t* offset = nullptr);

void bmpReleaseMapping(Mapping mapping, uint32_t offset = 0);

// Moves the bytes that both sizes share into a new mapping. On failure the old one is untouched.
[[nodiscard]] bool bmpResizeMapping(Mapping& mapping, uint32_t oldSize, uint32_t newSize, uint32_t* offset = nullptr);

}  // namespace zokap

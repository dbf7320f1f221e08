// Recreates the lines that half-height coding leaves out, each as the average of its neighbours.
// The target may be either source.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zokap {

// Each byte becomes (a + b) / 2, rounded down.
void smpAverageRows(uint8_t* target, const uint8_t* a, const uint8_t* b, size_t bytes);

// The form of the MMX and SSE methods: a / 2 + b / 2 in whole groups of eight bytes, which is one less when both are
// odd.
void smpAverageRowsMmx(uint8_t* target, const uint8_t* a, const uint8_t* b, size_t bytes);

}  // namespace zokap

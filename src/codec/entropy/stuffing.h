// Coded data never holds a bare 0xFF, which begins a marker: a 0x00 is stuffed behind each one (T.81 B.1.1.5). Adding
// and removing those bytes both come down to copying what lies between.
#pragma once

#include <emmintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>

#include "codec/markers/markers.h"
#include "runtime/bytes.h"

namespace zokap {

inline constexpr uint8_t STUFFED_BYTE = 0x00;

// Copies the bytes before the first 0xFF and counts them. `to` has room for all of `from`, and any part of that room
// may be overwritten.
inline size_t copyUpToPrefix(Bytes from, uint8_t* to) {
  const __m128i prefixes = _mm_set1_epi8(static_cast<char>(MKR_PREFIX));
  size_t count = 0;
  for (; count + sizeof(__m128i) <= from.size(); count += sizeof(__m128i)) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&from[count]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + count), bytes);
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, prefixes)));
    if (found != 0) return count + std::countr_zero(found);
  }
  for (; count < from.size() && from[count] != MKR_PREFIX; ++count) to[count] = from[count];
  return count;
}

}  // namespace zokap

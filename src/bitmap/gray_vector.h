// The vector kernels of grayRow24To8 and grayRow8To12. They work on blocks of 16 pixels.
#pragma once

#include <tmmintrin.h>

#include <cstddef>
#include <cstdint>

#include "bitmap/pixels.h"

namespace zokap {
namespace detail {

inline constexpr uint32_t GRAY_BLOCK_PIXELS = 16;

// Two 16-bit parts of the weighted sum for each of the four pixels that begin `Skip` bytes into a lane.
template <char Skip>
[[gnu::target("ssse3")]] inline __m128i weighFourPixels(const uint8_t* lane, __m128i weights) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, 2, 3, 4, 5, 5, 6, 7, 8, 8, 9, 10, 11, 11);
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lane));
  return _mm_maddubs_epi16(_mm_shuffle_epi8(bytes, _mm_add_epi8(spread, _mm_set1_epi8(Skip))), weights);
}

[[gnu::target("ssse3")]] inline __m128i eightLevels(__m128i first, __m128i second) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_hadd_epi16(first, second), _mm_set1_epi16(GRAY_ROUNDING)), GRAY_SHIFT);
}

[[gnu::target("ssse3")]] inline void blocksToLevels(const uint8_t* from, uint8_t* to, uint32_t blocks, bool blueFirst) {
  const int outer = blueFirst ? BLUE_WEIGHT | RED_WEIGHT << 16 : RED_WEIGHT | BLUE_WEIGHT << 16;
  const __m128i weights = _mm_set1_epi32(outer | static_cast<int>(GREEN_WEIGHT << 8));
  for (; blocks > 0; --blocks, from += size_t{3} * GRAY_BLOCK_PIXELS, to += GRAY_BLOCK_PIXELS) {
    // The last lane begins 4 bytes early, so as to end with the block.
    const __m128i low = eightLevels(weighFourPixels<0>(from, weights), weighFourPixels<0>(from + 12, weights));
    const __m128i high = eightLevels(weighFourPixels<0>(from + 24, weights), weighFourPixels<4>(from + 32, weights));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(low, high));
  }
}

// Eight 16-bit levels as twelve bytes. level * 4095 / 255 is level * 16 + level / 17, and up to 255 that quotient is
// the high word of level * 3856.
[[gnu::target("ssse3")]] inline __m128i packEightSamples(__m128i levels) {
  const __m128i samples = _mm_slli_epi16(levels, 4) | _mm_mulhi_epu16(levels, _mm_set1_epi16(3856));
  const __m128i pairs = _mm_madd_epi16(samples, _mm_set1_epi32(1 | 4096 << 16));
  return _mm_shuffle_epi8(pairs, _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
}

[[gnu::target("ssse3")]] inline void blocksTo12Bits(const uint8_t* from, uint8_t* to, uint32_t blocks) {
  for (; blocks > 0; --blocks, from += GRAY_BLOCK_PIXELS, to += GRAY_BLOCK_PIXELS * 3 / 2) {
    const __m128i levels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i low = packEightSamples(_mm_unpacklo_epi8(levels, _mm_setzero_si128()));
    const __m128i high = packEightSamples(_mm_unpackhi_epi8(levels, _mm_setzero_si128()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), low | _mm_slli_si128(high, 12));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to + sizeof(__m128i)), _mm_srli_si128(high, 4));
  }
}

}  // namespace detail

// These convert as far as whole blocks reach, and answer the pixels done.
inline uint32_t grayLevelsByVector(const uint8_t* from, uint8_t* to, uint32_t count, bool blueFirst) {
  if (!__builtin_cpu_supports("ssse3")) return 0;
  const uint32_t blocks = count / detail::GRAY_BLOCK_PIXELS;
  detail::blocksToLevels(from, to, blocks, blueFirst);
  return blocks * detail::GRAY_BLOCK_PIXELS;
}

inline uint32_t grayWidenTo12ByVector(const uint8_t* from, uint8_t* to, uint32_t count) {
  if (!__builtin_cpu_supports("ssse3")) return 0;
  const uint32_t blocks = count / detail::GRAY_BLOCK_PIXELS;
  detail::blocksTo12Bits(from, to, blocks);
  return blocks * detail::GRAY_BLOCK_PIXELS;
}

}  // namespace zokap

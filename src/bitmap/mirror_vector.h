// The vector kernel of geoMirrorRow. It works on blocks of 48 bytes, which hold whole pixels of every size.
#pragma once

#include <tmmintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace zokap {
namespace detail {

inline constexpr size_t LANE_BYTES = sizeof(__m128i);
inline constexpr size_t BLOCK_LANES = 3;
inline constexpr size_t BLOCK_BYTES = BLOCK_LANES * LANE_BYTES;

struct Block {
  __m128i lanes[BLOCK_LANES];
};

// Which bytes one lane of a block gives to one lane of its mirror image.
struct Shuffle {
  std::array<int8_t, LANE_BYTES> picks;  // -1 picks a zero
  bool givesAny;
};

template <size_t PixelBytes>
constexpr Shuffle mirrorShuffle(size_t toLane, size_t fromLane) {
  Shuffle shuffle{};
  for (size_t i = 0; i < LANE_BYTES; ++i) {
    const size_t to = toLane * LANE_BYTES + i;
    const size_t from = BLOCK_BYTES - (to / PixelBytes + 1) * PixelBytes + to % PixelBytes;
    const bool gives = from / LANE_BYTES == fromLane;
    shuffle.picks[i] = gives ? static_cast<int8_t>(from % LANE_BYTES) : int8_t{-1};
    shuffle.givesAny |= gives;
  }
  return shuffle;
}

inline __m128i loadLane(const void* bytes) { return _mm_loadu_si128(static_cast<const __m128i*>(bytes)); }

inline Block loadBlock(const uint8_t* bytes) {
  return {{loadLane(bytes), loadLane(bytes + LANE_BYTES), loadLane(bytes + 2 * LANE_BYTES)}};
}

template <size_t PixelBytes, size_t ToLane, size_t FromLane>
[[gnu::target("ssse3")]] inline __m128i pick(const Block& block) {
  static constexpr Shuffle SHUFFLE = mirrorShuffle<PixelBytes>(ToLane, FromLane);
  if constexpr (!SHUFFLE.givesAny) return _mm_setzero_si128();
  return _mm_shuffle_epi8(block.lanes[FromLane], loadLane(SHUFFLE.picks.data()));
}

template <size_t PixelBytes, size_t Lane = 0>
[[gnu::target("ssse3")]] inline void storeMirrored(uint8_t* bytes, const Block& block) {
  const __m128i lane =
      pick<PixelBytes, Lane, 0>(block) | pick<PixelBytes, Lane, 1>(block) | pick<PixelBytes, Lane, 2>(block);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + Lane * LANE_BYTES), lane);
  if constexpr (Lane + 1 < BLOCK_LANES) storeMirrored<PixelBytes, Lane + 1>(bytes, block);
}

template <size_t PixelBytes>
[[gnu::target("ssse3")]] void exchangeBlocks(uint8_t* left, uint8_t* right, size_t pairs) {
  for (; pairs > 0; --pairs, left += BLOCK_BYTES) {
    right -= BLOCK_BYTES;
    const Block leftBlock = loadBlock(left);
    const Block rightBlock = loadBlock(right);
    storeMirrored<PixelBytes>(left, rightBlock);
    storeMirrored<PixelBytes>(right, leftBlock);
  }
}

}  // namespace detail

// Mirrors a row from both ends inwards as far as whole blocks reach, and answers the pixels done at each end.
template <size_t PixelBytes>
uint32_t geoMirrorEndsByVector(uint8_t* row, uint32_t width) {
  if (!__builtin_cpu_supports("ssse3")) return 0;
  constexpr uint32_t BLOCK_PIXELS = detail::BLOCK_BYTES / PixelBytes;
  const uint32_t pairs = width / (2 * BLOCK_PIXELS);
  detail::exchangeBlocks<PixelBytes>(row, row + width * PixelBytes, pairs);
  return pairs * BLOCK_PIXELS;
}

}  // namespace zokap

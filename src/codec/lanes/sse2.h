// The lane type of SSE2: one group of eight 16-bit lanes.
#pragma once

#include <emmintrin.h>

#include "codec/lanes/lanes.h"

namespace zokap {

class Sse2Lanes {
  using W = Sse2Lanes;

 public:
  static constexpr int GROUPS = 1;
  static constexpr int LANES = 8;

  Sse2Lanes() = default;
  explicit Sse2Lanes(int16_t value) : v_(_mm_set1_epi16(value)) {}

  // Memory needs no alignment.
  static W load(const void* source) { return _mm_loadu_si128(static_cast<const __m128i*>(source)); }
  void store(void* target) const { _mm_storeu_si128(static_cast<__m128i*>(target), v_); }

  // The same eight values in every group.
  static W loadRepeated(const int16_t* source) { return load(source); }

  // One row of each group's own block.
  static W loadRow(const CoefficientBlock* const (&blocks)[GROUPS], int row) {
    return load(&blocks[0]->values[row * BLOCK_SIDE]);
  }

  // 2 * LANES values, dealt out so that `packBytes(low, high)` restores their order.
  static LanePair<W> loadForPacking(const int16_t* source) { return {load(source), load(source + LANES)}; }

  // LANES bytes, each as the high half of a lane.
  static W loadHighBytes(const uint8_t* source) {
    return _mm_unpacklo_epi8(_mm_setzero_si128(), _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source)));
  }

  // The same for LANES pixels of three bytes. Each round is a perfect shuffle of the 24 values, which doubles their
  // positions modulo 23; three of them sort the values by channel.
  static LaneColors<W> loadBgr(const uint8_t* source) {
    W a = loadHighBytes(source);
    W b = loadHighBytes(source + LANES);
    W c = loadHighBytes(source + 2 * LANES);
    for (int round = 0; round < 3; ++round) {
      const W first = zip<1>(a, b.upperHalf()).low;
      const W second = zip<1>(a.upperHalf(), c).low;
      c = zip<1>(b, c.upperHalf()).low;
      a = first;
      b = second;
    }
    return {a, b, c};
  }

  // Writes 2 * LANES pixels from channels of packed bytes, by four inverse perfect shuffles.
  static void storeBgr(const LaneColors<W>& channels, uint8_t* target) {
    auto [a, b, c] = channels;
    for (int round = 0; round < 4; ++round) {
      const W first = packBytes(a.evenBytes(), b.evenBytes());
      const W second = packBytes(c.evenBytes(), a.oddBytes());
      c = packBytes(b.oddBytes(), c.oddBytes());
      a = first;
      b = second;
    }
    a.store(target);
    b.store(target + sizeof(W));
    c.store(target + 2 * sizeof(W));
  }

  // Puts each group's transposed block into zigzag order.
  static void toZigzag(W (&rows)[BLOCK_SIDE]) {
    int16_t values[BLOCK_SIZE];
    for (int i = 0; i < BLOCK_SIDE; ++i) rows[i].store(&values[i * BLOCK_SIDE]);
#pragma GCC unroll 8
    for (int i = 0; i < BLOCK_SIDE; ++i) {
      const auto at = [&](int lane) { return values[transposedZigzag(i * BLOCK_SIDE + lane)]; };
      rows[i] = _mm_setr_epi16(at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7));
    }
  }

  // Writes each group's block and its mask at the group's index. Where indexes are equal, the first group's block
  // stays.
  static void storeBlocks(const W (&rows)[BLOCK_SIDE], const size_t (&indexes)[GROUPS], CoefficientBlock* blocks,
                          NonZeroMask* masks) {
    NonZeroMask zeros = 0;
    for (int i = 0; i < BLOCK_SIDE; i += 2) {
      const __m128i bytes = _mm_packs_epi16(rows[i].v_, rows[i + 1].v_);
      const int bits = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()));
      zeros |= static_cast<NonZeroMask>(bits) << (i * BLOCK_SIDE);
    }
    for (int i = 0; i < BLOCK_SIDE; ++i) rows[i].store(&blocks[indexes[0]].values[i * BLOCK_SIDE]);
    masks[indexes[0]] = ~zeros;
  }

  friend W operator+(W a, W b) { return _mm_add_epi16(a.v_, b.v_); }
  friend W operator-(W a, W b) { return _mm_sub_epi16(a.v_, b.v_); }
  friend W operator*(W a, W b) { return _mm_mullo_epi16(a.v_, b.v_); }
  friend W operator|(W a, W b) { return _mm_or_si128(a.v_, b.v_); }
  friend W operator^(W a, W b) { return _mm_xor_si128(a.v_, b.v_); }
  friend W operator<<(W a, int bits) { return _mm_slli_epi16(a.v_, bits); }
  friend W operator>>(W a, int bits) { return _mm_srai_epi16(a.v_, bits); }
  friend W shiftRightUnsigned(W a, int bits) { return _mm_srli_epi16(a.v_, bits); }
  friend bool isZero(W a) { return _mm_movemask_epi8(_mm_cmpeq_epi8(a.v_, _mm_setzero_si128())) == UINT16_MAX; }
  friend W halveRoundingUp(W a) { return _mm_avg_epu16(a.v_, _mm_setzero_si128()); }
  friend W clamp(W a, W low, W high) { return _mm_max_epi16(_mm_min_epi16(a.v_, high.v_), low.v_); }

  // floor(a * b / 2^16)
  friend W mulHigh(W a, W b) { return _mm_mulhi_epi16(a.v_, b.v_); }

  // (a * b + 2^14) >> 15
  friend W mulRounded(W a, W b) { return roundedProductByHalves<15>(a, b); }

  // The lanes of a and then b as bytes, saturated to 0..255.
  friend W packBytes(W a, W b) { return _mm_packus_epi16(a.v_, b.v_); }

  // The saturated sums of neighbouring lanes: all those of a, then all those of b.
  friend W pairSums(W a, W b) {
    const __m128i ones = _mm_set1_epi16(1);
    return _mm_packs_epi32(_mm_madd_epi16(a.v_, ones), _mm_madd_epi16(b.v_, ones));
  }

  // Each group without its first COUNT lanes; zeros move in behind.
  template <int COUNT>
  static W dropLanes(W a) {
    return _mm_srli_si128(a.v_, 2 * COUNT);
  }

  // Takes RUN lanes from a and from b in turn.
  template <int RUN>
  static LanePair<W> zip(W a, W b) {
    if (RUN == 1) return {_mm_unpacklo_epi16(a.v_, b.v_), _mm_unpackhi_epi16(a.v_, b.v_)};
    if (RUN == 2) return {_mm_unpacklo_epi32(a.v_, b.v_), _mm_unpackhi_epi32(a.v_, b.v_)};
    return {_mm_unpacklo_epi64(a.v_, b.v_), _mm_unpackhi_epi64(a.v_, b.v_)};
  }

  Sse2Lanes(__m128i value) : v_(value) {}  // NOLINT(*-explicit-*): wraps each intrinsic's result

 private:
  W upperHalf() const { return _mm_unpackhi_epi64(v_, v_); }
  W evenBytes() const { return _mm_and_si128(v_, _mm_set1_epi16(UINT8_MAX)); }
  W oddBytes() const { return _mm_srli_epi16(v_, 8); }

  __m128i v_;
};

}  // namespace zokap

// The lane type of AVX2: two groups of eight 16-bit lanes. sse2.h documents the operations.
// Only a file compiled for AVX2 may include this.
#pragma once

#include <immintrin.h>

#include <utility>

#include "codec/lanes/lanes.h"

namespace zokap {

// Tells each byte of a group which byte of that group to take.
struct alignas(32) ByteShuffle {
  static constexpr int GROUP_BYTES = 16;
  static constexpr int ZERO = -1;

  // `sourceOf(i)` gives the source of byte i. Any index outside the group gives a zero.
  template <typename Rule>
  static consteval ByteShuffle by(Rule sourceOf) {
    ByteShuffle shuffle{};
    for (int i = 0; i < 2 * GROUP_BYTES; ++i) {
      const int source = sourceOf(i % GROUP_BYTES);
      const bool inside = source >= 0 && source < GROUP_BYTES;
      shuffle.sources[i] = static_cast<int8_t>(inside ? source : ZERO);
      shuffle.takesAny |= inside;
    }
    return shuffle;
  }

  int8_t sources[2 * GROUP_BYTES];
  bool takesAny;
};

class Avx2Lanes {
  using W = Avx2Lanes;
  static constexpr int GROUP_BYTES = ByteShuffle::GROUP_BYTES;

 public:
  static constexpr int GROUPS = 2;
  static constexpr int LANES = 16;

  Avx2Lanes() = default;
  explicit Avx2Lanes(int16_t value) : v_(_mm256_set1_epi16(value)) {}

  static W load(const void* source) { return _mm256_loadu_si256(static_cast<const __m256i*>(source)); }

  void store(void* target) const { _mm256_storeu_si256(static_cast<__m256i*>(target), v_); }

  static W loadRepeated(const int16_t* source) { return _mm256_broadcastsi128_si256(loadGroup(source)); }

  static W loadRow(const CoefficientBlock* const (&blocks)[GROUPS], int row) {
    return loadGroups(&blocks[0]->values[row * BLOCK_SIDE], &blocks[1]->values[row * BLOCK_SIDE]);
  }

  static LanePair<W> loadForPacking(const int16_t* source) {
    return {loadGroups(source, source + LANES), loadGroups(source + LANES / 2, source + LANES + LANES / 2)};
  }

  static W loadHighBytes(const uint8_t* source) { return W(_mm256_cvtepu8_epi16(loadGroup(source))) << 8; }

  // A group's 24 bytes are fetched as two overlapping pieces of 16.
  static LaneColors<W> loadBgr(const uint8_t* source) {
    constexpr int SECOND_GROUP = 24;
    const W head = loadGroups(source, source + SECOND_GROUP);
    const W tail = loadGroups(source + TAIL_START, source + SECOND_GROUP + TAIL_START);
    return {pickChannel<0>(head, tail), pickChannel<1>(head, tail), pickChannel<2>(head, tail)};
  }

  // 16 and 3 have no common factor, so one shuffle can move all of a channel's bytes to their places within the three
  // pieces of a group's output. Each piece then selects among the channels.
  static void storeBgr(const LaneColors<W>& channels, uint8_t* target) {
    const LaneColors<W> placed{placeChannel<0>(channels.blue), placeChannel<1>(channels.green),
                               placeChannel<2>(channels.red)};
    const W first = selectPiece<0>(placed);
    const W second = selectPiece<1>(placed);
    const W third = selectPiece<2>(placed);
    firstGroups(first, second).store(target);
    W(_mm256_blend_epi32(third.v_, first.v_, 0xF0)).store(target + sizeof(W));
    secondGroups(second, third).store(target + 2 * sizeof(W));
  }

  static void toZigzag(W (&rows)[BLOCK_SIDE]) {
    [&]<int... I>(std::integer_sequence<int, I...> all) {
      const W zigzag[] = {zigzagRow<I>(rows, all)...};
      ((rows[I] = zigzag[I]), ...);
    }
    (std::make_integer_sequence<int, BLOCK_SIDE>());
  }

  static void storeBlocks(const W (&rows)[BLOCK_SIDE], const size_t (&indexes)[GROUPS], CoefficientBlock* blocks,
                          NonZeroMask* masks) {
    W first[BLOCK_SIDE / 2];
    W second[BLOCK_SIDE / 2];
    for (int i = 0; i < BLOCK_SIDE / 2; ++i) {
      first[i] = firstGroups(rows[2 * i], rows[2 * i + 1]);
      second[i] = secondGroups(rows[2 * i], rows[2 * i + 1]);
    }
    masks[indexes[1]] = storeBlock(second, blocks[indexes[1]]);
    masks[indexes[0]] = storeBlock(first, blocks[indexes[0]]);
  }

  friend W operator+(W a, W b) { return _mm256_add_epi16(a.v_, b.v_); }
  friend W operator-(W a, W b) { return _mm256_sub_epi16(a.v_, b.v_); }
  friend W operator*(W a, W b) { return _mm256_mullo_epi16(a.v_, b.v_); }
  friend W operator|(W a, W b) { return _mm256_or_si256(a.v_, b.v_); }
  friend W operator^(W a, W b) { return _mm256_xor_si256(a.v_, b.v_); }
  friend W operator<<(W a, int bits) { return _mm256_slli_epi16(a.v_, bits); }
  friend W operator>>(W a, int bits) { return _mm256_srai_epi16(a.v_, bits); }
  friend W shiftRightUnsigned(W a, int bits) { return _mm256_srli_epi16(a.v_, bits); }
  friend bool isZero(W a) { return _mm256_testz_si256(a.v_, a.v_) != 0; }
  friend W halveRoundingUp(W a) { return _mm256_avg_epu16(a.v_, _mm256_setzero_si256()); }
  friend W mulHigh(W a, W b) { return _mm256_mulhi_epi16(a.v_, b.v_); }
  friend W mulRounded(W a, W b) { return _mm256_mulhrs_epi16(a.v_, b.v_); }
  friend W packBytes(W a, W b) { return _mm256_packus_epi16(a.v_, b.v_); }

  friend W clamp(W a, W low, W high) { return _mm256_max_epi16(_mm256_min_epi16(a.v_, high.v_), low.v_); }

  friend W pairSums(W a, W b) {
    const __m256i ones = _mm256_set1_epi16(1);
    return ungroup(_mm256_packs_epi32(_mm256_madd_epi16(a.v_, ones), _mm256_madd_epi16(b.v_, ones)));
  }

  template <int COUNT>
  static W dropLanes(W a) {
    return _mm256_srli_si256(a.v_, 2 * COUNT);
  }

  template <int RUN>
  static LanePair<W> zip(W a, W b) {
    if (RUN == 1) return {_mm256_unpacklo_epi16(a.v_, b.v_), _mm256_unpackhi_epi16(a.v_, b.v_)};
    if (RUN == 2) return {_mm256_unpacklo_epi32(a.v_, b.v_), _mm256_unpackhi_epi32(a.v_, b.v_)};
    return {_mm256_unpacklo_epi64(a.v_, b.v_), _mm256_unpackhi_epi64(a.v_, b.v_)};
  }

  Avx2Lanes(__m256i value) : v_(value) {}  // NOLINT(*-explicit-*): wraps each intrinsic's result

 private:
  static constexpr int TAIL_START = 8;

  static __m128i loadGroup(const void* source) { return _mm_loadu_si128(static_cast<const __m128i*>(source)); }

  static W loadGroups(const void* first, const void* second) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(loadGroup(first)), loadGroup(second), 1);
  }

  static W firstGroups(W a, W b) { return _mm256_permute2x128_si256(a.v_, b.v_, 0x20); }
  static W secondGroups(W a, W b) { return _mm256_permute2x128_si256(a.v_, b.v_, 0x31); }

  // A pack alternates between its operands group by group; this puts all of the first one first.
  static __m256i ungroup(__m256i packed) { return _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0)); }

  // A shuffle that takes nothing costs nothing: the compiler drops the zeros.
  W shuffled(const ByteShuffle& shuffle) const {
    return shuffle.takesAny ? W(_mm256_shuffle_epi8(v_, load(shuffle.sources).v_)) : W(int16_t{0});
  }

  // The first four pixels come from the head and the others from the tail.
  template <int CHANNEL>
  static W pickChannel(W head, W tail) {
    static constexpr auto FROM_HEAD =
        ByteShuffle::by([](int i) { return i % 2 == 1 && i < TAIL_START ? i / 2 * 3 + CHANNEL : ByteShuffle::ZERO; });
    static constexpr auto FROM_TAIL = ByteShuffle::by(
        [](int i) { return i % 2 == 1 && i >= TAIL_START ? i / 2 * 3 + CHANNEL - TAIL_START : ByteShuffle::ZERO; });
    return head.shuffled(FROM_HEAD) ^ tail.shuffled(FROM_TAIL);
  }

  template <int CHANNEL>
  static W placeChannel(W bytes) {
    static constexpr auto PLACES = ByteShuffle::by([](int position) {
      while (position % 3 != CHANNEL) position += GROUP_BYTES;
      return position / 3;
    });
    return bytes.shuffled(PLACES);
  }

  template <int PIECE>
  static W selectPiece(const LaneColors<W>& placed) {
    return select<PIECE, 2>(select<PIECE, 1>(placed.blue, placed.green), placed.red);
  }

  // A blend takes its second operand where the control's sign bit is set, as it is in `ZERO`.
  template <int PIECE, int CHANNEL>
  static W select(W others, W channel) {
    static constexpr auto PLACES =
        ByteShuffle::by([](int i) { return (PIECE * GROUP_BYTES + i) % 3 == CHANNEL ? ByteShuffle::ZERO : 0; });
    return _mm256_blendv_epi8(others.v_, channel.v_, load(PLACES.sources).v_);
  }

  template <int TARGET, int SOURCE>
  static W zigzagShare(W row) {
    static constexpr auto SHARE = ByteShuffle::by(
        [](int i) { return 2 * transposedZigzag(TARGET * BLOCK_SIDE + i / 2) + i % 2 - SOURCE * GROUP_BYTES; });
    return row.shuffled(SHARE);
  }

  template <int TARGET, int... SOURCE>
  static W zigzagRow(const W (&rows)[BLOCK_SIDE], std::integer_sequence<int, SOURCE...> /*all*/) {
    return (zigzagShare<TARGET, SOURCE>(rows[SOURCE]) ^ ...);
  }

  static NonZeroMask zeroBits(W a, W b) {
    const __m256i bytes = ungroup(_mm256_packs_epi16(a.v_, b.v_));
    const int bits = _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_setzero_si256()));
    return static_cast<uint32_t>(bits);
  }

  static NonZeroMask storeBlock(const W (&quarters)[BLOCK_SIDE / 2], CoefficientBlock& block) {
    for (int i = 0; i < BLOCK_SIDE / 2; ++i) quarters[i].store(&block.values[i * LANES]);
    return ~(zeroBits(quarters[0], quarters[1]) | zeroBits(quarters[2], quarters[3]) << 2 * LANES);
  }

  __m256i v_;
};

}  // namespace zokap

// What progressive coding does with masks of coefficients, once for any processor and once for those with AVX2 and
// the bit-manipulation instructions. The entropy coders are written over either and compiled for both.
#pragma once

#include <immintrin.h>

#include <array>
#include <bit>
#include <cstdint>

#include "codec/dct/block.h"
#include "codec/entropy/instruction_set.h"
#include "runtime/bytes.h"

#define ZOKAP_AVX2_BMI gnu::target("avx2,bmi,bmi2,lzcnt,popcnt")

namespace zokap {

class Sse2Ops {
 public:
  // The set bit that has `skipped` others below it; 0 when there is none.
  static NonZeroMask selectBit(NonZeroMask mask, int skipped) {
    for (; skipped > 0; --skipped) mask &= mask - 1;
    return mask & -mask;
  }

  // The bits at the given places, packed from the top down and starting with the lowest place.
  static uint64_t gatherBits(NonZeroMask bits, NonZeroMask places) {
    uint64_t gathered = 0;
    for (int to = 63; places != 0; places &= places - 1, --to) gathered |= (bits >> std::countr_zero(places) & 1) << to;
    return gathered;
  }

  // Which coefficients of an encoder's block have a magnitude above the limit.
  static NonZeroMask magnitudeAbove(const CoefficientBlock& block, int limit) {
    return signsOf(block, [limit](__m128i magnitudes) { return _mm_cmpgt_epi16(magnitudes, _mm_set1_epi16(limit)); });
  }

  // Which of them have the given bit set in their magnitude.
  static NonZeroMask magnitudeBit(const CoefficientBlock& block, int bit) {
    return signsOf(block, [bit](__m128i magnitudes) { return _mm_slli_epi16(magnitudes, 15 - bit); });
  }

  // Takes one correction bit for each of the places in a decoder's block, the lowest bit for the highest place, and
  // where it is 1 sets the given bit in the coefficient's magnitude (T.81 G.1.2.3).
  static void correct(CoefficientBlock& block, NonZeroMask places, uint64_t corrections, int bit) {
    for (; corrections != 0; corrections >>= 1) {
      const int k = std::bit_width(places) - 1;
      places ^= NonZeroMask{1} << k;
      int16_t& value = block.values[zigzagOrder[k]];
      const int sign = (value > 0 ? 1 : 0) - (value < 0 ? 1 : 0);
      value += sign * (static_cast<int>(corrections & 1) << bit & ~value);
    }
  }

 private:
  template <class Test>
  static NonZeroMask signsOf(const CoefficientBlock& block, Test test) {
    const auto tested = [&](int k) {
      const auto values = load<__m128i>(&block.values[k]);
      return test(_mm_max_epi16(values, _mm_sub_epi16(_mm_setzero_si128(), values)));
    };
    NonZeroMask mask = 0;
    for (int k = 0; k < BLOCK_SIZE; k += 16) {
      mask |= static_cast<NonZeroMask>(_mm_movemask_epi8(_mm_packs_epi16(tested(k), tested(k + 8)))) << k;
    }
    return mask;
  }
};

class Avx2BmiOps {
 public:
  [[ZOKAP_AVX2_BMI]] static NonZeroMask selectBit(NonZeroMask mask, int skipped) {
    return deposit(uint64_t{1} << skipped, mask);
  }

  [[ZOKAP_AVX2_BMI]] static uint64_t gatherBits(NonZeroMask bits, NonZeroMask places) {
    return reversed(extract(bits, places));
  }

  [[ZOKAP_AVX2_BMI]] static NonZeroMask magnitudeAbove(const CoefficientBlock& block, int limit) {
    __m256i tested[VECTORS];
    for (int i = 0; i < VECTORS; ++i) tested[i] = _mm256_cmpgt_epi16(magnitudes(block, i), _mm256_set1_epi16(limit));
    return signsOf(tested);
  }

  [[ZOKAP_AVX2_BMI]] static NonZeroMask magnitudeBit(const CoefficientBlock& block, int bit) {
    __m256i tested[VECTORS];
    for (int i = 0; i < VECTORS; ++i) tested[i] = _mm256_slli_epi16(magnitudes(block, i), 15 - bit);
    return signsOf(tested);
  }

  // Each lane picks its coefficient's bit out of a zigzag mask, so that no branch depends on the corrections.
  [[ZOKAP_AVX2_BMI]] static void correct(CoefficientBlock& block, NonZeroMask places, uint64_t corrections, int bit) {
    const NonZeroMask corrected = deposit(reversed(corrections) >> (-std::popcount(places) & 63), places);
    const __m256i mask = _mm256_set1_epi64x(static_cast<int64_t>(corrected));
    const __m256i step = _mm256_set1_epi16(static_cast<int16_t>(1 << bit));
    for (int i = 0; i < BLOCK_SIZE; i += LANES) {
      const __m256i chosen = _mm256_shuffle_epi8(mask, lanesAt(&MASK_BYTES[i])) & lanesAt(&MASK_BITS[i]);
      const __m256i values = lanesAt(&block.values[i]);
      const __m256i missing = _mm256_andnot_si256(values, _mm256_sign_epi16(step, chosen));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(&block.values[i]),
                          _mm256_add_epi16(values, _mm256_sign_epi16(missing, values)));
    }
  }

 private:
  static constexpr int LANES = 16;
  static constexpr int VECTORS = BLOCK_SIZE / LANES;

  // For each natural index: the byte of a zigzag mask that holds its bit, and that bit.
  static constexpr auto byZigzagIndex = [](auto rule) {
    std::array<int16_t, BLOCK_SIZE> table{};
    for (int i = 0; i < BLOCK_SIZE; ++i) table[i] = static_cast<int16_t>(rule(zigzagPosition[i]));
    return table;
  };
  static constexpr auto MASK_BYTES = byZigzagIndex([](int k) { return k / 8; });
  static constexpr auto MASK_BITS = byZigzagIndex([](int k) { return 1 << k % 8; });

  [[ZOKAP_AVX2_BMI]] static __m256i lanesAt(const int16_t* values) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values));
  }

  [[ZOKAP_AVX2_BMI]] static __m256i magnitudes(const CoefficientBlock& block, int vector) {
    return _mm256_abs_epi16(lanesAt(&block.values[vector * LANES]));
  }

  [[ZOKAP_AVX2_BMI]] static NonZeroMask signsOf(const __m256i (&lanes)[VECTORS]) {
    NonZeroMask mask = 0;
    for (int i = 0; i < VECTORS; i += 2) {
      const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packs_epi16(lanes[i], lanes[i + 1]), 0b11'01'10'00);
      mask |= NonZeroMask{static_cast<uint32_t>(_mm256_movemask_epi8(bytes))} << (i * LANES);
    }
    return mask;
  }

  static uint64_t reversed(uint64_t bits) {
    const auto swapGroups = [&](uint64_t lower, int width) {
      bits = (bits >> width & lower) | (bits & lower) << width;
    };
    swapGroups(0x5555'5555'5555'5555, 1);
    swapGroups(0x3333'3333'3333'3333, 2);
    swapGroups(0x0F0F'0F0F'0F0F'0F0F, 4);
    return byteSwapped(bits);
  }

#ifdef __x86_64__
  [[ZOKAP_AVX2_BMI]] static uint64_t deposit(uint64_t bits, uint64_t places) { return _pdep_u64(bits, places); }
  [[ZOKAP_AVX2_BMI]] static uint64_t extract(uint64_t bits, uint64_t places) { return _pext_u64(bits, places); }
#else
  [[ZOKAP_AVX2_BMI]] static uint64_t deposit(uint64_t bits, uint64_t places) {
    const auto lower = static_cast<uint32_t>(places);
    return uint64_t{_pdep_u32(bits >> std::popcount(lower), places >> 32)} << 32 | _pdep_u32(bits, lower);
  }
  [[ZOKAP_AVX2_BMI]] static uint64_t extract(uint64_t bits, uint64_t places) {
    const auto lower = static_cast<uint32_t>(places);
    return uint64_t{_pext_u32(bits >> 32, places >> 32)} << std::popcount(lower) | _pext_u32(bits, lower);
  }
#endif
};

// All that `work` calls is inlined into these two, and so compiled for their instruction set. Nothing else in the
// file that uses them is, so no copy of a shared inline function can demand more than SSE2.
template <class Work>
[[gnu::flatten, gnu::noinline]] auto runWithSse2(Work work) {
  return work(Sse2Ops{});
}

template <class Work>
[[gnu::flatten, ZOKAP_AVX2_BMI]] auto runWithAvx2Bmi(Work work) {
  return work(Avx2BmiOps{});
}

template <class Work>
auto runWith(InstructionSet instructions, Work work) {
  return instructions == InstructionSet::Avx2Bmi ? runWithAvx2Bmi(work) : runWithSse2(work);
}

}  // namespace zokap

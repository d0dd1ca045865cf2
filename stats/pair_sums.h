// Sums of 16-bit products from the pairwise multiply-add, gathered exactly into 64-bit lanes.
#pragma once

#include <cstdint>

#include "simd/shuffle.h"
#include "simd/vec.h"
#include "veks/types.h"

namespace vek {

// Each lane of a pairwise multiply-add lies in [-2^31 + 2^16, 2^31]: only two products of -32768 by -32768 overflow.
// Less one, every pair sum fits, and the ones come back at the end.
class PairSums {
 public:
  VEK_INLINE void Add(__m256i pairs) {
    pairs = _mm256_sub_epi32(pairs, _mm256_set1_epi32(1));
    low_ = _mm256_add_epi64(low_, _mm256_cvtepi32_epi64(_mm256_castsi256_si128(pairs)));
    high_ = _mm256_add_epi64(high_, _mm256_cvtepi32_epi64(_mm256_extracti128_si256(pairs, 1)));
    ++count_;
  }

  // The sum of all eight lanes. Exact, so in any order: halves first, which keeps all but the last addition in vectors,
  // where clang 16 took each lane to a general register.
  VEK_INLINE int64_t Total() const {
    return simd::SumOfHalves(simd::As<simd::Vec<int64_t>>(_mm256_add_epi64(low_, high_))) + 8 * count_;
  }

  // The sums of the even lanes and of the odd ones.
  VEK_INLINE Vek64sc Alternating() const {
    const auto lanes = simd::As<simd::Vec<int64_t>>(_mm256_add_epi64(low_, high_));
    return {lanes[0] + lanes[2] + 4 * count_, lanes[1] + lanes[3] + 4 * count_};
  }

 private:
  __m256i low_ = _mm256_setzero_si256(), high_ = _mm256_setzero_si256();
  int64_t count_ = 0;
};

}  // namespace vek

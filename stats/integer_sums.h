// Exact sums of 16-bit integers, and the scaled conversion of exact sums, means and deviations.
#pragma once

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <climits>

#include "simd/convert.h"
#include "simd/scale.h"
#include "stats/reduction.h"

namespace vek {

// v·2^-scaleFactor limited to [low, high] and rounded in the caller's mode. The factor is a power of two built from
// its exponent field, so every scaleFactor of 1023 and above gives 0 and every one of -1024 and below infinity; a zero
// v stays 0 even then.
inline double ScaleFactorPower(int scaleFactor) {
  const int64_t field = std::clamp<int64_t>(1023 - int64_t{scaleFactor}, 0, 2047);
  return std::bit_cast<double>(static_cast<uint64_t>(field) << 52);
}

// w limited to [low, high], an infinity included, and rounded in the caller's mode.
inline int32_t LimitAndRound(double w, double low, double high) {
  return _mm_cvtsd_si32(_mm_set_sd(std::min(std::max(w, low), high)));
}

inline int32_t ScaleToInt32(double v, int scaleFactor, double low, double high) {
  return LimitAndRound(v == 0 ? 0 : v * ScaleFactorPower(scaleFactor), low, high);
}

// exact·2^-scaleFactor as an int32: rounded half to even, then saturated. A factor above kLongestShift acts as that
// one, and a factor below -31 as -31, where every value but 0 saturates.
template <int kLongestShift>
int32_t ShiftedToInt32(int64_t exact, int scaleFactor) {
  if (scaleFactor > 0)
    return simd::Saturate<int32_t>(simd::ShiftRightRounded(exact, std::min(scaleFactor, kLongestShift)));
  const int count = -std::max(scaleFactor, -31);
  if (exact > (INT32_MAX >> count)) return INT32_MAX;
  if (exact < (INT32_MIN >> count)) return INT32_MIN;
  return static_cast<int32_t>(exact * (int64_t{1} << count));
}

// The sums of neighbouring 16-bit parts, each in a 32-bit lane.
VEK_INLINE simd::Vec<int32_t> PairSums16(simd::Vec<int16_t> x) {
  return simd::As<simd::Vec<int32_t>>(_mm256_madd_epi16(simd::Raw(x), _mm256_set1_epi16(1)));
}

// The longest run of 16-bit parts whose pair sums one register of 32-bit lanes can gather. Every lane takes two parts
// of each register, and the loop driver merges its partial sums in those same lanes, so a lane ends with an eighth of
// the run: at most 2^16 parts, whose sum lies in [-2^31, 2^31 - 2^16].
inline constexpr ptrdiff_t kPairSumRun = ptrdiff_t{simd::kLanes<simd::Vec<int32_t>>} << 16;

// The exact sums of 16-bit parts, count of them: one for real data, and for complex data the sums of the even (real)
// and of the odd (imaginary) parts, gathered in 32-bit lanes a run at a time and then in 64 bits.
template <int kParts>
std::array<int64_t, kParts> ExactSums(const int16_t* parts, ptrdiff_t count) {
  using namespace simd;
  using Words = Vec<int32_t>;
  // For complex data, (re0, im0, re1, im1) becomes (re0, re1, im0, im1), so that the pairs are of one kind. The order
  // is held in a register, as one shuffle of bytes: clang otherwise makes it two shuffles of words, which the loop
  // waits on.
  const __m256i order = Pin(_mm256_setr_epi8(0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15, 0, 1, 4, 5, 2, 3, 6,
                                             7, 8, 9, 12, 13, 10, 11, 14, 15));
  const auto step = [=](Words sum, Vec<int16_t> x) VEK_INLINE_LAMBDA {
    if constexpr (kParts == 2) x = As<Vec<int16_t>>(_mm256_shuffle_epi8(Raw(x), order));
    return sum + PairSums16(x);
  };
  std::array<int64_t, kParts> sums{};
  for (ptrdiff_t start = 0; start < count; start += kPairSumRun) {
    const Words run =
        Reduce<spare::Zero>(std::min(kPairSumRun, count - start), Words{}, step, std::plus<>(), parts + start);
    // In 64-bit lanes, which keep the even and the odd lanes of the run apart, down to kParts of them.
    const auto [low, high] = Unpack(run);
    const auto folded = FoldHalves<kParts>(low + high, std::plus<>());
    if constexpr (kParts == 1) sums[0] += folded;
    if constexpr (kParts == 2) sums[0] += folded[0], sums[1] += folded[1];
  }
  return sums;
}

}  // namespace vek

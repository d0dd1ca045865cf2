// How often a signal changes sign between neighbouring samples.
#include <algorithm>

#include "core/checks.h"
#include "simd/memory.h"
#include "simd/shuffle.h"
#include "veks/measure.h"

namespace vek {
namespace {

using simd::Vec;

// Σ over the pairs (x[i], x[i+1]), i < pairs, of the lane values that count(x, y) gives, each 0, -1 or -2 (so a
// comparison that holds counts 1). The lanes are narrow, so they are added into 64 bits every kRun vectors.
template <class T, class Count>
int64_t CountPairs(const T* src, ptrdiff_t pairs, Count count) {
  using V = Vec<T>;
  using S = simd::Signed<V>;
  constexpr int kLanes = simd::kWidth<T>;
  constexpr ptrdiff_t kRun = 8192 * kLanes;  // Below 2^14 steps of at most 2 in a 16-bit lane.
  int64_t total = 0;
  // The lanes of a run add up to less than 2^15 in magnitude, so they are summed in a register: g++ took them out one
  // by one.
  const auto addLanes = [&](S lanes) VEK_INLINE_LAMBDA {
    if constexpr (kLanes == 16) {
      total -= simd::SumOfHalves(simd::As<Vec<int32_t>>(_mm256_madd_epi16(simd::Raw(lanes), _mm256_set1_epi16(1))));
    } else {
      total -= simd::SumOfHalves(lanes);
    }
  };
  const auto at = [&](ptrdiff_t k)
                      VEK_INLINE_LAMBDA { return count(simd::Load<V>(src + k), simd::Load<V>(src + k + 1)); };
  ptrdiff_t i = 0;
  while (i + kLanes <= pairs) {
    // Two registers of counts, each taking every other vector, to bounds taken before the loops.
    S lanes{}, more{};
    const ptrdiff_t end = std::min(pairs - kLanes + 1, i + kRun), twoEnd = end - kLanes;
    for (; i < twoEnd; i += 2 * kLanes) lanes += at(i), more += at(i + kLanes);
    if (i < end) lanes += at(i), i += kLanes;
    addLanes(lanes + more);
  }
  if (i < pairs) {
    const ptrdiff_t rest = pairs - i;
    const S valid = simd::Iota<S>() < static_cast<simd::Lane<S>>(rest);
    addLanes(count(simd::LoadPartial<V>(src + i, rest), simd::LoadPartial<V>(src + i + 1, rest)) & valid);
  }
  return total;
}

template <class T>
float ZeroCrossing(const T* src, ptrdiff_t len, VekZeroCrossingType type) {
  using V = Vec<T>;
  const ptrdiff_t pairs = len - 1;
  const V zero{};
  if (type == vekZeroCrossingProduct) {
    // Floating-point products round in the caller's mode, and one that underflows to zero does not count.
    const auto opposite = [&](V x, V y) VEK_INLINE_LAMBDA {
      if constexpr (std::floating_point<T>) {
        return x * y < zero;
      } else {
        return ((x < zero) & (y > zero)) | ((x > zero) & (y < zero));
      }
    };
    return static_cast<float>(CountPairs(src, pairs, opposite));
  }
  if (type == vekZeroCrossingSignBit) {
    const auto differ = [](V x, V y) VEK_INLINE_LAMBDA { return (simd::AsSigned(x) ^ simd::AsSigned(y)) < 0; };
    return static_cast<float>(CountPairs(src, pairs, differ));
  }
  // |c(y) - c(x)| for the classes negative, zero and positive is the change of x < 0 plus that of x > 0. A NaN is
  // neither, and counts as a zero.
  const auto change = [&](V x, V y) VEK_INLINE_LAMBDA { return ((x < zero) ^ (y < zero)) + ((x > zero) ^ (y > zero)); };
  const int64_t s = CountPairs(src, pairs, change);
  if constexpr (std::floating_point<T>) {
    return 0.5f * static_cast<float>(s);
  } else {
    return static_cast<float>(s / 2);
  }
}

template <class T>
VekResult ZeroCrossingMeasure(const T* src, int len, float* dst, VekZeroCrossingType type) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  if (type != vekZeroCrossingProduct && type != vekZeroCrossingSignBit && type != vekZeroCrossingHalfStep)
    return vekResultBadMode;
  *dst = ZeroCrossing(src, len, type);
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksZeroCrossing_16s32f(const int16_t* src, int len, float* dst, VekZeroCrossingType zcType) {
  return vek::ZeroCrossingMeasure(src, len, dst, zcType);
}
VekResult veksZeroCrossing_32f(const float* src, int len, float* dst, VekZeroCrossingType zcType) {
  return vek::ZeroCrossingMeasure(src, len, dst, zcType);
}

// What the reductions share: the peel to a boundary, terms taken one at a time, loads that widen, and the folds of a
// register's lanes.
//
// A floating-point reduction's last bits depend on which lanes its elements meet in, so each family fixes its own
// lanes and folds; the folds here are named for their order, and a family picks the one its result needs.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/checks.h"
#include "simd/loop.h"
#include "simd/memory.h"
#include "simd/shuffle.h"
#include "simd/vec.h"

namespace vek {

// The elements before the first one at a multiple of `alignment` bytes, at most len; 0 when src is on the boundary,
// and when no element ever is, because src is no multiple of the element size.
template <class T>
VEK_INLINE ptrdiff_t PeelCount(const T* src, ptrdiff_t len, size_t alignment = simd::kRegisterBytes) {
  return std::min(simd::HeadToAlignment(src, alignment), len);
}

// s, then s = step(s, i) for each i from first to last - 1: terms taken one at a time, in index order.
template <class S, class Step>
VEK_INLINE S OneByOne(S s, ptrdiff_t first, ptrdiff_t last, Step step) {
  for (ptrdiff_t i = first; i < last; ++i) s = step(s, i);
  return s;
}

// Four single-precision elements as four doubles.
VEK_INLINE simd::Vec<double> LoadWidened(const float* src) {
  return _mm256_cvtps_pd(simd::Load<simd::Vec<float, 4>>(src));
}
VEK_INLINE simd::Vec<double> LoadWidened(const double* src) { return simd::Load<simd::Vec<double>>(src); }
// Two of them as two doubles, in one load that widens: g++ converts a pair loaded as such one by one.
VEK_INLINE simd::Vec<double, 2> LoadWidenedPair(const float* src) {
  return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(static_cast<const __m128i*>(static_cast<const void*>(src)))));
}

// The masks of a rest of k lanes: the last k lanes are all ones at kRestMasks16[0] + k, the first k at
// kRestMasks16[1] + 16 - k, and neither load crosses a 64-byte line. Made by comparing k with the lane numbers, a mask
// took two or three instructions before the rest could be loaded, an eighth of the L2 norm of 23 elements under
// clang 16.
alignas(64) inline constexpr int16_t kRestMasks16[2][32] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};

// Elements i to len - 1 of src, fewer than 16, in the lanes from 0 (or for len >= 16 in the last lanes of the register
// that ends at len), zeros elsewhere: one load, where a scalar tail would take them one by one behind the checks that
// each compiler puts before it.
VEK_INLINE __m256i LoadRest16(const int16_t* src, ptrdiff_t i, ptrdiff_t len) {
  using V = simd::Vec<int16_t>;
  const ptrdiff_t count = len - i;
  if (len >= 16) return simd::Raw(simd::Load<V>(src + len - 16) & simd::Load<V>(kRestMasks16[0] + count));
  return simd::Raw(simd::LoadPartial<V>(src + i, count) & simd::Load<V>(kRestMasks16[1] + 16 - count));
}

// (v0 + v1) + (v2 + v3): neighbours first.
template <simd::Vector V>
  requires(simd::kLanes<V> == 4)
VEK_INLINE simd::Lane<V> SumOfNeighbours(V v) {
  return (v[0] + v[1]) + (v[2] + v[3]);
}

// The widened halves of eight floats, added as doubles: (v0..v3) + (v4..v7).
VEK_INLINE simd::Vec<double> WidenedHalves(simd::Vec<float> v) {
  return _mm256_cvtps_pd(simd::LowHalf(v)) + _mm256_cvtps_pd(simd::HighHalf(v));
}

}  // namespace vek

// The extremes' steps and loops: how two values combine, the integer extremes, the first index of a value, and the
// sequential search for an extreme and its first index.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "simd/loop.h"
#include "simd/memory.h"
#include "simd/shuffle.h"
#include "simd/vec.h"

namespace vek {

// Which extreme.
enum class Extreme { kMax, kMin };

// The combining step: a where it lies strictly beyond b, otherwise b. So a NaN on either side gives b, and so does a
// tie, +0 against -0 included. It is the processor's own max or min with a first; std::max and std::min are not.
template <Extreme kWhich, class V>
VEK_INLINE V Combine(V a, V b) {
  if constexpr (kWhich == Extreme::kMax) return simd::Max(a, b);
  if constexpr (kWhich == Extreme::kMin) return simd::Min(a, b);
}

// Whether a lies strictly beyond b: the test by which a later element replaces the running extreme.
template <Extreme kWhich, class V>
VEK_INLINE auto IsBeyond(V a, V b) {
  if constexpr (kWhich == Extreme::kMax) return a > b;
  if constexpr (kWhich == Extreme::kMin) return a < b;
}

// The value that no element lies beyond: the fill of lanes that take no element.
template <Extreme kWhich, class T>
constexpr T Worst() {
  using Limits = std::numeric_limits<T>;
  if constexpr (std::numeric_limits<T>::has_infinity)
    return kWhich == Extreme::kMax ? -Limits::infinity() : Limits::infinity();
  if constexpr (!std::numeric_limits<T>::has_infinity)
    return kWhich == Extreme::kMax ? Limits::lowest() : Limits::max();
}

// Combines a register's lanes until one is left, halves first.
template <Extreme kWhich, simd::Vector V>
VEK_INLINE simd::Lane<V> CombineLanes(V v) {
  return simd::FoldHalves(v, [](auto a, auto b) VEK_INLINE_LAMBDA { return Combine<kWhich>(a, b); });
}

struct Unchanged {
  template <class V>
  VEK_INLINE V operator()(V v) const {
    return v;
  }
};

// The extremes of measure(src[n]) named by kWhich, in that order, for integer elements: exact, so the loop is free.
// measure maps a register of elements to one of the same lanes, such as their magnitudes.
template <Extreme... kWhich, class T, class Measure = Unchanged>
VEK_INLINE auto IntegerExtremes(const T* src, ptrdiff_t len, Measure measure = {}) {
  using namespace simd;
  using V = decltype(measure(Vec<T>{}));
  using Sums = std::array<V, sizeof...(kWhich)>;
  const Sums identity{Splat<V>(Worst<kWhich, Lane<V>>())...};
  const auto step = [measure](Sums sums, Vec<T> x) VEK_INLINE_LAMBDA {
    const V m = measure(x);
    int i = 0;
    ((sums[i] = Combine<kWhich>(sums[i], m), ++i), ...);
    return sums;
  };
  const auto merge = [](Sums a, Sums b) VEK_INLINE_LAMBDA {
    int i = 0;
    ((a[i] = Combine<kWhich>(a[i], b[i]), ++i), ...);
    return a;
  };
  const Sums sums = Reduce<spare::Real>(len, identity, step, merge, src);
  int i = 0;
  return std::array<Lane<V>, sizeof...(kWhich)>{CombineLanes<kWhich>(sums[i++])...};
}

// The first n at which the mask holds(register of elements) holds for src[n], or len.
template <class T, class Holds>
VEK_INLINE ptrdiff_t FindFirstWhere(const T* src, ptrdiff_t len, Holds holds) {
  using namespace simd;
  using V = Vec<T>;
  constexpr int kStep = kWidth<T>;
  ptrdiff_t i = 0;
  for (; i + 2 * kStep <= len; i += 2 * kStep) {
    const uint64_t hits = MaskBits(holds(Load<V>(src + i))) | uint64_t{MaskBits(holds(Load<V>(src + i + kStep)))}
                                                                  << kStep;
    if (hits) return i + std::countr_zero(hits);
  }
  for (; i < len; i += kStep) {
    const ptrdiff_t count = std::min<ptrdiff_t>(kStep, len - i);
    const uint32_t hits = MaskBits(holds(LoadPartial<V>(src + i, count))) & (~0u >> (32 - count));
    if (hits) return i + std::countr_zero(hits);
  }
  return len;
}

// The first n with src[n] == value (ordered, so +0 and -0 are equal and a NaN is never found), or len.
template <class T>
VEK_INLINE ptrdiff_t FindFirst(const T* src, ptrdiff_t len, T value) {
  const simd::Vec<T> wanted = simd::Splat<simd::Vec<T>>(value);
  return FindFirstWhere(src, len, [wanted](simd::Vec<T> x) VEK_INLINE_LAMBDA { return x == wanted; });
}

// An extreme and the first index at which it occurs.
template <class T>
struct Located {
  T value;
  ptrdiff_t index;
};

// The sequential search: the running extreme starts as measure(src[0]) at index 0, and element n replaces it only when
// measure(src[n]) lies strictly beyond. So a NaN never replaces, a NaN at 0 is never replaced, and of equal values the
// first stands. The lanes of kChains registers each keep their own extreme and the index where it last changed, and
// the fold takes, among the lanes that hold the winner, the one with the lowest index; that is the sequential result.
// The spare lanes of the last block repeat its last element at later indices, which the fold never prefers.
template <int kChains, Extreme... kWhich, class T, class Measure = Unchanged>
VEK_INLINE auto SearchExtremes(const T* src, ptrdiff_t len, Measure measure = {}) {
  using namespace simd;
  using V = decltype(measure(Vec<T>{}));
  using L = Lane<V>;
  using Indices = Unsigned<V>;
  constexpr int kStep = kWidth<T>, kCount = sizeof...(kWhich);
  const L first = measure(Splat<Vec<T>>(Load<T>(src)))[0];
  std::array<Located<L>, kCount> results;
  results.fill({first, 0});
  if (first != first) return results;

  std::array<std::array<V, kChains>, kCount> best;
  std::array<std::array<Indices, kChains>, kCount> where;
  for (int d = 0; d < kCount; ++d) best[d].fill(Splat<V>(first)), where[d].fill(Indices{});
  const auto place = [&](auto chain, ptrdiff_t i, V x) VEK_INLINE_LAMBDA {
    const Indices at = Splat<Indices>(i) + Iota<Indices>();
    int d = 0;
    Signed<V> beyond;
    ((beyond = IsBeyond<kWhich>(x, best[d][chain]), best[d][chain] = beyond ? x : best[d][chain],
      where[d][chain] = beyond ? at : where[d][chain], ++d),
     ...);
  };
  ptrdiff_t i = 1;
  for (; i + kChains * kStep <= len; i += kChains * kStep)
    Unroll<kChains>([&](auto c)
                        VEK_INLINE_LAMBDA { place(c, i + c * kStep, measure(Load<Vec<T>>(src + i + c * kStep))); });
  for (; i + kStep <= len; i += kStep) place(Index<0>{}, i, measure(Load<Vec<T>>(src + i)));
  if (i < len) place(Index<0>{}, i, measure(LoadPartial<Vec<T>>(src + i, len - i)));

  int d = 0;
  (
      [&] {
        Located<L>& result = results[d];
        for (int c = 0; c < kChains; ++c)
          for (int lane = 0; lane < kStep; ++lane) {
            const L value = best[d][c][lane];
            const ptrdiff_t index = where[d][c][lane];
            if (IsBeyond<kWhich>(value, result.value) || (value == result.value && index < result.index))
              result = {value, index};
          }
        ++d;
      }(),
      ...);
  return results;
}

template <Extreme kWhich, class T, class Measure = Unchanged>
VEK_INLINE auto SearchExtreme(const T* src, ptrdiff_t len, Measure measure = {}) {
  return SearchExtremes<4, kWhich>(src, len, measure)[0];
}

}  // namespace vek

// The extremes' steps and loops: how two values combine, the integer extremes, the first index of a value, and the
// sequential search for an extreme and its first index.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "core/normal_range.h"
#include "simd/loop.h"
#include "simd/memory.h"
#include "simd/shuffle.h"
#include "simd/vec.h"

namespace vek {

// Which extreme.
enum class Extreme { kMax, kMin };

using simd::Pick;

// The combining step: a where it lies strictly beyond b, otherwise b. So a NaN on either side gives b, and so does a
// tie, +0 against -0 included. It is the processor's own max or min with a first, or the same as a blend of bits;
// std::max and std::min are neither.
template <Extreme kWhich, Pick kPick = Pick::kProcessor, class V>
VEK_INLINE V Combine(V a, V b) {
  if constexpr (kWhich == Extreme::kMax) return simd::MaxBy<kPick>(a, b);
  if constexpr (kWhich == Extreme::kMin) return simd::MinBy<kPick>(a, b);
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

// |x| of integers as the unsigned value of their width, so that the lowest gives 2^(bits - 1); of floating-point
// values with the sign bit cleared.
template <class V>
VEK_INLINE auto Magnitude(V x) {
  if constexpr (simd::Floating<V>) {
    return simd::Abs(x);
  } else {
    if constexpr (sizeof(simd::Lane<V>) == 2) return simd::As<simd::Unsigned<V>>(_mm256_abs_epi16(simd::Raw(x)));
    if constexpr (sizeof(simd::Lane<V>) == 4) return simd::As<simd::Unsigned<V>>(_mm256_abs_epi32(simd::Raw(x)));
  }
}

// Combines a register's lanes until one is left, halves first.
template <Extreme kWhich, Pick kPick = Pick::kProcessor, simd::Vector V>
VEK_INLINE simd::Lane<V> CombineLanes(V v) {
  return simd::FoldHalves(v, [](auto a, auto b) VEK_INLINE_LAMBDA { return Combine<kWhich, kPick>(a, b); });
}

// vekResultOk, returned by the cold functions that write the extremes under DAZ, as a value that the compiler cannot
// see: clang otherwise knows which code such a function returns, calls it from the hot export and sets the code there
// after the call, so that the export keeps a frame on every call for a call that it almost never makes.
inline VekResult UnseenOk() { return simd::Pin(vekResultOk); }

template <Pick kPick>
using PickOf = std::integral_constant<Pick, kPick>;

// Whether any of the extremes is a zero, told by bits. Under the caller's DAZ such a zero from the processor's steps
// may be a subnormal element read as zero: they pick the element that the blend of bits picks, and give its bits but
// for that. A caller then takes the extremes again by the blend, out of line, where the mode is read. Each is tested
// in a general register: clang otherwise put a minimum and a maximum in one vector for the test, and took their last
// steps together as a compare and a blend of the pair, which cost MinMax_32f a tenth of a short call.
template <class T, size_t kCount>
VEK_INLINE bool AnyZero(const std::array<T, kCount>& extremes) {
  bool anyZero = false;
  for (const T x : extremes) anyZero |= (simd::Pin(std::bit_cast<simd::Signed<T>>(x)) << 1) == 0;
  return anyZero;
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
    // Held in a register: g++ otherwise loads the elements again for each extreme, and two loads an instruction
    // bound the loop.
    const V m = sizeof...(kWhich) > 1 ? Pin(measure(x)) : measure(x);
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

// The first n at which the mask holds(register of elements) holds for src[n], or len. holds must judge each lane by
// its own element alone: the last register ends at the last element, overlapping elements that held nowhere, and the
// spare lanes of a vector shorter than a register repeat its last element, which holds no earlier than it.
template <class T, class Holds>
VEK_INLINE ptrdiff_t FindFirstWhere(const T* src, ptrdiff_t len, Holds holds) {
  using namespace simd;
  using V = Vec<T>;
  constexpr int kStep = kWidth<T>;
  const auto hitsAt = [&](ptrdiff_t i) VEK_INLINE_LAMBDA { return MaskBits(holds(Load<V>(src + i))); };
  ptrdiff_t i = 0;
  for (; i + 2 * kStep <= len; i += 2 * kStep)
    if (const uint64_t hits = hitsAt(i) | uint64_t{hitsAt(i + kStep)} << kStep) return i + std::countr_zero(hits);
  if (i + kStep <= len) {
    if (const uint32_t hits = hitsAt(i)) return i + std::countr_zero(hits);
    i += kStep;
  }
  if (i < len) {
    const ptrdiff_t last = std::max<ptrdiff_t>(len - kStep, 0);
    const uint32_t hits = len >= kStep ? hitsAt(last) : MaskBits(holds(LoadPartial<V>(src, len)));
    if (hits) return last + std::countr_zero(hits);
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

// The extremes of an integer vector that fits one register, and the first index of each. The spare lanes of the load
// repeat the last element, which changes no extreme and comes after it.
template <Extreme... kWhich, class T>
VEK_INLINE std::array<Located<T>, sizeof...(kWhich)> ExtremesInOneRegister(const T* src, ptrdiff_t len) {
  using V = simd::Vec<T>;
  const V x = simd::LoadPartial<V>(src, len);
  const auto located = [x](T extreme) VEK_INLINE_LAMBDA {
    return Located<T>{extreme, std::countr_zero(simd::MaskBits(x == simd::Splat<V>(extreme)))};
  };
  return {located(CombineLanes<kWhich>(x))...};
}

// The running extremes of some lanes, and where each lane last changed.
template <class V>
struct LaneExtremes {
  V best;
  simd::Signed<V> where;
};

// Lane by lane, b where it lies strictly beyond a: the step of the sequential search, b holding the later elements.
template <Extreme kWhich, class V>
VEK_INLINE LaneExtremes<V> Replaced(LaneExtremes<V> a, LaneExtremes<V> b) {
  const auto takeB = IsBeyond<kWhich>(b.best, a.best);
  // Equal integers are the same bits, so their extreme is exact, and one instruction.
  if constexpr (simd::Integer<V>) return {Combine<kWhich>(a.best, b.best), takeB ? b.where : a.where};
  return {takeB ? b.best : a.best, takeB ? b.where : a.where};
}

// Lane by lane, the better of a and b: the one beyond, or of equal ones the earlier. Their lanes hold no NaN.
template <Extreme kWhich, class V>
VEK_INLINE LaneExtremes<V> Better(LaneExtremes<V> a, LaneExtremes<V> b) {
  const auto takeB = IsBeyond<kWhich>(b.best, a.best) | ((b.best == a.best) & (b.where < a.where));
  return {takeB ? b.best : a.best, takeB ? b.where : a.where};
}

// The first 2·kHalf chains, pairwise, into chain 0.
template <int kHalf, Extreme kWhich, class V, size_t kChains>
VEK_INLINE void MergeChains(std::array<LaneExtremes<V>, kChains>& chains) {
  simd::Unroll<kHalf>([&](auto c) VEK_INLINE_LAMBDA { chains[c] = Better<kWhich>(chains[c], chains[c + kHalf]); });
  if constexpr (kHalf > 1) MergeChains<kHalf / 2, kWhich>(chains);
}

// The sequential search: the running extreme starts as measure(src[0]) at index 0, and element n replaces it only when
// measure(src[n]) lies strictly beyond. So a NaN never replaces, a NaN at 0 is never replaced, and of equal values the
// first stands. Every lane of kChains registers starts as element 0, takes its elements in index order, element 0
// itself into lane 0 of chain 0, and keeps the index where it last changed. Whichever lane meets the first occurrence
// of the winner then holds it at that index, and any other lane that holds an equal value holds a later index, so the
// sequential result is the winner's lowest index among the lanes. An element may meet two lanes, for the last
// elements are one whole register ending at the last, and the spare lanes of a vector shorter than a register repeat
// its last element at later indices: neither changes that lowest index.
template <int kChains, Extreme... kWhich, class T, class Measure = Unchanged>
VEK_INLINE auto SearchExtremes(const T* src, ptrdiff_t len, Measure measure = {}) {
  using namespace simd;
  using V = decltype(measure(Vec<T>{}));
  using L = Lane<V>;
  using Indices = Signed<V>;
  using Chains = std::array<LaneExtremes<V>, kChains>;
  constexpr int kStep = kWidth<T>, kCount = sizeof...(kWhich);
  const auto measured = [&](ptrdiff_t n) VEK_INLINE_LAMBDA { return L{measure(Splat<Vec<T>>(Load<T>(src + n)))[0]}; };
  const L first = measured(0);
  std::array<Located<L>, kCount> results;
  results.fill({first, 0});
  if (first != first) return results;

  std::array<Chains, kCount> chains;
  for (Chains& lanes : chains) lanes.fill({Splat<V>(first), Indices{}});
  // Every chain is named by constants, so that g++ keeps them all in registers: with a counter it kept them in memory,
  // and read them back in halves of what it had stored whole.
  const auto forEach = [](auto body) VEK_INLINE_LAMBDA {
    Unroll<kCount>([&](auto d) VEK_INLINE_LAMBDA { body(d, Index<int(std::array<Extreme, kCount>{kWhich...}[d])>{}); });
  };
  // A register of elements goes into chain c lane by lane, with their indices in `at`.
  const auto place = [&](auto c, Indices at, V x) VEK_INLINE_LAMBDA {
    forEach([&](auto d, auto which) VEK_INLINE_LAMBDA {
      chains[d][c] = Replaced<Extreme(which())>(chains[d][c], LaneExtremes<V>{x, at});
    });
  };
  const auto placeAt = [&](auto c, ptrdiff_t i, Indices at)
                           VEK_INLINE_LAMBDA { place(c, at, measure(Load<Vec<T>>(src + i))); };
  const auto lanesFrom = [](ptrdiff_t i) VEK_INLINE_LAMBDA { return Splat<Indices>(i) + Iota<Indices>(); };
  ptrdiff_t i = 0;
  if (len >= kChains * kStep) {
    // The unrolled loop keeps only the index of each group's first element, and its lane and chain are added after.
    // A lane that never changes then holds element 0 at a later index, which lane 0 of chain 0 beats: it holds
    // element 0 at index 0 unless something beyond replaced it.
    const auto offsets = [&](auto c) VEK_INLINE_LAMBDA { return lanesFrom(c * kStep); };
    for (; i + kChains * kStep <= len; i += kChains * kStep) {
      const Indices group = Splat<Indices>(i);
      Unroll<kChains>([&](auto c) VEK_INLINE_LAMBDA { placeAt(c, i + c * kStep, group); });
    }
    forEach([&](auto d, auto which) VEK_INLINE_LAMBDA {
      Unroll<kChains>([&](auto c) VEK_INLINE_LAMBDA { chains[d][c].where += offsets(c); });
      MergeChains<kChains / 2, Extreme(which())>(chains[d]);
    });
  }
  for (; i + kStep <= len; i += kStep) placeAt(Index<0>{}, i, lanesFrom(i));
  if (i < len && len >= kStep) placeAt(Index<0>{}, len - kStep, lanesFrom(len - kStep));
  if (len < kStep) place(Index<0>{}, Iota<Indices>(), measure(LoadPartial<Vec<T>>(src, len)));

  // The winner in every lane, then the lowest index among the lanes that hold it.
  forEach([&](auto d, auto which) VEK_INLINE_LAMBDA {
    const LaneExtremes<V>& lanes = chains[d][0];
    const V winner = Splat<V>(CombineLanes<Extreme(which())>(lanes.best));
    const Indices where = lanes.best == winner ? lanes.where : Splat<Indices>(INT32_MAX);
    const ptrdiff_t index = FoldHalves(where, [](auto a, auto b) VEK_INLINE_LAMBDA { return Min(a, b); });
    results[d] = {measured(index), index};
  });
  return results;
}

template <Extreme kWhich, class T, class Measure = Unchanged>
VEK_INLINE auto SearchExtreme(const T* src, ptrdiff_t len, Measure measure = {}) {
  return SearchExtremes<4, kWhich>(src, len, measure)[0];
}

}  // namespace vek

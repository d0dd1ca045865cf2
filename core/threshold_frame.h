// What the thresholds share: their checks, their loops, and squared magnitudes.
#pragma once

#include <array>
#include <limits>

#include "core/checks.h"
#include "core/ordered_compare.h"
#include "simd/complex.h"
#include "simd/loop.h"

namespace vek {

[[nodiscard]] constexpr VekResult CheckRelation(VekRelation relation) {
  return relation == vekRelationLess || relation == vekRelationGreater ? vekResultOk : vekResultBadArgument;
}

// The checks of a level that stands for a magnitude. -0 and NaN pass.
template <class T>
[[nodiscard]] VekResult CheckMagnitudeLevel(const T* src, T* dst, int len, Part<T> level,
                                            VekRelation relation = vekRelationLess) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  if (VekResult error = CheckRelation(relation)) return error;
  return OrderedLess(AfterChecks(level), Part<T>{0}) ? vekResultNegativeLevel : vekResultOk;
}

// The blocks a step of the thresholds' loops. The steps are so short that with four, 64 floats took one turn of the
// loop and three blocks after it, and ran a twelfth slower than in the eight straight blocks that this takes; with
// two, some placements of the arrays halved the speed of the loop at a thousand elements.
inline constexpr int kThresholdUnroll = 8;

// dst = op(src), except that in place a block which op leaves as it is is not written.
template <class T, class Op>
VEK_INLINE void MapSparingly(const T* src, T* dst, ptrdiff_t len, Op op) {
  if (src != dst) return simd::MapEach<0, kThresholdUnroll>(dst, len, op, src);
  simd::ForEachBlock<simd::kWidth<T>, 2>(len, [=](auto block, auto) VEK_INLINE_LAMBDA {
    const auto x = block.Load(dst), y = op(x);
    const auto changes = simd::Raw(x) ^ simd::Raw(y);
    if (!_mm256_testz_si256(changes, changes)) block.Store(dst, y);
  });
}

// Replaces the elements of result that mask selects by compute(that element of source), one at a time.
template <class T, simd::Vector V, simd::Vector Mask, class Compute>
VEK_INLINE V ReplaceElements(V result, Mask mask, V source, Compute compute) {
  using Elements = std::array<T, simd::kWidth<T>>;
  constexpr int kBitsEach = simd::kLanes<Mask> / simd::kWidth<T>;
  const uint32_t selected = simd::MaskBits(mask);
  if (!selected) return result;
  const Elements sources = simd::As<Elements>(source);
  Elements results = simd::As<Elements>(result);
  for (int i = 0; i < simd::kWidth<T>; ++i)
    if (selected >> kBitsEach * i & 1) results[i] = compute(sources[i]);
  return simd::As<V>(results);
}

// re² + im², in both lanes of each element.
template <simd::Floating V>
VEK_INLINE V SquaredMagnitudes(V z) {
  const V squares = z * z;
  return squares + simd::SwapParts(squares);
}

// The same exactly, in one lane. Unsigned, for the sum reaches 2^31.
VEK_INLINE simd::Vec<uint32_t> SquaredMagnitudes(simd::Vec<int16_t> z) {
  return simd::As<simd::Vec<uint32_t>>(_mm256_madd_epi16(simd::Raw(z), simd::Raw(z)));
}

// In double, which no float can overflow or underflow.
inline double WideSquaredMagnitude(Vek32fc z) { return double{z.re} * z.re + double{z.im} * z.im; }

// Holds where v is a normal number below `ceiling`.
template <simd::Floating V>
VEK_INLINE auto IsNormalBelow(V v, simd::Lane<V> ceiling) {
  const V size = simd::Abs(v);
  return (size < ceiling) & (size >= std::numeric_limits<simd::Lane<V>>::min());
}

// Holds where v is a normal number below the largest one, where rounding down or toward zero leaves an overflow.
template <simd::Floating V>
VEK_INLINE auto IsNormalBelowLargest(V v) {
  return IsNormalBelow(v, std::numeric_limits<simd::Lane<V>>::max());
}

// Holds in both lanes of each element whose parts are both finite.
template <simd::Floating V>
VEK_INLINE auto HasFiniteParts(V z) {
  const auto finite = simd::IsFinite(z);
  return finite & simd::SwapParts(finite);
}

}  // namespace vek

// What the generators and the windows share: the precision they work in, and the way a double becomes a sample.
#pragma once

#include <cmath>
#include <numbers>

#include "simd/convert.h"
#include "simd/loop.h"
#include "simd/memory.h"

namespace vek::gen {

inline constexpr double kPi = std::numbers::pi, kTwoPi = 2 * kPi;

// The precision of an element type's weights and parameters: the smallest that holds each of its parts exactly.
template <class T>
using Real = std::conditional_t<std::same_as<Part<T>, float> || sizeof(Part<T>) <= 2, float, double>;

// Two neighbouring real samples, or the parts of a complex one.
using Pair = simd::Vec<double, 2>;

// A double or a vector of them as parts: rounded to floating point, or truncated and saturated to an integer.
template <class P, class V>
VEK_INLINE auto ToParts(V value) {
  if constexpr (std::integral<P> && std::same_as<V, double>) {
    // The processor's max and min, which give the selection's bits, and the same integer for a subnormal that DAZ
    // reads as a zero: g++ made the selection two tests and branches before the conversion, which left its 16-bit
    // triangle waves 1.3 times as slow as clang's.
    const __m128d low = _mm_set_sd(simd::kLowest<P>), high = _mm_set_sd(simd::kHighest<P>);
    value = _mm_cvtsd_f64(_mm_min_sd(_mm_max_sd(_mm_set_sd(value), low), high));
  } else if constexpr (std::integral<P>) {
    value = simd::Clamp(value, simd::kLowest<P>, simd::kHighest<P>);
  }
  if constexpr (simd::Vector<V>) {
    return simd::Convert<P>(value);
  } else {
    return static_cast<P>(value);
  }
}
template <class P, class V>
VEK_INLINE void StoreParts(P* dst, V value) {
  simd::Store(dst, ToParts<P>(value));
}
// The first count parts of a vector, and no further.
template <class P, simd::Vector V>
VEK_INLINE void StoreParts(P* dst, V value, ptrdiff_t count) {
  simd::StorePartial(dst, ToParts<P>(value), count);
}

// Brings back a wave that was made at scale times its magnitude, a power of two that kept its steps in the normal
// range, where scale is not 1: x / scale, and no further than the largest finite value, which bounds the exact samples
// of a finite magnitude.
template <class T>
VEK_INLINE void BringBack(T* dst, ptrdiff_t len, double scale) {
  if constexpr (std::floating_point<Part<T>>) {
    // The scale is tested afresh: clang would otherwise copy the wave's call into the two outcomes of the test that
    // chose it, and inline neither copy, which left its double triangle waves of 7 samples 1.9 times as slow.
    if (simd::Pin(scale) == 1) [[likely]]
      return;
    using F = Part<T>;
    // A lifted wave lies far below the limit; a choice of the limit would be computed both ways and overflow.
    const F back = static_cast<F>(1 / scale),
            limit = static_cast<F>(std::numeric_limits<F>::max() * std::min(scale, 1.0));
    simd::Map(
        AsParts(dst), len * kParts<T>, [=](auto x) { return simd::Clamp(x, -limit, limit) * back; }, AsParts(dst));
  }
}

// Rounded in the current mode and saturated. Beyond the range of int32 the conversion gives INT32_MIN, which is wrong
// on the positive side, so that side is limited first; a NaN becomes INT16_MAX, the second operand of the minimum. On
// the negative side INT32_MIN saturates right, but the conversion raises invalid: where values may lie below -2^31,
// kFromBelow limits that side too.
template <bool kFromBelow = false>
VEK_INLINE simd::Vec<int16_t, 4> RoundToInt16(simd::Vec<float, 4> v) {
  __m128 limited = _mm_min_ps(v, _mm_set1_ps(INT16_MAX));
  if constexpr (kFromBelow) limited = _mm_max_ps(limited, _mm_set1_ps(INT16_MIN));
  return simd::Narrow<int16_t>(simd::RoundToInt32(limited));
}
template <bool kFromBelow = false>
VEK_INLINE simd::Vec<int16_t, 8> RoundToInt16(simd::Vec<float, 8> v) {
  using V = decltype(v);
  V limited = simd::Min(v, simd::Splat<V>(INT16_MAX));
  if constexpr (kFromBelow) limited = simd::Max(limited, simd::Splat<V>(INT16_MIN));
  return simd::Narrow<int16_t>(simd::RoundToInt32(limited));
}

// Halves go away from zero, whatever the rounding mode. The sum with a half cannot hold the last bit of a magnitude
// just below a half, and rounds it up to 1: every magnitude below a half is 0, truncated from the half itself, which
// raises the flag of an inexact result as the sum's truncation did.
template <std::integral P, std::floating_point F>
P RoundHalfAway(F value) {
  const F half = value < 0 ? -0.5 : 0.5;
  const F rounded = std::abs(value) < F{0.5} ? half : value + half;
  return static_cast<P>(simd::Clamp(rounded, simd::kLowest<P>, simd::kHighest<P>));
}

}  // namespace vek::gen

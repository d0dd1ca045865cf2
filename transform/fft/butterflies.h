// Transforms of 2, 4 and 8 points, lane by lane. Z holds complex numbers: a simd::Split, or a vector of interleaved
// ones. The formulas in the comments are the forward ones; the inverse has i for -i.
#pragma once

#include <array>
#include <numbers>

#include "simd/collect.h"
#include "simd/complex.h"
#include "transform/fft/direction.h"

namespace vek::fft {

using simd::Collect;
using simd::Index;
using simd::Split;
using simd::Unroll;

// The nearest value to 1/√2.
template <class T>
inline constexpr T kRootHalf = std::numbers::sqrt2_v<T> / 2;

// z·factor, and z·factor + addend with one rounding, for a real factor.
template <simd::Floating V>
VEK_INLINE V Times(V z, simd::Lane<V> factor) {
  return z * factor;
}
template <class V>
VEK_INLINE Split<V> Times(Split<V> z, simd::Lane<V> factor) {
  return {z.re * factor, z.im * factor};
}
template <simd::Floating V>
VEK_INLINE V TimesPlus(V z, simd::Lane<V> factor, V addend) {
  return simd::MulAdd(z, simd::Splat<V>(factor), addend);
}
template <class V>
VEK_INLINE Split<V> TimesPlus(Split<V> z, simd::Lane<V> factor, Split<V> addend) {
  return {TimesPlus(z.re, factor, addend.re), TimesPlus(z.im, factor, addend.im)};
}

// z·w, or z·conj(w) for the inverse. The products by w.re are rounded and those by w.im fused.
template <Direction kDir, class V>
VEK_INLINE Split<V> Twiddle(Split<V> z, Split<V> w) {
  if constexpr (kDir == kForward) {
    return {simd::NegMulAdd(w.im, z.im, w.re * z.re), simd::MulAdd(w.im, z.re, w.re * z.im)};
  } else {
    return {simd::MulAdd(w.im, z.im, w.re * z.re), simd::NegMulAdd(w.im, z.re, w.re * z.im)};
  }
}

// a - i·b and a + i·b.
template <Direction kDir, class V>
VEK_INLINE std::array<Split<V>, 2> QuarterTurns(Split<V> a, Split<V> b) {
  Split<V> minus{a.re + b.im, a.im - b.re}, plus{a.re - b.im, a.im + b.re};
  return {kDir == kForward ? minus : plus, kDir == kForward ? plus : minus};
}
template <Direction kDir, simd::Vector V>
VEK_INLINE std::array<V, 2> QuarterTurns(V a, V b) {
  // The exact product by 1 stands in for the missing instruction that adds and subtracts in this order.
  const V swapped = simd::SwapParts(b);
  const V minus = simd::MulAddSub(a, simd::Splat<V>(1), swapped), plus = simd::SubAdd(a, swapped);
  return {kDir == kForward ? minus : plus, kDir == kForward ? plus : minus};
}

// The butterfly of two points. The larger ones take it as an argument for their first layer, where a factor may enter.
struct SumAndDifference {
  template <class Z>
  VEK_INLINE std::array<Z, 2> operator()(Z a, Z b) const {
    return {a + b, a - b};
  }
};

// The four ways to the odd outputs y1, y3, y5, y7 of eight points from their differences d[j] = x[j] - x[j + 4]. They
// round differently. c is 1/√2, E and E' are d0 ∓ i·d2, and O and O' are d1 ∓ i·d3.

// The parts of O and O' are multiplied by ±c, and then combined.
template <class T>
struct ScaleThenTurn {
  T c;

  template <Direction kDir, class Z>
  VEK_INLINE std::array<Z, 4> Odd(Z d0, Z d1, Z d2, Z d3) const {
    auto even = QuarterTurns<kDir>(d0, d2), odd = QuarterTurns<kDir>(d1, d3);
    Z f = Times(odd[0], c), h = Times(odd[1], -c);
    Z v1 = QuarterTurns<kDir>(f, f)[0], v3 = QuarterTurns<kDir>(h, h)[1];
    return {even[0] + v1, even[1] + v3, even[0] - v1, even[1] - v3};
  }
};

// d1 and d3 are multiplied by c before anything else.
template <class T>
struct ScaleFirst {
  T c;

  template <Direction kDir, class Z>
  VEK_INLINE std::array<Z, 4> Odd(Z d0, Z d1, Z d2, Z d3) const {
    Z p = Times(d1, c), q = Times(d3, c);
    auto even = QuarterTurns<kDir>(d0, d2), v = QuarterTurns<kDir>(p - q, p + q);
    return {even[0] + v[0], even[1] - v[1], even[0] - v[0], even[1] + v[1]};
  }
};

// The parts of O and O' are combined, and the products by ±c fused with the last sums.
template <class T>
struct TurnThenFuse {
  T c;

  template <Direction kDir, class Z>
  VEK_INLINE std::array<Z, 4> Odd(Z d0, Z d1, Z d2, Z d3) const {
    auto even = QuarterTurns<kDir>(d0, d2), odd = QuarterTurns<kDir>(d1, d3);
    Z v1 = QuarterTurns<kDir>(odd[0], odd[0])[0], v3 = QuarterTurns<kDir>(odd[1], odd[1])[1];
    return {TimesPlus(v1, c, even[0]), TimesPlus(v3, -c, even[1]), TimesPlus(v1, -c, even[0]),
            TimesPlus(v3, c, even[1])};
  }
};

// c·(d1 ∓ d3) join d0 and d2, and the quarter turns come last.
template <class T>
struct TurnLast {
  T c;

  template <Direction kDir, class Z>
  VEK_INLINE std::array<Z, 4> Odd(Z d0, Z d1, Z d2, Z d3) const {
    Z scaled = Times(d3, c), p = TimesPlus(d1, c, -scaled), q = TimesPlus(d1, c, scaled);
    auto outer = QuarterTurns<kDir>(d0 + p, d2 + q), inner = QuarterTurns<kDir>(d0 - p, d2 - q);
    return {outer[0], inner[1], inner[0], outer[1]};
  }
};

// The transform of x(Index<0>{}) to x(Index<kRadix - 1>{}), in natural order. Each is asked for once: as late as
// possible, which saves registers, and those with the longest way to go first. form is one of the four above, and
// matters to radix 8 alone.
template <Direction kDir, int kRadix, class Points, class Form, class Layer = SumAndDifference>
VEK_INLINE auto Butterfly(Points x, [[maybe_unused]] Form form, Layer firstLayer = {}) {
  const auto pair = [&](auto j) VEK_INLINE_LAMBDA {
    auto a = x(j);
    return firstLayer(a, x(Index<j + kRadix / 2>{}));
  };
  if constexpr (kRadix == 1) {
    return std::array{x(Index<0>{})};
  } else if constexpr (kRadix == 2) {
    return pair(Index<0>{});
  } else if constexpr (kRadix == 4) {
    auto b = pair(Index<1>{}), a = pair(Index<0>{});
    auto odd = QuarterTurns<kDir>(a[1], b[1]);
    return std::array{a[0] + b[0], odd[0], a[0] - b[0], odd[1]};
  } else {
    static_assert(kRadix == 8);
    auto b = pair(Index<1>{}), d = pair(Index<3>{}), c = pair(Index<2>{}), a = pair(Index<0>{});
    std::array sums{a[0], b[0], c[0], d[0]};
    auto even = Butterfly<kDir, 4>([&](auto j) VEK_INLINE_LAMBDA { return sums[j]; }, form);
    auto odd = form.template Odd<kDir>(a[1], b[1], c[1], d[1]);
    return std::array{even[0], odd[0], even[1], odd[1], even[2], odd[2], even[3], odd[3]};
  }
}

}  // namespace vek::fft

// The modified Bessel function I0(x), for x >= 0, in two piecewise approximations. Below a breakpoint B each is a
// polynomial in (x/B)²; from B on, a polynomial in B/x times e^x/√x.
#pragma once

#include <array>
#include <cmath>

#include "simd/vec.h"

namespace vek::gen {

// Abramowitz and Stegun 9.8.1 and 9.8.2: about seven digits.
template <class F>
struct BesselI0Std {
  static constexpr F kBreakpoint = 3.75, kInverseBreakpoint = 4.0 / 15;
  static constexpr std::array<F, 7> kSmall = {1, 3.5156229, 3.0899424, 1.2067492, 0.2659732, 0.0360768, 0.0045813};
  static constexpr std::array<F, 9> kLarge = {0.39894228,  0.01328592, 0.00225319,  -0.00157565, 0.00916281,
                                              -0.02057706, 0.02635537, -0.01647633, 0.00392377};
};

// About nine digits below the breakpoint. Above it the short fourth coefficient limits the result to 6e-6.
struct BesselI0Hi {
  static constexpr double kBreakpoint = 4, kInverseBreakpoint = 0.25;
  static constexpr std::array<double, 8> kSmall = {0.9999999985, 4.0000001935, 3.9999959541, 1.777809969,
                                                   0.4443189384, 0.0713758187, 0.0075942968, 0.0008267816};
  static constexpr std::array<double, 13> kLarge = {
      0.3989422809,  0.0124667783, 0.0017623668,  0.00026,      0.0022585672,  -0.0128314822, 0.0495811118,
      -0.1209940805, 0.1895476618, -0.1867783276, 0.1113315511, -0.0366694767, 0.0051246015};
};

namespace bessel {

using simd::MulAdd;
using simd::Splat;

// c[first] + c[first + 1]·x + ..., an odd number of terms, by Horner's rule in x² over the terms in twos.
template <size_t kCount>
double InTwos(double x, const std::array<double, kCount>& c, int first) {
  double sum = c.back();
  for (int i = kCount - 3; i >= first; i -= 2) sum = MulAdd(x * x, sum, MulAdd(x, c[i + 1], c[i]));
  return sum;
}

template <class Approximation>
double LargeForm(double x) {
  return InTwos(Approximation::kBreakpoint / x, Approximation::kLarge, 0) * std::exp(x) / simd::Sqrt(x);
}

template <class Approximation, class V>
VEK_INLINE V SmallArgument(V x) {
  const V t = x * Approximation::kInverseBreakpoint;
  return t * t;
}

// a·b + c: fused in a full register, and rounded twice in half of one.
template <simd::Vector V>
VEK_INLINE V Step(V a, V b, simd::Lane<V> c) {
  return sizeof(V) == simd::kRegisterBytes ? MulAdd(a, b, Splat<V>(c)) : a * b + c;
}
template <simd::Vector V>
VEK_INLINE V Step(V a, simd::Lane<V> b, V c) {
  return sizeof(V) == simd::kRegisterBytes ? MulAdd(a, Splat<V>(b), c) : a * b + c;
}

template <simd::Vector V, size_t kCount>
VEK_INLINE V Polynomial(V x, const std::array<simd::Lane<V>, kCount>& c) {
  V sum = Splat<V>(c.back());
  simd::Unroll<kCount - 1>([&](int i) VEK_INLINE_LAMBDA { sum = Step(sum, x, c[kCount - 2 - i]); });
  return sum;
}

// The estimate and one Newton step.
template <simd::Vector V>
VEK_INLINE V Reciprocal(V x) {
  const V estimate = simd::ReciprocalEstimate(x);
  return estimate * (2 - x * estimate);
}

// 2^k, for the integer k in the low bits of `shifted`.
template <simd::Vector V>
VEK_INLINE V TwoToTheLowBits(V shifted) {
  constexpr int kFractionBits = std::numeric_limits<simd::Lane<V>>::digits - 1;
  return simd::As<V>((simd::AsUnsigned(shifted) << kFractionBits) + simd::AsUnsigned(Splat<V>(1)));
}

// e^x for 0 <= x < 700: x = k·ln 2 + r, and a rational function of r.
VEK_INLINE simd::Vec<double> WinKaiserExp_64f(simd::Vec<double> x) {
  using V = simd::Vec<double>;
  constexpr double kShifter = 0x1p52, kLog2E = 1.4426950408889634;
  constexpr double kLn2High = 0.6931471803691238, kLn2Low = 1.9082149292705877e-10;
  constexpr std::array<double, 5> kSeries = {0.16666666666666602, -0.0027777777777015593, 6.613756321437934e-05,
                                             -1.6533902205465252e-06, 4.1381367970572385e-08};
  const V shifted = Step(x, Splat<V>(kLog2E), kShifter), k = shifted - kShifter;
  const V high = Step(k, -kLn2High, x), r = Step(k, -kLn2Low, high);
  const V c = simd::NegMulAdd(Polynomial(r * r, kSeries), r * r, r);
  const V low = Step(k, kLn2Low, -(r * c / (2 - c)));
  return (1 - (low - high)) * TwoToTheLowBits(shifted);
}

// e^x for 0 <= x <= 88.3: the same reduction, and the Padé approximant (120 + 60r + 12r² + r³)/(120 - 60r + 12r² - r³).
template <simd::Vector V>
VEK_INLINE V WinKaiserExp_32f(V x) {
  constexpr float kShifter = 0x1.8p23f, kLog2E = 1.4426950216293335f;
  constexpr float kLn2High = 0.693359375f, kLn2Low = -0.00021219444170128554f;
  const V shifted = Step(x, Splat<V>(kLog2E), kShifter), k = shifted - kShifter;
  const V r = Step(k, -kLn2Low, Step(k, -kLn2High, x));
  const V a = r * r + 10, even = 12 * a, odd = (a + 50) * r;
  return (odd + even) * Reciprocal(even - odd) * TwoToTheLowBits(shifted);
}

// The lanes at zero take no part in the result, and must not divide by it.
template <simd::Vector V>
VEK_INLINE V LargeForm(V x) {
  const V nonzero = x == 0 ? Splat<V>(1) : x;
  if constexpr (std::same_as<simd::Lane<V>, double>) {
    return WinKaiserExp_64f(x) / simd::Sqrt(nonzero) *
           Polynomial(BesselI0Hi::kBreakpoint / nonzero, BesselI0Hi::kLarge);
  } else {
    using Std = BesselI0Std<float>;
    const V estimate = simd::RsqrtEstimate(nonzero), rsqrt = 0.5f * estimate * (3 - x * (estimate * estimate));
    return Polynomial(Std::kBreakpoint * Reciprocal(nonzero), Std::kLarge) * (WinKaiserExp_32f(x) * rsqrt);
  }
}

}  // namespace bessel

// I0(2x) by its power series, Σ (x^k / k!)², to a relative 1e-21: exact to the last bit where the approximations
// above give seven or nine digits, and as slow as the argument is large. At x = 356.5 the sum is still below 1e308; a
// NaN ends the series at once.
inline double BesselI0OfTwiceBySeries(double x) {
  double sum = 1, term = 1, k = 1;
  do {
    const double q = x / k;
    k = k + 1;
    term = term * q * q;
    sum = sum + term;
  } while (term >= sum * 1e-21);
  return sum;
}

inline double BesselI0Std_64f(double x) {
  using Std = BesselI0Std<double>;
  if (!(x < Std::kBreakpoint)) return bessel::LargeForm<Std>(x);
  const double y = bessel::SmallArgument<Std>(x);
  return simd::MulAdd(simd::MulAdd(y, bessel::InTwos(y, Std::kSmall, 2), Std::kSmall[1]), y, Std::kSmall[0]);
}

inline double BesselI0Hi_64f(double x) {
  if (!(x < BesselI0Hi::kBreakpoint)) return bessel::LargeForm<BesselI0Hi>(x);
  const auto& c = BesselI0Hi::kSmall;
  const double y = bessel::SmallArgument<BesselI0Hi>(x);
  return simd::MulAdd(y * y, simd::MulAdd(y, bessel::InTwos(y, c, 3), c[2]), simd::MulAdd(y, c[1], c[0]));
}

// BesselI0Hi of four doubles, or BesselI0Std of four or eight floats.
template <simd::Vector V>
VEK_INLINE V BesselI0(V x) {
  using Approximation = std::conditional_t<std::same_as<simd::Lane<V>, double>, BesselI0Hi, BesselI0Std<float>>;
  const V small = bessel::Polynomial(bessel::SmallArgument<Approximation>(x), Approximation::kSmall);
  const auto isSmall = x < Approximation::kBreakpoint;
  if (simd::All(isSmall)) return small;
  return isSmall ? small : bessel::LargeForm(x);
}

}  // namespace vek::gen

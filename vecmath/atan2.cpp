// The angle of the point (x, y), from -π to π. The kernels find that of (|x|, |y|) and then reflect it. Each kernel
// names its bound, which vecmath/accuracy.h states with the point that reaches it. The polynomials that the angle
// shares with the arc tangent are in vecmath/atan_steps.h, and each routine's own numbers in one record above it.
#include <algorithm>

#include "vecmath/atan_steps.h"
#include "vecmath/frame.h"
#include "vecmath/routines.h"
#include "vecmath/scalar_atan2.h"

namespace vek::vecmath {
namespace {

using simd::Or, simd::SignBit;

// The value where x has its sign bit set, and +0 elsewhere.
template <class V>
VEK_INLINE V OnTheLeft(V x, Lane<V> value) {
  return AsSigned(x) < 0 ? Splat<V>(value) : V{};
}

template <class V>
VEK_INLINE V IntoQuadrant(V angle, V y, V x, Lane<V> pi = std::numbers::pi_v<Lane<V>>) {
  return Or(OnTheLeft(x, pi) + Or(angle, SignBit(x)), SignBit(y));
}

// The angle is base + atan(numerator / denominator), with a ratio from -1 to 1 and a base of 0 or π/2.
template <auto kAngle, class V>
VEK_INLINE Computed<V> FoldedAtan2(V y, V x) {
  using T = Lane<V>;
  const V a = Abs(y), b = Abs(x);
  const auto flat = a < b;
  const V numerator = Or(simd::Min(a, b), Unless<V>(flat, -0.0)), base = Unless<V>(flat, kHalfPi<T>);
  return {IntoQuadrant(kAngle(numerator, simd::Max(b, a), base), y, x),
          ByPrecision<T>(kAtanRange_32f, kAtanRange_64f).Excludes(a, b)};
}

// atan t / t on |t| <= 1, in degree 8 in t². Bound: VecMathAtan2StdBound_32f.
VEK_INLINE Floats AngleStd_32f(Floats numerator, Floats denominator, Floats base) {
  static constexpr auto kSeries = [] {
    std::array<float, kAtanStdTail_32f.size() + 1> series{1};
    std::ranges::copy(kAtanStdTail_32f, series.begin() + 1);
    return series;
  }();
  const Floats t = numerator / denominator;
  return MulAdd(TwoChains(t * t, kSeries), t, base);
}

// (atan t - t)/t³ on |t| <= 1, in degree 18 in t². Bound: VecMathAtan2StdBound_64f.
constexpr struct {
  std::array<double, 19> tail = {
      -0x1.55555555553c5p-2,  0x1.999999997ee34p-3,  -0x1.2492491ee55c7p-3, 0x1.c71c707f7d5b5p-4,
      -0x1.745d009bada94p-4,  0x1.3b12a49295651p-4,  -0x1.11084009435ep-4,  0x1.e1749bd612dcfp-5,
      -0x1.ad261eaa09954p-5,  0x1.7ec0fbc50683bp-5,  -0x1.4efa2e563c1bcp-5, 0x1.169980cb6ad4fp-5,
      -0x1.a5e83b081f69cp-6,  0x1.14f4c661116a5p-6,  -0x1.2b2ec618e4badp-7, 0x1.f5a1dae82afb3p-9,
      -0x1.2e67c93954c23p-10, 0x1.ced0a36665209p-13, -0x1.4fdb537abc7a3p-16};
} kAtan2Std_64f;

VEK_INLINE Doubles AngleStd_64f(Doubles numerator, Doubles denominator, Doubles base) {
  static constexpr std::array kTail = kAtan2Std_64f.tail;
  const Doubles t = numerator / denominator, z = t * t, z2 = z * z, z4 = z2 * z2;
  const Doubles upper = MulAdd(Strided<2, 4>(z4, kTail), z, Strided<1, 4>(z4, kTail));
  const Doubles lower = MulAdd(Strided<0, 4>(z4, kTail), z, z4 * Strided<3, 4>(z4, kTail));
  return MulAdd(MulAdd(upper, z2, lower), t, t) + base;
}

// The processor's estimate for the high word of the significand, with the exponent negated apart, since a float could
// not hold it.
VEK_INLINE Doubles InverseSeed(Doubles d) {
  constexpr uint32_t kExponent = 0xfff00000, kFloatOne = 0x3f800000, kFloatFraction = 0x007fffff;
  constexpr uint32_t kBiases = (2 * 1023 - 127) << 20, kWidthGap = 3;
  const auto words = As<Vec<uint32_t>>(d);
  const Floats estimate = simd::ReciprocalEstimate(As<Floats>((words << kWidthGap & kFloatFraction) | kFloatOne));
  const auto seed = (AsUnsigned(estimate) >> kWidthGap) + (kBiases - (words & kExponent));
  return As<Doubles>(As<Vec<uint64_t>>(seed) & ~uint64_t{0} << 32);
}

// atan t / t on |t| <= 1, in degree 3 in t². Bound: VecMathAtan2FastBound_32f.
VEK_INLINE Floats AngleFast_32f(Floats numerator, Floats denominator, Floats base) {
  const Floats t = numerator * NewtonStep(simd::ReciprocalEstimate(denominator), denominator);
  return MulAdd(TwoChains(t * t, kAtanFast_32f), t, base);
}

// atan t / t on |t| <= 1, in degree 9 in t². Bound: VecMathAtan2FastBound_64f.
VEK_INLINE Doubles AngleFast_64f(Doubles numerator, Doubles denominator, Doubles base) {
  const Doubles t = numerator * CubicStep(InverseSeed(denominator), denominator);
  return MulAdd(TwoChains(t * t, kAtanFast_64f), t, base);
}

// π in two parts, and the magnitudes that keep every step normal.
template <class T>
struct Atan2HiNumbers {
  HiLo<T> pi;
  SafeRange<T> range;
};
constexpr Atan2HiNumbers<float> kAtan2Hi_32f{{0x1.921fcp1f, -0x1.5777a6p-20f},
                                             {2 * kAtanRange_32f.low, kAtanRange_32f.high}};
constexpr Atan2HiNumbers<double> kAtan2Hi_64f{{0x1.921fb54442d18p1, 0x1.1a64p-53}, kAtanRange_64f};

// The polynomials of the arc tangent's own high routines, on |t| <= 3/8 or 7/16. Bounds: VecMathAtan2HiBound_32f and
// VecMathAtan2HiBound_64f. Where x is negative the angle is taken from π, so the low part of π goes in with the
// opposite sign.
template <class V>
VEK_INLINE Computed<V> Atan2Hi(V y, V x) {
  using T = Lane<V>;
  constexpr bool kFloat = std::same_as<T, float>;
  constexpr auto kPi = ByPrecision<T>(kAtan2Hi_32f, kAtan2Hi_64f).pi;
  constexpr auto kRange = ByPrecision<T>(kAtan2Hi_32f, kAtan2Hi_64f).range;

  const V a = Abs(y), b = Abs(x);
  AtanInterval<V> interval = IntervalOf(a, b);
  const V numerator = interval.Numerator(a, b), denominator = interval.Denominator(a, b);
  const auto residual = [&](V t) VEK_INLINE_LAMBDA { return NegMulAdd(denominator, t, numerator); };
  V inverse, t;
  if constexpr (kFloat) {
    inverse = CubicStep(simd::ReciprocalEstimate(denominator), denominator);
    t = MulAdd(residual(numerator * inverse), inverse, numerator * inverse);
  } else {
    inverse = NewtonStep(CubicStep(InverseSeed(denominator), denominator), denominator);
    t = numerator * inverse;
  }
  const V low = OnTheLeft(x, -kPi.lo) + MulAdd(inverse, residual(t), interval.baseLo);
  return {IntoQuadrant(interval.Angle(t, low), y, x, kPi.hi), kRange.Excludes(a, b)};
}

// Points on an axis are common, so they are finished without the callout.
template <auto kKernel, class V>
VEK_INLINE Computed<V> WithAxes(V y, V x) {
  auto [value, special] = kKernel(y, x);
  const auto onAxis = ((y == 0) & (x == x)) | ((x == 0) & (y == y));
  const V angle = IntoQuadrant(y == 0 ? V{} : Splat<V>(kHalfPi<Lane<V>>), y, x);
  return {onAxis ? angle : value, special & ~onAxis};
}

template <class T>
VecMathErrorClass Atan2OfExtremes(T y, T x, T& result) {
  return Give(result, static_cast<T>(ScalarAtan2(y, x)));
}

template <auto kKernel, class T>
VekResult RunAtan2(const T* y, const T* x, T* dst, int len) {
  return Run<kKernel, Atan2OfExtremes<T>, 2, WithAxes<kKernel, Vec<T>>>(dst, len, y, x);
}

}  // namespace
}  // namespace vek::vecmath

namespace vek {

using namespace vecmath;

VekResult VecMathAtan2Std_32f(const float* y, const float* x, float* dst, int len) {
  return RunAtan2<FoldedAtan2<AngleStd_32f, Floats>>(y, x, dst, len);
}
VekResult VecMathAtan2Hi_32f(const float* y, const float* x, float* dst, int len) {
  return RunAtan2<Atan2Hi<Floats>>(y, x, dst, len);
}
VekResult VecMathAtan2Fast_32f(const float* y, const float* x, float* dst, int len) {
  return RunAtan2<FoldedAtan2<AngleFast_32f, Floats>>(y, x, dst, len);
}

VekResult VecMathAtan2Std_64f(const double* y, const double* x, double* dst, int len) {
  return RunAtan2<FoldedAtan2<AngleStd_64f, Doubles>>(y, x, dst, len);
}
VekResult VecMathAtan2Hi_64f(const double* y, const double* x, double* dst, int len) {
  return RunAtan2<Atan2Hi<Doubles>>(y, x, dst, len);
}
VekResult VecMathAtan2Fast_64f(const double* y, const double* x, double* dst, int len) {
  return RunAtan2<FoldedAtan2<AngleFast_64f, Doubles>>(y, x, dst, len);
}

}  // namespace vek

// The arc tangent. Each kernel names its bound, which vecmath/accuracy.h states with the argument that reaches it. The
// polynomials that it shares with the angle of a point are in vecmath/atan_steps.h, and each routine's own numbers in
// one record above it.
#include <cmath>

#include "vecmath/atan_steps.h"
#include "vecmath/frame.h"
#include "vecmath/routines.h"

namespace vek::vecmath {
namespace {

using simd::Or, simd::SignBit;

// atan x = ±π/2 + atan(-1/x) beyond ±1. series(t²) is atan t / t.
template <class V, class Series>
VEK_INLINE V FoldedAtan(V x, V minusInverse, Series series) {
  const auto inner = Abs(x) <= 1;
  const V t = inner ? x : minusInverse;
  return MulAdd(series(t * t), t, Or(Unless<V>(inner, kHalfPi<Lane<V>>), SignBit(x)));
}

// (atan t - t)/t³ on |t| <= 1, in degree 7 in t². Bound: VecMathAtanStdBound_32f.
VEK_INLINE Computed<Floats> AtanStd_32f(Floats x) {
  const auto series = [](Floats z)
                          VEK_INLINE_LAMBDA { return MulAdd(TwoChains(z, kAtanStdTail_32f), z, Splat<Floats>(1)); };
  return {FoldedAtan(x, -1 / x, series)};
}

// atan a = atan c + atan((a - c) / (1 + c·a)), where c is the nearest multiple of 1/4; beyond the table, π/2 +
// atan(-1/a). (atan t - t)/t³ on |t| <= 1/7.875, in degree 5 in t²; the shifter that rounds to quarters, the end of
// the table, and a magnitude beyond which -1/a is as good as -0. Bound: VecMathAtanStdBound_64f.
constexpr struct {
  std::array<double, 6> tail = {-0x1.555555555554dp-2, 0x1.999999998741ep-3,  -0x1.249248eef04dap-3,
                                0x1.c71bfeff916ap-4,   -0x1.74257c46790ccp-4, 0x1.2e9b9f5c4fe97p-4};
  double toQuarters = kShifter<double> / 4, tableEnd = 0x1.f8p2, asGoodAsInfinite = 0x1p128;
} kAtanStd_64f;

VEK_INLINE Computed<Doubles> AtanStd_64f(Doubles x) {
  constexpr std::array kTail = kAtanStd_64f.tail;
  constexpr double kToQuarters = kAtanStd_64f.toQuarters, kTableEnd = kAtanStd_64f.tableEnd;
  constexpr double kAsGoodAsInfinite = kAtanStd_64f.asGoodAsInfinite;
  const Doubles a = Abs(x), shifted = a + kToQuarters, c = shifted - kToQuarters, one = Splat<Doubles>(1);
  const Doubles entry =
      LookUp(VecMathAtanBreakTable_64f.data(), AsUnsigned(shifted) % VecMathAtanBreakTable_64f.size());

  const auto outer = a >= kTableEnd;
  const Doubles t = (outer ? -one : a - c) / (outer ? simd::Min(a, one * kAsGoodAsInfinite) : MulAdd(c, a, one));
  const Doubles z = t * t, w = z * z;
  const auto pair = [&](int i) VEK_INLINE_LAMBDA { return Horner(z, std::array{kTail[i], kTail[i + 1]}); };
  const Doubles tail = MulAdd(MulAdd(pair(4), w, pair(2)), w, pair(0));
  return {simd::CopySign((outer ? one * kHalfPi<double> : entry) + MulAdd(tail, t * z, t), x)};
}

// The estimate is zero for a magnitude above about 2^126, where the reciprocal no longer counts.
VEK_INLINE Doubles RoughInverse(Doubles d) {
  return CubicStep(simd::Convert<double>(simd::ReciprocalEstimate(simd::Convert<float>(d))), d);
}
VEK_INLINE Floats RoughInverse(Floats d) { return NewtonStep(simd::ReciprocalEstimate(d), d); }
VEK_INLINE Doubles CloseInverse(Doubles d) { return NewtonStep(RoughInverse(d), d); }
VEK_INLINE Floats CloseInverse(Floats d) { return CubicStep(simd::ReciprocalEstimate(d), d); }

// (atan t - t)/t³ on |t| <= 3/8 for floats and 7/16 for doubles, in degree 3 or 11 in t². Bounds:
// VecMathAtanHiBound_32f and VecMathAtanHiBound_64f.
template <class V>
VEK_INLINE Computed<V> AtanHi(V x) {
  const V a = Abs(x), one = Splat<V>(1);
  AtanInterval<V> interval = IntervalOf(a, one);
  const V numerator = interval.Numerator(a, one), denominator = interval.Denominator(a, one);
  const V inverse = CloseInverse(denominator), t = numerator * inverse;
  const V low = MulAdd(inverse, NegMulAdd(denominator, t, numerator), interval.baseLo);
  return {Or(interval.Angle(t, low), SignBit(x)), ByPrecision<Lane<V>>(kAtanRange_32f, kAtanRange_64f).Excludes(a)};
}

// atan t / t on |t| <= 1, in degree 3 or 9 in t². Bounds: VecMathAtanFastBound_32f and VecMathAtanFastBound_64f.
template <class V>
VEK_INLINE Computed<V> AtanFast(V x) {
  const auto series = [](V z) VEK_INLINE_LAMBDA {
    return TwoChains(z, ByPrecision<Lane<V>>(kAtanFast_32f, kAtanFast_64f));
  };
  return {FoldedAtan(x, -RoughInverse(x), series), Abs(x) == kInfinity<Lane<V>>};
}

template <class T>
VecMathErrorClass AtanOfExtreme(T x, T& result) {
  return Give(result, std::isnan(x) ? x + x : Abs(x) < 1 ? x : simd::CopySign(kHalfPi<T>, x));
}

}  // namespace
}  // namespace vek::vecmath

namespace vek {

using namespace vecmath;

VekResult VecMathAtanStd_32f(const float* src, float* dst, int len) {
  return Run<AtanStd_32f, kNoCallout>(dst, len, src);
}
VekResult VecMathAtanHi_32f(const float* src, float* dst, int len) {
  return Run<AtanHi<Floats>, AtanOfExtreme<float>>(dst, len, src);
}
VekResult VecMathAtanFast_32f(const float* src, float* dst, int len) {
  return Run<AtanFast<Floats>, AtanOfExtreme<float>>(dst, len, src);
}

VekResult VecMathAtanStd_64f(const double* src, double* dst, int len) {
  return Run<AtanStd_64f, kNoCallout>(dst, len, src);
}
VekResult VecMathAtanHi_64f(const double* src, double* dst, int len) {
  return Run<AtanHi<Doubles>, AtanOfExtreme<double>>(dst, len, src);
}
VekResult VecMathAtanFast_64f(const double* src, double* dst, int len) {
  return Run<AtanFast<Doubles>, AtanOfExtreme<double>>(dst, len, src);
}

}  // namespace vek

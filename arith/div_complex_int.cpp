// Scaled quotients of complex 16-bit integers: x/v = x·conj(v)/|v|². The numerator and the squared magnitude are exact
// integers, and the rest is done in double precision.
#include "arith/int_product.h"
#include "arith/int_quotient.h"
#include "core/checks.h"
#include "veks/div.h"

namespace vek::quotient {
namespace {

using namespace simd;
using Shorts = Vec<int16_t>;
using Half = Vec<int32_t, 4>;

// With 2^-scaleFactor/|v|² at 2^15 or more, every numerator but zero saturates. |v|² is at most 2^31.
constexpr int kResultBits = 15;
constexpr int kAlwaysSaturates = -(kResultBits + 31);

// x·conj(v). A real part of 2^31 has wrapped.
VEK_INLINE Split<Ints> Numerator(Shorts x, Shorts v) {
  return {SumOfProducts(x, v), DifferenceOfProducts(SwapParts(x), v)};
}

// A sum of two products that may have wrapped. Its negative always fits.
VEK_INLINE Doubles SumAsDouble(Half sum) { return -Convert<double>(AsSigned(-AsUnsigned(sum))); }

VEK_INLINE Shorts Packed(Ints re, Ints im) { return Pack<int16_t>(UnpackLow(re, im), UnpackHigh(re, im)); }

// Runs op, which takes a Half of each argument and returns a Split<Half>, on both halves.
template <class Op, class... Arguments>
VEK_INLINE Shorts ByHalves(Op op, Arguments... arguments) {
  const Split<Half> low = op(LowHalf(arguments)...), high = op(HighHalf(arguments)...);
  return Packed(Join(low.re, high.re), Join(low.im, high.im));
}

VEK_INLINE Split<Half> ScaledNumerator(Half re, Half im, Doubles factor) {
  constexpr InCurrentMode<int16_t> kRound;
  return {kRound(SumAsDouble(re) * factor), kRound(Convert<double>(im) * factor)};
}

VEK_INLINE Shorts SaturatedNumerator(Shorts x, Shorts v) {
  const Split<Ints> n = Numerator(x, v);
  return Packed(SaturatedBySign(Unwrapped(n.re)), SaturatedBySign(n.im));
}

// dst = quotient(x, v, |v|²). A zero divisor has a zero numerator, and is given a squared magnitude of 1.
template <class Quotient>
VekResult MapComplexQuotients(const Vek16sc* divisors, const Vek16sc* dividends, Vek16sc* dst, ptrdiff_t len,
                              Quotient quotient) {
  ZeroDivisors zeros;
  const auto op = [&](Shorts v, Shorts x)
                      VEK_INLINE_LAMBDA { return quotient(x, v, SumOfProducts(v, v) - zeros.Note(As<Ints>(v) == 0)); };
  MapEach<0, 1>(dst, len, op, divisors, dividends);
  return WarnIf(zeros.Met());
}

VekResult Div(const Vek16sc* divisors, const Vek16sc* dividends, Vek16sc* dst, int len, int scaleFactor) {
  if (VekResult error = CheckVectors(len, divisors, dividends, dst)) return error;
  constexpr int kMaxScaleFactor = 32;
  const auto run = [=](auto quotient) { return MapComplexQuotients(divisors, dividends, dst, len, quotient); };
  if (scaleFactor > kMaxScaleFactor) return run([](Shorts, Shorts, Ints) VEK_INLINE_LAMBDA { return Shorts{}; });
  if (scaleFactor <= kAlwaysSaturates)
    return run([](Shorts x, Shorts v, Ints) VEK_INLINE_LAMBDA { return SaturatedNumerator(x, v); });

  const auto half = [scale = NormalPowerOfTwo<double>(-scaleFactor)](Half re, Half im, Half squaredMagnitude)
                        VEK_INLINE_LAMBDA { return ScaledNumerator(re, im, scale / SumAsDouble(squaredMagnitude)); };
  return run([=](Shorts x, Shorts v, Ints squaredMagnitude) VEK_INLINE_LAMBDA {
    const Split<Ints> n = Numerator(x, v);
    return ByHalves(half, n.re, n.im, squaredMagnitude);
  });
}

// Saturates, and rounds half to even in any rounding mode.
VEK_INLINE Half RoundHalfToEven(Doubles y) {
  constexpr int kOffset = -INT16_MIN;
  const Doubles raised = (Clamp(y, INT16_MIN, INT16_MAX) + kOffset) + 0.5;
  const Half n = TruncateToInt32(raised), tie = Convert<int32_t>(Convert<double>(n) == raised);
  return (n & ~(tie & 1)) - kOffset;
}

// dst = src·(conj(val)·factor).
void MulByReciprocal(const Vek16sc* src, Vek16sc val, double factor, Vek16sc* dst, ptrdiff_t len) {
  const Split<Doubles> reciprocal{Splat<Doubles>(factor * val.re), Splat<Doubles>(-(factor * val.im))};
  const auto half = [=](Half x) VEK_INLINE_LAMBDA {
    const auto y = ComplexProduct(Split<Doubles>{Convert<double>(x << 16 >> 16), Convert<double>(x >> 16)}, reciprocal);
    return Split<Half>{RoundHalfToEven(y.re), RoundHalfToEven(y.im)};
  };
  MapEach<0, 1>(
      dst, len, [=](Shorts x) VEK_INLINE_LAMBDA { return ByHalves(half, As<Ints>(x)); }, src);
}

// dst = (src·conj(val))·factor.
void ScaleNumerators(const Vek16sc* src, Vek16sc val, double factor, Vek16sc* dst, ptrdiff_t len) {
  const auto half = [=](Half re, Half im) VEK_INLINE_LAMBDA { return ScaledNumerator(re, im, Splat<Doubles>(factor)); };
  const auto op = [=](Shorts x, Shorts v) VEK_INLINE_LAMBDA {
    const Split<Ints> n = Numerator(x, v);
    return ByHalves(half, n.re, n.im);
  };
  MapEach<0, 1>(dst, len, op, src, val);
}

VekResult DivC(const Vek16sc* src, Vek16sc val, Vek16sc* dst, int len, int scaleFactor) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  if (val.re == 0 && val.im == 0) return vekResultZeroDivisor;
  if (scaleFactor > kResultBits) {
    Zero(dst, len);
    return vekResultOk;
  }
  constexpr int kMinForNumerators = -16;
  const double squaredMagnitude = int64_t{val.re} * val.re + int64_t{val.im} * val.im;
  const double factor = NormalPowerOfTwo<double>(-std::max(scaleFactor, kAlwaysSaturates)) / squaredMagnitude;
  if (scaleFactor >= kMinForNumerators) {
    ScaleNumerators(src, val, factor, dst, len);
  } else if (factor < 1 << kResultBits) {
    MulByReciprocal(src, val, factor, dst, len);
  } else {
    // Here the rounding error of the reciprocal could saturate a part that is exactly zero.
    MapEach<0, 1>(
        dst, len, [](Shorts x, Shorts v) VEK_INLINE_LAMBDA { return SaturatedNumerator(x, v); }, src, val);
  }
  return vekResultOk;
}

}  // namespace
}  // namespace vek::quotient

VekResult veksDiv_16sc_Sfs(const Vek16sc* src1, const Vek16sc* src2, Vek16sc* dst, int len, int scaleFactor) {
  return vek::quotient::Div(src1, src2, dst, len, scaleFactor);
}
VekResult veksDiv_16sc_ISfs(const Vek16sc* src, Vek16sc* srcDst, int len, int scaleFactor) {
  return vek::quotient::Div(src, srcDst, srcDst, len, scaleFactor);
}

VekResult veksDivC_16sc_Sfs(const Vek16sc* src, Vek16sc val, Vek16sc* dst, int len, int scaleFactor) {
  return vek::quotient::DivC(src, val, dst, len, scaleFactor);
}
VekResult veksDivC_16sc_ISfs(Vek16sc val, Vek16sc* srcDst, int len, int scaleFactor) {
  return vek::quotient::DivC(srcDst, val, srcDst, len, scaleFactor);
}

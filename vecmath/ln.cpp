// The natural logarithm. The kernels take the positive normal numbers, and the callouts the rest.
#include <cmath>

#include "vecmath/frame.h"
#include "vecmath/ln_kernel.h"
#include "vecmath/routines.h"
#include "vecmath/two_part.h"

namespace vek::vecmath {
namespace {

// Floats need no table: x = 2^e·(1 + r) with 1 + r from 2/3 to 4/3, and ln(1 + r) = r + r²·series(r).
struct FloatLog {
  Floats e, ofSignificand;
};

template <size_t kTerms>
VEK_INLINE FloatLog LnOfParts(Floats x, const std::array<float, kTerms>& series) {
  constexpr uint32_t kTwoThirds = 0x3f2aaaab;
  const Unsigned<Floats> offset = AsUnsigned(x) - kTwoThirds;
  const Floats r = As<Floats>((offset & kFractionMask<float>)+kTwoThirds) - 1;
  return {simd::Convert<float>(AsSigned(offset) >> kFractionBits<float>), MulAdd(r * Horner(r, series), r, r)};
}

template <size_t kTerms>
VEK_INLINE Computed<Floats> LnBySeries(Floats x, const std::array<float, kTerms>& series) {
  constexpr float kLn2 = FloatOf(0x3f317218);
  const auto [e, y] = LnOfParts(x, series);
  return {MulAdd(e, Splat<Floats>(kLn2), y), NotPositiveNormal(x)};
}

// Within 4.3 ulp.
VEK_INLINE Computed<Floats> LnStd_32f(Floats x) {
  return LnBySeries(x, std::array{-0.5f, FloatOf(0x3eaaaee7), FloatOf(0xbe80061d), FloatOf(0x3e4afb81),
                                  FloatOf(0xbe289358), FloatOf(0x3e2db86b), FloatOf(0xbe1b6a22)});
}

// Within 1 ulp.
VEK_INLINE Computed<Floats> LnHi_32f(Floats x) {
  constexpr std::array kSeries = {-0.5f,
                                  FloatOf(0x3eaaaa83),
                                  FloatOf(0xbe7fff78),
                                  FloatOf(0x3e4ce814),
                                  FloatOf(0xbe2acee6),
                                  FloatOf(0x3e0f6b8c),
                                  FloatOf(0xbdf9889e),
                                  FloatOf(0x3e0f335d),
                                  FloatOf(0xbe0402c8)};
  constexpr HiLo<float> kLn2 = {FloatOf(0x3f317200), FloatOf(0x35bfbe8e)};
  const auto [e, y] = LnOfParts(x, kSeries);
  return {MulAdd(e, Splat<Floats>(kLn2.hi), MulAdd(e, Splat<Floats>(kLn2.lo), y)), NotPositiveNormal(x)};
}

// Within 1.65e-4, relative.
VEK_INLINE Computed<Floats> LnFast_32f(Floats x) {
  return LnBySeries(x, std::array{-0.5f, FloatOf(0x3eaa7160), FloatOf(0xbe88e8fe), FloatOf(0x3e612933)});
}

// Within 1.76 ulp.
VEK_INLINE Computed<Doubles> LnStd_64f(Doubles x) { return {FoldedLn<LnSeries>(x), NotPositiveNormal(x)}; }

// Within 0.82 ulp. The sum of the high parts is exact, so there is no need to fold.
VEK_INLINE Computed<Doubles> LnHi_64f(Doubles x) {
  const auto [c, r, index] = ReduceForLn(x);
  const auto [hi, lo] = LookUp(LnTableHi_64f.data(), index);
  const Doubles e = ToDoubles(BiasedExponent(x), 0);
  const auto [sum, error] = OrderedSum(MulAdd(e, Splat<Doubles>(kLnHiLn2.hi), hi), r);
  return {sum + MulAdd(r * r, LnSeries(r), MulAdd(e, Splat<Doubles>(kLnHiLn2.lo), lo) + error), NotPositiveNormal(x)};
}

// Within 3.7e-10, relative.
VEK_INLINE Computed<Doubles> LnFast_64f(Doubles x) { return {FoldedLn<LnShortSeries>(x), NotPositiveNormal(x)}; }

// For any positive finite x, in doubles. Every product and sum in `hi` is exact; the two types differ in what they
// fuse of the rest.
template <class T>
T LnByTable(T x) {
  constexpr std::array kSeries = {-0.5,
                                  DoubleOf(0x3fd5555555555613),
                                  DoubleOf(0xbfd0000000000262),
                                  DoubleOf(0x3fc9999997b36c81),
                                  DoubleOf(0xbfc555555228b38f),
                                  DoubleOf(0x3fc249c02481059d),
                                  DoubleOf(0xbfc000b405a2836d)};
  constexpr HiLo<double> kLn2 = {DoubleOf(0x3fe62e42fefa3800), DoubleOf(0x3d2ef35793c76730)};
  const auto [m, exponent] = Unpack(x);
  const auto [factor, log] = LnSpecialTable[NearestStep(m, 64)];
  const double e = exponent, head = (m + 0x1p21) - 0x1p21;
  const double rHi = factor * head - 1, rLo = factor * (m - head), r = rHi + rLo;
  const double hi = rHi + (e * kLn2.hi + log.hi), series = Horner(r, kSeries);
  if constexpr (std::same_as<T, float>) {
    return static_cast<float>(hi + MulAdd(series, r * r, rLo + MulAdd(e, kLn2.lo, log.lo)));
  } else {
    return hi + ((rLo + (e * kLn2.lo + log.lo)) + r * series * r);
  }
}

template <class T>
VecMathErrorClass LnSpecial(T x, T& result) {
  if (x < 0) return GiveDomainError(result);
  if (x == 0) return Give(result, -kInfinity<T>, VecMathErrorSingularity);
  return Give(result, std::isfinite(x) ? LnByTable(x) : x * x);
}

}  // namespace
}  // namespace vek::vecmath

namespace vek {

using namespace vecmath;

VekResult VecMathLnStd_32f(const float* src, float* dst, int len) {
  return Run<LnStd_32f, LnSpecial<float>>(dst, len, src);
}
VekResult VecMathLnHi_32f(const float* src, float* dst, int len) {
  return Run<LnHi_32f, LnSpecial<float>>(dst, len, src);
}
VekResult VecMathLnFast_32f(const float* src, float* dst, int len) {
  return Run<LnFast_32f, LnSpecial<float>>(dst, len, src);
}

VekResult VecMathLnStd_64f(const double* src, double* dst, int len) {
  return Run<LnStd_64f, LnSpecial<double>>(dst, len, src);
}
VekResult VecMathLnHi_64f(const double* src, double* dst, int len) {
  return Run<LnHi_64f, LnSpecial<double>>(dst, len, src);
}
VekResult VecMathLnFast_64f(const double* src, double* dst, int len) {
  return Run<LnFast_64f, LnSpecial<double>>(dst, len, src);
}

}  // namespace vek

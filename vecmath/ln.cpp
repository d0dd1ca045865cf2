// The natural logarithm. The kernels take the positive normal numbers, and the callouts the rest. Each routine's
// numbers are in one record above it, and each kernel's comment names its bound, which vecmath/accuracy.h states with
// the argument that reaches it.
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

// e·ln 2 + ln(1 + r), with ln 2 in one part.
template <auto& kNumbers>
VEK_INLINE Computed<Floats> LnBySeries(Floats x) {
  const auto [e, y] = LnOfParts(x, kNumbers.series);
  return {MulAdd(e, Splat<Floats>(kNumbers.ln2), y), NotPositiveNormal(x)};
}

// (ln(1 + r) - r)/r² on -1/3 <= r <= 1/3, in degree 6. Bound: VecMathLnStdBound_32f.
constexpr struct {
  float ln2 = kLn2<float>;
  std::array<float, 7> series = {-0x1p-1f,       0x1.555dcep-2f, -0x1.000c3ap-2f, 0x1.95f702p-3f,
                                 -0x1.5126bp-3f, 0x1.5b70d6p-3f, -0x1.36d444p-3f};
} kLnStd_32f;

VEK_INLINE Computed<Floats> LnStd_32f(Floats x) { return LnBySeries<kLnStd_32f>(x); }

// (ln(1 + r) - r)/r² on -1/3 <= r <= 1/3, in degree 8, with ln 2 in two parts. Bound: VecMathLnHiBound_32f.
constexpr struct {
  HiLo<float> ln2 = kLn2Split_32f;
  std::array<float, 9> series = {-0x1p-1f,       0x1.555506p-2f,  -0x1.fffefp-3f, 0x1.99d028p-3f, -0x1.559dccp-3f,
                                 0x1.1ed718p-3f, -0x1.f3113cp-4f, 0x1.1e66bap-3f, -0x1.08059p-3f};
} kLnHi_32f;

VEK_INLINE Computed<Floats> LnHi_32f(Floats x) {
  const auto& [ln2, series] = kLnHi_32f;
  const auto [e, y] = LnOfParts(x, series);
  return {MulAdd(e, Splat<Floats>(ln2.hi), MulAdd(e, Splat<Floats>(ln2.lo), y)), NotPositiveNormal(x)};
}

// (ln(1 + r) - r)/r² on -1/3 <= r <= 1/3, in degree 3. Bound: VecMathLnFastBound_32f.
constexpr struct {
  float ln2 = kLn2<float>;
  std::array<float, 4> series = {-0x1p-1f, 0x1.54e2cp-2f, -0x1.11d1fcp-2f, 0x1.c25266p-3f};
} kLnFast_32f;

VEK_INLINE Computed<Floats> LnFast_32f(Floats x) { return LnBySeries<kLnFast_32f>(x); }

// The doubles' numbers are those of vecmath/ln_kernel.h and its tables.

// (ln(1 + r) - r)/r² on |r| <= 0.00135, in degree 3. Bound: VecMathLnStdBound_64f.
VEK_INLINE Computed<Doubles> LnStd_64f(Doubles x) { return {FoldedLn<LnSeries>(x), NotPositiveNormal(x)}; }

// (ln(1 + r) - r)/r² on |r| <= 0.00135, in degree 3. Bound: VecMathLnHiBound_64f. The sum of the high parts is
// exact, so there is no need to fold.
VEK_INLINE Computed<Doubles> LnHi_64f(Doubles x) {
  const auto [c, r, index] = ReduceForLn(x);
  const auto [hi, lo] = LookUp(LnTableHi_64f.data(), index);
  const Doubles e = ToDoubles(BiasedExponent(x), 0);
  const auto [sum, error] = OrderedSum(MulAdd(e, Splat<Doubles>(kLnHiLn2.hi), hi), r);
  return {sum + MulAdd(r * r, LnSeries(r), MulAdd(e, Splat<Doubles>(kLnHiLn2.lo), lo) + error), NotPositiveNormal(x)};
}

// (ln(1 + r) - r)/r² on |r| <= 0.00135, in degree 1. Bound: VecMathLnFastBound_64f.
VEK_INLINE Computed<Doubles> LnFast_64f(Doubles x) { return {FoldedLn<LnShortSeries>(x), NotPositiveNormal(x)}; }

// (ln(1 + r) - r)/r² on |r| up to about 1/128, which a row of LnSpecialTable leaves, in degree 6; ln 2 in two parts,
// and the shifter that cuts the significand's head.
constexpr struct {
  HiLo<double> ln2 = {0x1.62e42fefa38p-1, 0x1.ef35793c7673p-45};
  double headShifter = 0x1p21;
  std::array<double, 7> series = {-0x1p-1,
                                  0x1.5555555555613p-2,
                                  -0x1.0000000000262p-2,
                                  0x1.9999997b36c81p-3,
                                  -0x1.555555228b38fp-3,
                                  0x1.249c02481059dp-3,
                                  -0x1.000b405a2836dp-3};
} kLnByTable;

// For any positive finite x, in doubles. Every product and sum in `hi` is exact; the two types differ in what they
// fuse of the rest.
template <class T>
T LnByTable(T x) {
  const auto& [ln2, headShifter, coefficients] = kLnByTable;
  const auto [m, exponent] = Unpack(x);
  const auto [factor, log] = LnSpecialTable[NearestStep(m, 64)];
  const double e = exponent, head = (m + headShifter) - headShifter;
  const double rHi = factor * head - 1, rLo = factor * (m - head), r = rHi + rLo;
  const double hi = rHi + (e * ln2.hi + log.hi), series = Horner(r, coefficients);
  if constexpr (std::same_as<T, float>) {
    return static_cast<float>(hi + MulAdd(series, r * r, rLo + MulAdd(e, ln2.lo, log.lo)));
  } else {
    return hi + ((rLo + (e * ln2.lo + log.lo)) + r * series * r);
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

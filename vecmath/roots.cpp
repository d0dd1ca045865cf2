// x^-1, x^(1/2), x^(-1/2) and x^(3/2) of doubles, from the processor's 12-bit estimates and a series in their error.
// The estimates differ between makes of processor, and so may the last bits of the results. Each routine's numbers are
// in one record above it, and each kernel's comment names its bound, which vecmath/accuracy.h states with the argument
// that reaches it.
#include <cmath>

#include "vecmath/frame.h"
#include "vecmath/root_tables.h"
#include "vecmath/routines.h"
#include "vecmath/tables.h"
#include "vecmath/two_part.h"

namespace vek::vecmath {
namespace {

using Bits = Unsigned<Doubles>;

// The estimates work on floats. Each stays in the low half of its double's lane, so shifts do all the converting.
constexpr int kExtraBits = kFractionBits<double> - kFractionBits<float>;
constexpr int kExtraBias = kExponentBias<double> - kExponentBias<float>;

// The float whose bits are those of 1, plus the bits of x that mask keeps after narrowing.
VEK_INLINE Floats Narrowed(Bits x, uint32_t mask) { return As<Floats>((x >> kExtraBits & mask) + AsUnsigned(1.0f)); }

// estimate·2^n. The other half of each lane is the estimate for zero, an infinity, which is shifted out whole.
VEK_INLINE Doubles Widened(Bits estimate, Bits n) {
  return AddToExponent(As<Doubles>(estimate << kExtraBits), n + kExtraBias);
}

// 1/x = y·(1 + e + e² + ...) with e = 1 - x·y, |e| <= 1.5·2^-12 where the estimate leaves it: four terms for the
// standard routine and two for the fast. Argument and estimate are cut to 20 bits, and the kernel takes the magnitudes
// from `low` to below `high`. Bounds: VecMathInvStdBound_64f and VecMathInvFastBound_64f.
constexpr struct {
  uint32_t lowBits = 7;
  double low = 0x1p-1021, high = 0x1p1022;
} kInvBySeries;

template <int kTerms>
VEK_INLINE Computed<Doubles> InvBySeries(Doubles x) {
  const auto& [lowBits, low, high] = kInvBySeries;
  const Bits estimate = As<Bits>(simd::ReciprocalEstimate(Narrowed(AsUnsigned(x), kFractionMask<float> & ~lowBits)));
  const Doubles y = Widened(estimate & ~lowBits, kExponentBias<double> - BiasedExponent(x));  // The sign comes along.
  const Doubles e = NegMulAdd(x, y, Splat<Doubles>(1));
  Doubles series = e;
  for (int term = 1; term < kTerms; ++term) series = MulAdd(series, e, e);
  return {MulAdd(y, series, y), Outside(Abs(x), low, high)};
}

// Correctly rounded. Bound: VecMathInvHiBound_64f.
VEK_INLINE Computed<Doubles> InvHi(Doubles x) { return {1 / x, x == 0}; }

VecMathErrorClass InvSpecial(double x, double& result) {
  return Give(result, 1 / x, x == 0 ? VecMathErrorSingularity : VecMathErrorNone);
}

// 1/√x within 1.5·2^-12, for x = f·4^k with f from 1 to 4.
VEK_INLINE Doubles InvSqrtSeed(Doubles x) {
  constexpr int kEvenBias = kExponentBias<double> + 1;
  const Bits evenlyBiased = AsUnsigned(AddToExponent(x, Splat<Bits>(1)));
  const Floats f = Narrowed(evenlyBiased, 2 * kFractionMask<float> + 1);
  return Widened(As<Bits>(simd::RsqrtEstimate(f)), kEvenBias / 2 - (evenlyBiased >> (kFractionBits<double> + 1)));
}

// The seed y, and e = 1 - x·y², so that 1/√x = y·(1 - e)^(-1/2). The square is exact, and |e| at most 3·2^-12.
struct Seeded {
  Doubles y, e;
};
VEK_INLINE Seeded Seed(Doubles x) {
  const Doubles y = InvSqrtSeed(x);
  return {y, NegMulAdd(x, y * y, Splat<Doubles>(1))};
}

// The series that the square roots and their inverses share, on |e| <= 3·2^-12: ((1 - e)^(-1/2) - 1)/e in degree 3,
// and (1 - e)^(-1/2) itself to 3.3e-18 and, in degree 2, to 3.1e-11.
constexpr struct {
  std::array<double, 4> slope = {0x1.ffffffffffe71p-2, 0x1.80000000000f6p-2, 0x1.40000b13001d9p-2,
                                 0x1.1800032338cbbp-2};
  std::array<double, 3> fast = {0x1.fffffffffff4fp-1, 0x1.000004379adb7p-1, 0x1.80000c4cd9197p-2};
} kRootSeries;

VEK_INLINE Doubles Slope(Doubles e) { return Horner(e, kRootSeries.slope); }
VEK_INLINE Doubles StdCorrection(Doubles e) { return MulAdd(e, Slope(e), Splat<Doubles>(1)); }
VEK_INLINE Doubles FastCorrection(Doubles e) { return Horner(e, kRootSeries.fast); }

// The square roots' kernels take x from `low` to below `high`.
constexpr struct {
  double low = 0x1p-1022, high = 0x1p1022;
} kSqrt;

VEK_INLINE Signed<Doubles> OutsideSqrtKernel(Doubles x) { return Outside(x, kSqrt.low, kSqrt.high); }

// x·y·(1 - e)^(-1/2), by kRootSeries on |e| <= 3·2^-12. Bounds: VecMathSqrtStdBound_64f and
// VecMathSqrtFastBound_64f.
template <Doubles kCorrection(Doubles)>
VEK_INLINE Computed<Doubles> CorrectedSqrt(Doubles x) {
  const auto [y, e] = Seed(x);
  return {y * (x * kCorrection(e)), OutsideSqrtKernel(x)};
}

// x·y·(1 + e·slope(e)) on |e| <= 3·2^-12, exact where the root is a double. Bound: VecMathSqrtHiBound_64f.
VEK_INLINE Computed<Doubles> SqrtHi(Doubles x) {
  const auto [y, e] = Seed(x);
  return {MulAdd(y, x, x * (y * (e * Slope(e)))), OutsideSqrtKernel(x)};
}

// The inverse square roots' kernels take x from `low`, or for the high accuracy from `hiLow`, to below `high`.
constexpr struct {
  double low = 0x1p-1020, hiLow = 0x1p-970, high = 0x1p1022;
} kInvSqrt;

// y·(1 - e)^(-1/2), by kRootSeries on |e| <= 3·2^-12. Bounds: VecMathInvSqrtStdBound_64f and
// VecMathInvSqrtFastBound_64f.
template <Doubles kCorrection(Doubles)>
VEK_INLINE Computed<Doubles> CorrectedInvSqrt(Doubles x) {
  const auto [y, e] = Seed(x);
  return {y * kCorrection(e), Outside(x, kInvSqrt.low, kInvSqrt.high)};
}

// y·(1 + e·slope(e)) on |e| <= 3·2^-12. Bound: VecMathInvSqrtHiBound_64f.
VEK_INLINE Computed<Doubles> InvSqrtHi(Doubles x) {
  const auto [y, e] = Seed(x);
  return {MulAdd(e * Slope(e), y, y), Outside(x, kInvSqrt.hiLow, kInvSqrt.high)};
}

// g nears √x and h nears 1/(2√x); both are off by the same factor, which Residual measures.
struct RootPair {
  Doubles g, h;

  VEK_INLINE Doubles Residual() const { return NegMulAdd(h, g, Splat<Doubles>(0.5)); }
  VEK_INLINE RootPair Corrected(Doubles by) const { return {MulAdd(g, by, g), MulAdd(h, by, h)}; }
};

// x^(3/2): the series of the step of the third order, and the x from `low` to below `high` that the kernels take.
constexpr struct {
  std::array<double, 2> thirdOrder = {0x1p0, 0x1.8p0};
  double low = 0x1p-680, high = 0x1.00001p681;
} kPow3o2;

// After a step of the third order, and after one more of the second.
VEK_INLINE RootPair RoughRoot(Doubles x) {
  const Doubles y = InvSqrtSeed(x);
  const RootPair seed = {x * y, 0.5 * y};
  return seed.Corrected(Horner(seed.Residual(), kPow3o2.thirdOrder) * seed.Residual());
}
VEK_INLINE RootPair FineRoot(Doubles x) {
  const RootPair rough = RoughRoot(x);
  return rough.Corrected(rough.Residual());
}

VEK_INLINE Signed<Doubles> OutsidePow3o2Kernel(Doubles x) { return Outside(x, kPow3o2.low, kPow3o2.high); }

// x·√x from the fine root and from the rough one. Bounds: VecMathPow3o2StdBound_64f and VecMathPow3o2FastBound_64f.
template <RootPair kRoot(Doubles)>
VEK_INLINE Computed<Doubles> TimesRoot(Doubles x) {
  return {x * kRoot(x).g, OutsidePow3o2Kernel(x)};
}

// Correctly rounded but for the closest of ties; below 2^-650 the correction is subnormal. Bounds:
// VecMathPow3o2HiBound_64f, and VecMathPow3o2HiEdgeBound_64f near the kernel's ends.
VEK_INLINE Computed<Doubles> Pow3o2Hi(Doubles x) {
  const auto [g, h] = FineRoot(x);
  return {MulAdd(x, g, NegMulAdd(g, g, x) * (x * h)), OutsidePow3o2Kernel(x)};
}

// A positive finite number as m·2^parity·4^half.
struct Halved {
  double m;
  int parity, half;
};
Halved HalveExponent(double x) {
  const auto [m, exponent] = Unpack(x);
  return {m, exponent & 1, exponent >> 1};
}

// The callouts for positive finite numbers are good to about half an ulp.
double SqrtByTable(double x) {
  const auto [m, parity, half] = HalveExponent(x);
  const double a = m * (1 + parity), seed = SqrtSeedTable_64f[256 * parity + LeadingBits<8>(m)];
  double g = a * seed, h = seed * 0.5;
  for (int step = 0; step < 3; ++step) {
    const double residual = 0.5 - g * h;
    h += h * residual;
    g += g * residual;
  }
  const auto [hi, lo] = SplitBy(g);
  return (g + h * (((a - hi * hi) - hi * lo * 2) - lo * lo)) * PowerOfTwo<double>(half);
}

// ((1 - e)^(-1/2) - 1 - e/2)/e² for the e that a seed of the table leaves, in degree 6, and the splitter that gives
// parts of 26 bits.
constexpr struct {
  std::array<double, 7> series = {0x1.8000000000001p-2, 0x1.400000000138bp-2, 0x1.17ffffffe2a26p-2,
                                  0x1.f7fffec1426e4p-3, 0x1.ce000c07a3b3ep-3, 0x1.ad28a9e3226dfp-3,
                                  0x1.91a80bfbf8b2ap-3};
  double splitter = 0x1p27;
} kInvSqrtByTable;

// y·(1 + e/2 + e²·series(e)), with e = 1 - a·y² and the term e/2 each carried in two parts.
double InvSqrtByTable(double x) {
  const auto& [series, splitter] = kInvSqrtByTable;
  const auto [m, parity, half] = HalveExponent(x);
  const double y = InvSqrtSpecialTable_64f[kIntervals * parity + NearestStep(m, kIntervals)];
  const HiLo<double> a = SplitBy(m * (1 + parity), splitter);
  const double head = NegMulAdd(a.hi, y * y, 1.0), tail = a.lo * (y * y), e = head - tail;
  const auto [eHi, eLo] = SplitBy(head, splitter);
  const double rest = NegMulAdd(tail - eLo, 0.5, Horner(e, series) * e * e);
  const auto [sum, error] = OrderedSum(y, y * 0.5 * eHi);
  return (MulAdd(y, rest, error) + sum) * PowerOfTwo<double>(-half);
}

// ((1 + r)^(3/2) - 1)/r for the r that a row of the table leaves, in degree 7; and the last arguments whose results
// are zero and finite.
constexpr struct {
  std::array<double, 8> series = {0x1.8p0,
                                  0x1.8p-2,
                                  -0x1.000000000024ep-4,
                                  0x1.80000000016f2p-6,
                                  -0x1.7fffffa12d892p-7,
                                  0x1.bffffed69dbfdp-8,
                                  -0x1.20126fdb2336dp-8,
                                  0x1.8c275dde58ddep-9};
  double firstNonzero = 0x1.ffp-717, lastFinite = 0x1.965fea53d6e3cp682;
} kPow3o2ByTable;

// A subnormal result is rounded twice, and within 0.75 ulp.
double Pow3o2ByTable(double x) {
  constexpr std::array kSeries = kPow3o2ByTable.series;
  const auto [m, parity, half] = HalveExponent(x);
  const size_t row = IntervalRow(m, parity);
  const auto [reciprocal, power] = Pow3o2Table_64f[row];
  const double r = OffsetFromCentre(m) * reciprocal;
  const double y = power + (power * (r * Horner(r, kSeries)) + Pow3o2Tails_64f[row]);
  return y * PowerOfTwo<double>(2 * half) * PowerOfTwo<double>(half);
}

VecMathErrorClass SqrtSpecial(double x, double& result) {
  if (x < 0) return GiveDomainError(result);
  return Give(result, x == 0 || !std::isfinite(x) ? x + x : SqrtByTable(x));
}

VecMathErrorClass InvSqrtSpecial(double x, double& result) {
  if (x < 0) return GiveDomainError(result);
  return x == 0 || !std::isfinite(x) ? InvSpecial(x, result) : Give(result, InvSqrtByTable(x));
}

// Overflow and underflow are silent, and a NaN passes untouched.
VecMathErrorClass Pow3o2Special(double x, double& result) {
  const auto& [series, firstNonzero, lastFinite] = kPow3o2ByTable;
  if (x < 0) return GiveDomainError(result);
  if (std::isnan(x)) return Give(result, x);
  return Give(result, x < firstNonzero || x > lastFinite ? x * x : Pow3o2ByTable(x));
}

}  // namespace
}  // namespace vek::vecmath

namespace vek {

using namespace vecmath;

VekResult VecMathInvStd_64f(const double* src, double* dst, int len) {
  return Run<InvBySeries<4>, InvSpecial>(dst, len, src);
}
VekResult VecMathInvHi_64f(const double* src, double* dst, int len) { return Run<InvHi, InvSpecial>(dst, len, src); }
VekResult VecMathInvFast_64f(const double* src, double* dst, int len) {
  return Run<InvBySeries<2>, InvSpecial>(dst, len, src);
}

VekResult VecMathSqrtStd_64f(const double* src, double* dst, int len) {
  return Run<CorrectedSqrt<StdCorrection>, SqrtSpecial>(dst, len, src);
}
VekResult VecMathSqrtHi_64f(const double* src, double* dst, int len) { return Run<SqrtHi, SqrtSpecial>(dst, len, src); }
VekResult VecMathSqrtFast_64f(const double* src, double* dst, int len) {
  return Run<CorrectedSqrt<FastCorrection>, SqrtSpecial>(dst, len, src);
}

VekResult VecMathInvSqrtStd_64f(const double* src, double* dst, int len) {
  return Run<CorrectedInvSqrt<StdCorrection>, InvSqrtSpecial>(dst, len, src);
}
VekResult VecMathInvSqrtHi_64f(const double* src, double* dst, int len) {
  return Run<InvSqrtHi, InvSqrtSpecial>(dst, len, src);
}
VekResult VecMathInvSqrtFast_64f(const double* src, double* dst, int len) {
  return Run<CorrectedInvSqrt<FastCorrection>, InvSqrtSpecial>(dst, len, src);
}

VekResult VecMathPow3o2Std_64f(const double* src, double* dst, int len) {
  return Run<TimesRoot<FineRoot>, Pow3o2Special>(dst, len, src);
}
VekResult VecMathPow3o2Hi_64f(const double* src, double* dst, int len) {
  return Run<Pow3o2Hi, Pow3o2Special>(dst, len, src);
}
VekResult VecMathPow3o2Fast_64f(const double* src, double* dst, int len) {
  return Run<TimesRoot<RoughRoot>, Pow3o2Special>(dst, len, src);
}

}  // namespace vek

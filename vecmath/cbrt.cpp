// x^(1/3), x^(-1/3) and x^(2/3), for either sign of x. With |x| = 8^q·2^k·m, the power of 8^q goes into the exponent,
// that of 2^k and the centre of m's interval comes from a table, and the rest is a binomial series. Each routine's
// numbers are in one record above it, and each kernel's comment names its bound, which vecmath/accuracy.h states with
// the argument that reaches it. The binomial coefficients are written as the fractions they are.
#include <cmath>

#include "vecmath/frame.h"
#include "vecmath/root_tables.h"
#include "vecmath/routines.h"
#include "vecmath/two_part.h"

namespace vek::vecmath {
namespace {

template <class V>
struct Reduced {
  V r, power;  // |x|^p = 8^(p·q)·power·(1 + r)^p.
  Unsigned<V> q, row;
};

// Every bit pattern gives a row of the table.
template <class V>
VEK_INLINE Reduced<V> Reduce(V x, const CubeTable<Lane<V>>& table) {
  constexpr int kThirdOfBias = (kExponentBias<V> + 2) / 3, kOneThirdIn16Bits = 21846;
  const Unsigned<V> e = BiasedExponent(Abs(x)) + (3 * kThirdOfBias - kExponentBias<V>);
  const auto third = As<Unsigned<V>>(_mm256_mulhi_epu16(simd::Raw(e), _mm256_set1_epi16(kOneThirdIn16Bits)));
  const Unsigned<V> row = IntervalRow(x, e - third - (third + third));
  const auto [reciprocal, power] = LookUp(table.data(), row);
  return {reciprocal * OffsetFromCentre(x), power, third - kThirdOfBias, row};
}

// No step comes near the ends of the range, so the exponent and the sign can wait until the last.
template <int kThirds, class V>
VEK_INLINE Computed<V> Finish(V x, V y, Unsigned<V> q) {
  y = AddToExponent(y, q * static_cast<Lane<Unsigned<V>>>(kThirds));
  return {kThirds % 2 ? simd::Or(y, simd::SignBit(x)) : y, NotPositiveNormal(Abs(x))};
}

// x^(kThirds/3), where the series is that of ((1 + r)^p - 1)/r, on |r| <= 1/65: the offset of m from the centre of its
// interval, of 32 to a binade, over the centre.
template <int kThirds, class V, size_t kTerms>
VEK_INLINE Computed<V> ByIntervals(V x, const CubeTable<Lane<V>>& table, const std::array<Lane<V>, kTerms>& series) {
  const Reduced<V> a = Reduce(x, table);
  return Finish<kThirds>(x, MulAdd(Horner(a.r, series), a.r * a.power, a.power), a.q);
}

// The binomial series of ((1 + r)^(1/3) - 1)/r in floats, which the high and fast kernels and the callout share, and
// that of ((1 + r)^(2/3) - 1)/r in doubles, which the kernel and its callout share.
constexpr std::array<float, 4> kCbrtSeries_32f = {1.0f / 3, -1.0f / 9, 5.0f / 81, -10.0f / 243};
constexpr std::array<double, 8> kPow2o3Series = {2.0 / 3,    -1.0 / 9,     4.0 / 81,      -7.0 / 243,
                                                 14.0 / 729, -91.0 / 6561, 208.0 / 19683, -494.0 / 59049};

// On |r| <= 1/65, in degree 1. Bound: VecMathCbrtStdBound_32f.
constexpr struct {
  std::array<float, 2> series = {0x1.555922p-2f, -0x1.c752c4p-4f};
} kCbrtStd_32f;

VEK_INLINE Computed<Floats> CbrtStd_32f(Floats x) {
  return ByIntervals<1>(x, CbrtMidRootTable_32f, kCbrtStd_32f.series);
}

// On |r| <= 1/65, the binomial series in degree 3 with the tail of the table. Bound: VecMathCbrtHiBound_32f.
VEK_INLINE Computed<Floats> CbrtHi_32f(Floats x) {
  const Reduced<Floats> a = Reduce(x, CbrtMidRootTable_32f);
  const Floats rest = LookUp(CbrtMidRootTails_32f.data(), a.row) + Horner(a.r, kCbrtSeries_32f) * (a.r * a.power);
  return Finish<1>(x, a.power + rest, a.q);
}

// On |r| <= 1/65, in degree 0. Bound: VecMathCbrtFastBound_32f.
VEK_INLINE Computed<Floats> CbrtFast_32f(Floats x) {
  return ByIntervals<1>(x, CbrtMidRootTable_32f, std::array{kCbrtSeries_32f[0]});
}

// On |r| <= 1/65, the binomial series in degree 2. Bound: VecMathCbrtFastBound_64f.
constexpr struct {
  std::array<double, 3> series = {1.0 / 3, -1.0 / 9, 5.0 / 81};
} kCbrtFast_64f;

VEK_INLINE Computed<Doubles> CbrtFast_64f(Doubles x) {
  return ByIntervals<1>(x, CbrtMidRootTable_64f, kCbrtFast_64f.series);
}

// On |r| <= 1/65, in degree 3: the binomial series to r and fitted beyond. Bound: VecMathInvCbrtFastBound_64f.
constexpr struct {
  std::array<double, 4> series = {-1.0 / 3, 2.0 / 9, -0x1.61f9add3c0ca3p-3, 0x1.26fabb85d0196p-3};
} kInvCbrtFast_64f;

VEK_INLINE Computed<Doubles> InvCbrtFast_64f(Doubles x) {
  return ByIntervals<-1>(x, InvCbrtMidRootTable_64f, kInvCbrtFast_64f.series);
}

// On |r| <= 1/65, the binomial series in degree 2. Bound: VecMathPow2o3FastBound_64f.
VEK_INLINE Computed<Doubles> Pow2o3Fast_64f(Doubles x) {
  return ByIntervals<2>(x, Pow2o3Table_64f, std::array{kPow2o3Series[0], kPow2o3Series[1], kPow2o3Series[2]});
}

// The magnitude of a finite nonzero number as m·2^k·8^q. The callouts that begin so are within 1 ulp.
struct Thirds {
  double m;
  int k, q;
};
Thirds DivideExponent(double x) {
  const auto [m, exponent] = Unpack(Abs(x));
  const int k = (exponent % 3 + 3) % 3;
  return {m, k, (exponent - k) / 3};
}

float CbrtByTable(float x) {
  const auto [m, k, q] = DivideExponent(x);
  const size_t row = IntervalRow(m, k);
  const auto [reciprocal, root] = CbrtMidRootTable_32f[row];
  const float r = static_cast<float>(OffsetFromCentre(m)) * reciprocal;
  const auto& c = kCbrtSeries_32f;
  const float series = ((c[3] * r + c[2]) * r + c[1]) * r + c[0];
  return simd::CopySign(((series * (r * root) + CbrtMidRootTails_32f[row]) + root) * PowerOfTwo<float>(q), x);
}

double Pow2o3ByTable(double x) {
  const auto [m, k, q] = DivideExponent(x);
  const size_t row = IntervalRow(m, k);
  const auto [reciprocal, power] = Pow2o3Table_64f[row];
  const double r = OffsetFromCentre(m) * reciprocal;
  return (power + (Pow2o3Tails_64f[row] + power * (r * Horner(r, kPow2o3Series)))) * PowerOfTwo<double>(2 * q);
}

// The three small products of a·b.
double LowProducts(HiLo<double> a, HiLo<double> b) { return MulAdd(b.lo, a.hi, MulAdd(b.hi, a.lo, a.lo * b.lo)); }

// A pair whose high part is short enough for exact products.
HiLo<double> Shortened(HiLo<double> x) {
  const auto [hi, lo] = SplitBy(x.hi);
  return {hi, lo + x.lo};
}

// The callout of the doubles' cube root: ((1 - t)^(-2/3) - 1)/t on the |t| that a seed leaves, as 2/3 in two parts and
// a series of degree 10 beyond it; and the splitter that cuts m for exact products.
constexpr struct {
  HiLo<double> twoThirds = {0x1.5555555555555p-1, 0x1.5555555555555p-55};
  std::array<double, 11> series = {0x1.1c71c71c71c72p-1, 0x1.f9add3c0ca458p-2, 0x1.cf8a021b64151p-2,
                                   0x1.b0a2f0e65d69p-2,  0x1.9899e3843bc6cp-2, 0x1.8524d8aeb2d5ap-2,
                                   0x1.74edfa52160ccp-2, 0x1.671e0d7e740c4p-2, 0x1.5b259593d6946p-2,
                                   0x1.50a0910b7abe7p-2, 0x1.4746c5e79ae3dp-2};
  double splitter = 0x1p43 + 1;
} kCbrtBySeed;

// (1 - t)^(-2/3) - 1.
HiLo<double> CbrtGrowth(HiLo<double> t) {
  constexpr HiLo<double> kTwoThirds = kCbrtBySeed.twoThirds;
  constexpr std::array kSeries = kCbrtBySeed.series;
  const auto [sum, error] = ExactSum(kTwoThirds.hi, Horner(t.hi + t.lo, kSeries) * (t.hi + t.lo));
  const HiLo<double> slope = Shortened({sum, error + kTwoThirds.lo});
  return Shortened({t.hi * slope.hi, LowProducts(t, slope)});
}

// 2^(k/3), with 26 bits in hi.
constexpr HiLo<double> CbrtPow2Table_64f[] = {
    {1, 0}, {0x1.428a2f8p0, 0x1.8d728ae223ddbp-28}, {0x1.965feap0, 0x1.4f5b8f20ac166p-26}};

// m^(1/3) = u·(1 - t)^(-2/3), with u = m·s² and t = 1 - s·u for a seed s near m^(-1/3).
double CbrtBySeed(double x) {
  const auto [m, k, q] = DivideExponent(x);
  const double s = CbrtSeedTable_64f[LeadingBits<kIntervalBits>(m)];
  const auto [mHi, mLo] = SplitBy(m, kCbrtBySeed.splitter);
  const HiLo<double> u = {mHi * (s * s), mLo * (s * s)};
  const auto [tHi, tLo] = SplitBy(NegMulAdd(s, u.hi, 1.0));
  const HiLo<double> growth = CbrtGrowth({tHi, NegMulAdd(s, u.lo, tLo)});
  const HiLo<double> sum = Shortened(ExactSum(u.hi, u.hi * growth.hi));
  const HiLo<double> root = {sum.hi, (LowProducts(u, growth) + sum.lo) + u.lo}, scale = CbrtPow2Table_64f[k];
  return simd::CopySign((LowProducts(scale, root) + root.hi * scale.hi) * PowerOfTwo<double>(q), x);
}

// ((1 - t)^(-1/3) - 1 - t/3)/t² on the |t| that a seed of the table leaves, in degree 6, with 1/3 in two parts; and the
// splitter that cuts the argument for exact products.
constexpr struct {
  HiLo<double> third = {0x1.5556p-2, -0x1.555555556eeb1p-19};
  std::array<double, 7> series = {0x1.c71c71c71c7c6p-3, 0x1.61f9add3d926ep-3, 0x1.26fabb82a92c1p-3, 0x1.ff4c2cad96dcp-4,
                                  0x1.c67d1021abd48p-4, 0x1.9b8dcfa1cbb4bp-4, 0x1.76e1b29541c7ap-4};
  double splitter = 0x1p37;
} kInvCbrtBySeed;

// a^(-1/3) = s·(1 + t/3 + t²·series(t)), with t = 1 - s³·a for a seed s.
double InvCbrtBySeed(double x) {
  constexpr HiLo<double> kThird = kInvCbrtBySeed.third;
  constexpr std::array kSeries = kInvCbrtBySeed.series;
  const auto [m, k, q] = DivideExponent(x);
  const double s = InvCbrtSeedTable_64f[kIntervals * k + NearestStep(m, kIntervals)], cube = s * (s * s);
  const HiLo<double> a = SplitBy(m * (1 << k), kInvCbrtBySeed.splitter);
  const double head = NegMulAdd(cube, a.hi, 1.0), tail = a.lo * cube, t = head - tail;
  const auto [tHi, tLo] = SplitBy(head, kInvCbrtBySeed.splitter);
  const double rest =
      MulAdd(tLo, kThird.hi, NegMulAdd(tail, kThird.hi, MulAdd(t, kThird.lo, Horner(t, kSeries) * t * t)));
  const auto [sum, error] = OrderedSum(s, s * tHi * kThird.hi);
  return simd::CopySign((sum + MulAdd(rest, s, error)) * PowerOfTwo<double>(-q), x);
}

template <class T>
bool IsFiniteNonzero(T x) {
  return x != 0 && std::isfinite(x);
}

VecMathErrorClass CbrtSpecial_32f(float x, float& result) {
  return Give(result, IsFiniteNonzero(x) ? CbrtByTable(x) : x + x);
}
VecMathErrorClass CbrtSpecial_64f(double x, double& result) {
  return Give(result, IsFiniteNonzero(x) ? CbrtBySeed(x) : x + x);
}
VecMathErrorClass InvCbrtSpecial(double x, double& result) {
  return Give(result, IsFiniteNonzero(x) ? InvCbrtBySeed(x) : 1 / x,
              x == 0 ? VecMathErrorSingularity : VecMathErrorNone);
}
VecMathErrorClass Pow2o3Special(double x, double& result) {
  return Give(result, IsFiniteNonzero(x) ? Pow2o3ByTable(x) : x * x);
}

}  // namespace
}  // namespace vek::vecmath

namespace vek {

using namespace vecmath;

VekResult VecMathCbrtStd_32f(const float* src, float* dst, int len) {
  return Run<CbrtStd_32f, CbrtSpecial_32f>(dst, len, src);
}
VekResult VecMathCbrtHi_32f(const float* src, float* dst, int len) {
  return Run<CbrtHi_32f, CbrtSpecial_32f>(dst, len, src);
}
VekResult VecMathCbrtFast_32f(const float* src, float* dst, int len) {
  return Run<CbrtFast_32f, CbrtSpecial_32f>(dst, len, src);
}

VekResult VecMathCbrtFast_64f(const double* src, double* dst, int len) {
  return Run<CbrtFast_64f, CbrtSpecial_64f>(dst, len, src);
}
VekResult VecMathInvCbrtFast_64f(const double* src, double* dst, int len) {
  return Run<InvCbrtFast_64f, InvCbrtSpecial>(dst, len, src);
}
VekResult VecMathPow2o3Fast_64f(const double* src, double* dst, int len) {
  return Run<Pow2o3Fast_64f, Pow2o3Special>(dst, len, src);
}

}  // namespace vek

// e^x = 2^(n/N)·e^r, where n is the integer nearest to x·N/ln 2 and r = x - n·(ln 2)/N. The whole part of n/N goes into
// the exponent field, its fraction picks a table entry, and e^r is a short polynomial.
#include <cmath>

#include "vecmath/exp_tables.h"
#include "vecmath/float_format.h"
#include "vecmath/frame.h"
#include "vecmath/routines.h"
#include "vecmath/tables.h"
#include "vecmath/two_part.h"

namespace vek::vecmath {
namespace {

// From this magnitude on, a result may not be a normal number.
template <class T>
constexpr T kKernelLimit = sizeof(T) == 4 ? FloatOf(0x42aeac50) : DoubleOf(0x4086232b00000000);

template <class T>
constexpr T kLog2E = sizeof(T) == 4 ? FloatOf(0x3fb8aa3b) : DoubleOf(0x3ff71547652b82fe);

// (ln 2)/N for N = 1, 4, 64 and 1024. n·hi is exact.
constexpr HiLo<float> kStepOf1 = {FloatOf(0x3f317200), FloatOf(0x35bfbe8e)};
constexpr HiLo<float> kStepOf4 = {FloatOf(0x3e317000), FloatOf(0x3705fdf4)};
constexpr HiLo<double> kStepOf64 = {DoubleOf(0x3f862e42fefa0000), DoubleOf(0x3d1cf79abc9e3b3a)};
constexpr HiLo<double> kStepOf1024 = {DoubleOf(0x3f462e42fec00000), DoubleOf(0x3d5d1cf79abc9e3b)};

template <class V>
struct Reduced {
  V r;
  Unsigned<V> index, exponent;  // n mod N, and n div N in its low bits.
};

// The step is (ln 2)/N, in one part or as a HiLo.
template <unsigned N, class V, class Step>
VEK_INLINE Reduced<V> Reduce(V x, Step step) {
  const V shifted = MulAdd(x, Splat<V>(N * kLog2E<Lane<V>>), Splat<V>(kShifter<V>)), n = shifted - kShifter<V>;
  if constexpr (std::floating_point<Step>) {
    x = MulAdd(n, Splat<V>(-step), x);
  } else {
    x = MulAdd(n, Splat<V>(-step.lo), MulAdd(n, Splat<V>(-step.hi), x));
  }
  return {x, AsUnsigned(shifted) % N, AsUnsigned(shifted) / N};
}

template <class V>
VEK_INLINE Computed<V> Finish(V x, V y, Unsigned<V> exponent) {
  return {AddToExponent(y, exponent), Reaches(x, kKernelLimit<Lane<V>>)};
}

// Within 2.9 ulp.
VEK_INLINE Computed<Floats> ExpStd_32f(Floats x) {
  constexpr std::array kSeries = {
      1.0f, FloatOf(0x3f7ffffe), FloatOf(0x3effff34), FloatOf(0x3e2aacac), FloatOf(0x3d2b8392), FloatOf(0x3c07d9fe)};
  const Reduced<Floats> a = Reduce<1>(x, kStepOf1);
  return Finish(x, Horner(a.r, kSeries), a.exponent);
}

// 2^(j/4) = hi·(1 + lo), once for each half of a register.
constexpr Floats Twice(std::array<uint32_t, 4> bits) {
  return simd::MakeVec<Floats>([=](int i) { return FloatOf(bits[i % 4]); });
}
constexpr HiLo<Floats> ExpHiTable_32f = {Twice({0x3f800000, 0x3f9837f0, 0x3fb504f3, 0x3fd744fd}),
                                         Twice({0x00000000, 0x33092801, 0x329302ae, 0xb27ce182})};

// Within 1 ulp.
VEK_INLINE Computed<Floats> ExpHi_32f(Floats x) {
  constexpr std::array kSeries = {FloatOf(0x3effffff), FloatOf(0x3e2abb12), FloatOf(0x3d2abb12)};
  const Reduced<Floats> a = Reduce<4>(x, kStepOf4);
  const Floats hi = _mm256_permutevar_ps(ExpHiTable_32f.hi, simd::Raw(a.index));
  const Floats lo = _mm256_permutevar_ps(ExpHiTable_32f.lo, simd::Raw(a.index));
  const auto [power, special] = Finish(x, hi, a.exponent);
  return {MulAdd(a.r + MulAdd(Horner(a.r, kSeries), a.r * a.r, lo), power, power), special};
}

// Within 2e-4, relative.
VEK_INLINE Computed<Floats> ExpFast_32f(Floats x) {
  constexpr std::array kSeries = {1.0f, FloatOf(0x3f8003de), FloatOf(0x3f00f2d6), FloatOf(0x3e2963ac)};
  constexpr float kStep = FloatOf(0x3f317218);
  const Reduced<Floats> a = Reduce<1>(x, kStep);
  return Finish(x, Horner(a.r, kSeries), a.exponent);
}

// Within 3.4 ulp.
VEK_INLINE Computed<Doubles> ExpStd_64f(Doubles x) {
  constexpr std::array kSeries = {1.0, 1.0, DoubleOf(0x3fe0000001ebfbe0), DoubleOf(0x3fc5555555555556)};
  const Reduced<Doubles> a = Reduce<1024>(x, kStepOf1024);
  return Finish(x, LookUp(ExpStdTable_64f.data(), a.index) * Horner(a.r, kSeries), a.exponent);
}

// Within 1 ulp.
VEK_INLINE Computed<Doubles> ExpHi_64f(Doubles x) {
  constexpr std::array kSeries = {DoubleOf(0x3fdfffffffffdb3b), DoubleOf(0x3fc555555555653e),
                                  DoubleOf(0x3fa555573f218b93), DoubleOf(0x3f8111112d9f549b)};
  const Reduced<Doubles> a = Reduce<64>(x, kStepOf64);
  const auto [hi, lo] = LookUp(ExpHiTable_64f.data(), a.index);
  const Doubles growth = MulAdd(Horner(a.r, kSeries), a.r * a.r, a.r);
  return Finish(x, hi + MulAdd(growth, hi, lo), a.exponent);
}

// Within 1e-8, relative.
VEK_INLINE Computed<Doubles> ExpFast_64f(Doubles x) {
  constexpr std::array kSeries = {1.0, 1.0, DoubleOf(0x3fdffffc2808f7e8)};
  constexpr double kStep = DoubleOf(0x3f762e42fefa39ef);
  const Reduced<Doubles> a = Reduce<128>(x, kStep);
  return Finish(x, LookUp(ExpFastTable_64f.data(), a.index) * Horner(a.r, kSeries), a.exponent);
}

// The callouts compute a subnormal result 2^kLift times too large, so that only the last product rounds to its grid.
constexpr int kLift = 60;

// y·2^n, where 2^n itself may be just too large.
template <class T>
T ScaleUp(T y, int n) {
  return n <= kExponentBias<T> ? y * PowerOfTwo<T>(n) : y * PowerOfTwo<T>(n - 1) * 2;
}

// (hi + lo)·2^n. Where the result still has many bits, the error of the sum has to reach it.
double ScaleToSubnormal(double hi, double lo, int n) {
  constexpr int kFewBitsLeft = -1033;
  const double lifted = PowerOfTwo<double>(n + kLift), drop = PowerOfTwo<double>(-kLift);
  const auto [y, error] = OrderedSum(hi * lifted, lo * lifted);
  if (n <= kFewBitsLeft) return y * drop;
  const double rounder = y * 0x1.8p32, head = (y + rounder) - rounder;  // 21 bits, which the drop leaves exact.
  return head * drop + (error + (y - head)) * drop;
}

// In doubles, with N = 64. For a float the reduction and the last step of the series are fused.
template <class T>
T ExpByTable(T x, bool subnormal) {
  constexpr std::array kSeries = {0.5, DoubleOf(0x3fc55555555548f8), DoubleOf(0x3fa5555555558fcc),
                                  DoubleOf(0x3f8111123aaf20d3), DoubleOf(0x3f56c16a1c2a3ffd)};
  const auto mulAdd = [](double a, double b, double c) { return std::same_as<T, float> ? MulAdd(a, b, c) : a * b + c; };
  const double n = (x * (64 * kLog2E<double>)+kShifter<double>)-kShifter<double>;
  const double r = mulAdd(-n, kStepOf64.lo, mulAdd(-n, kStepOf64.hi, x));
  const int steps = static_cast<int>(n);
  const auto [hi, lo] = ExpSpecialTable_64f[steps & 63];
  const double rest = (mulAdd(Horner(r, kSeries) * r, r, r) + lo) * hi;
  return static_cast<T>(subnormal ? ScaleToSubnormal(hi, rest, steps >> 6) : ScaleUp(rest + hi, steps >> 6));
}

// In floats, with N = 1.
float ExpBySeries(float x, bool subnormal) {
  constexpr std::array kSeries = {FloatOf(0x3f800001), FloatOf(0x3f800001), FloatOf(0x3efffe85),
                                  FloatOf(0x3e2aa9c6), FloatOf(0x3d2bb1b6), FloatOf(0x3c0950ef)};
  const float n = (x * kLog2E<float> + kShifter<float>)-kShifter<float>;
  const float y = Horner((x - n * kStepOf1.hi) - n * kStepOf1.lo, kSeries);
  const int exponent = static_cast<int>(n);
  return subnormal ? ScaleUp(y, exponent + kLift) * PowerOfTwo<float>(-kLift) : ScaleUp(y, exponent);
}

// The last arguments whose results are finite, normal and not zero.
template <class T>
struct Range {
  T finite, normal, nonzero;
};
template <class T>
constexpr Range<T> kRange = {DoubleOf(0x40862e42fefa39ef), DoubleOf(0xc086232bdd7abcd2), DoubleOf(0xc0874910d52d3051)};
template <>
constexpr Range<float> kRange<float> = {FloatOf(0x42b17217), FloatOf(0xc2aeac4f), FloatOf(0xc2cff1b4)};

// A subnormal result counts as an underflow.
template <class T, T kExp(T, bool) = ExpByTable<T>>
VecMathErrorClass ExpSpecial(T x, T& result) {
  if (!std::isfinite(x)) return Give(result, x < 0 ? 0 : x * x);
  if (x > kRange<T>.finite) return Give(result, kInfinity<T>, VecMathErrorOverflow);
  if (x < kRange<T>.nonzero) return Give(result, 0, VecMathErrorUnderflow);
  if (x < kRange<T>.normal) return Give(result, kExp(x, true), VecMathErrorUnderflow);
  return Give(result, kExp(x, false));
}

}  // namespace
}  // namespace vek::vecmath

namespace vek {

using namespace vecmath;

VekResult VecMathExpStd_32f(const float* src, float* dst, int len) {
  return Run<ExpStd_32f, ExpSpecial<float, ExpBySeries>>(dst, len, src);
}
VekResult VecMathExpHi_32f(const float* src, float* dst, int len) {
  return Run<ExpHi_32f, ExpSpecial<float>>(dst, len, src);
}
VekResult VecMathExpFast_32f(const float* src, float* dst, int len) {
  return Run<ExpFast_32f, ExpSpecial<float, ExpBySeries>>(dst, len, src);
}

VekResult VecMathExpStd_64f(const double* src, double* dst, int len) {
  return Run<ExpStd_64f, ExpSpecial<double>>(dst, len, src);
}
VekResult VecMathExpHi_64f(const double* src, double* dst, int len) {
  return Run<ExpHi_64f, ExpSpecial<double>>(dst, len, src);
}
VekResult VecMathExpFast_64f(const double* src, double* dst, int len) {
  return Run<ExpFast_64f, ExpSpecial<double>>(dst, len, src);
}

}  // namespace vek

// e^x = 2^(n/N)·e^r, where n is the integer nearest to x·N/ln 2 and r = x - n·(ln 2)/N. The whole part of n/N goes into
// the exponent field, its fraction picks a table entry, and e^r is a short polynomial. Each kernel's numbers are in one
// record above it, and its comment names its bound, which vecmath/accuracy.h states with the argument that reaches it.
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
constexpr T kKernelLimit = sizeof(T) == 4 ? 0x1.5d58ap6f : 0x1.6232bp9;

template <class T>
constexpr T kLog2E = sizeof(T) == 4 ? 0x1.715476p0f : 0x1.71547652b82fep0;

// (ln 2)/N for N = 1 and 64, which a kernel and a callout share; n·hi is exact.
constexpr HiLo<float> kStepOf1 = kLn2Split_32f;
constexpr HiLo<double> kStepOf64 = {kLn2Split_64f.hi / 64, kLn2Split_64f.lo / 64};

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

// e^r on |r| <= (ln 2)/2, in degree 5, with N = 1. Bound: VecMathExpStdBound_32f.
constexpr struct {
  HiLo<float> step = kStepOf1;
  std::array<float, 6> series = {0x1p0f,         0x1.fffffcp-1f, 0x1.fffe68p-2f,
                                 0x1.555958p-3f, 0x1.570724p-5f, 0x1.0fb3fcp-7f};
} kExpStd_32f;

VEK_INLINE Computed<Floats> ExpStd_32f(Floats x) {
  const Reduced<Floats> a = Reduce<1>(x, kExpStd_32f.step);
  return Finish(x, Horner(a.r, kExpStd_32f.series), a.exponent);
}

// 2^(j/4) = hi·(1 + lo), once for each half of a register.
constexpr Floats Twice(std::array<float, 4> values) {
  return simd::MakeVec<Floats>([=](int i) { return values[i % 4]; });
}
constexpr HiLo<Floats> ExpHiTable_32f = {Twice({0x1p0f, 0x1.306fep0f, 0x1.6a09e6p0f, 0x1.ae89fap0f}),
                                         Twice({0x0p+0f, 0x1.125002p-25f, 0x1.26055cp-26f, -0x1.f9c304p-27f})};

// (e^r - 1 - r)/r² on |r| <= (ln 2)/8, in degree 2, with N = 4 and the table above. Bound: VecMathExpHiBound_32f.
constexpr struct {
  HiLo<float> step = {0x1.62ep-3f, 0x1.0bfbe8p-17f};
  std::array<float, 3> series = {0x1.fffffep-2f, 0x1.557624p-3f, 0x1.557624p-5f};
} kExpHi_32f;

VEK_INLINE Computed<Floats> ExpHi_32f(Floats x) {
  const Reduced<Floats> a = Reduce<4>(x, kExpHi_32f.step);
  const Floats hi = _mm256_permutevar_ps(ExpHiTable_32f.hi, simd::Raw(a.index));
  const Floats lo = _mm256_permutevar_ps(ExpHiTable_32f.lo, simd::Raw(a.index));
  const auto [power, special] = Finish(x, hi, a.exponent);
  return {MulAdd(a.r + MulAdd(Horner(a.r, kExpHi_32f.series), a.r * a.r, lo), power, power), special};
}

// e^r on |r| <= (ln 2)/2, in degree 3, with N = 1 and ln 2 in one part. Bound: VecMathExpFastBound_32f.
constexpr struct {
  float step = kLn2<float>;
  std::array<float, 4> series = {0x1p0f, 0x1.0007bcp0f, 0x1.01e5acp-1f, 0x1.52c758p-3f};
} kExpFast_32f;

VEK_INLINE Computed<Floats> ExpFast_32f(Floats x) {
  const Reduced<Floats> a = Reduce<1>(x, kExpFast_32f.step);
  return Finish(x, Horner(a.r, kExpFast_32f.series), a.exponent);
}

// e^r on |r| <= (ln 2)/2048, in degree 3, with N = 1024. Bound: VecMathExpStdBound_64f.
constexpr struct {
  HiLo<double> step = {0x1.62e42fecp-11, 0x1.d1cf79abc9e3bp-42};
  std::array<double, 4> series = {0x1p0, 0x1p0, 0x1.0000001ebfbep-1, 0x1.5555555555556p-3};
} kExpStd_64f;

VEK_INLINE Computed<Doubles> ExpStd_64f(Doubles x) {
  const Reduced<Doubles> a = Reduce<1024>(x, kExpStd_64f.step);
  return Finish(x, LookUp(ExpStdTable_64f.data(), a.index) * Horner(a.r, kExpStd_64f.series), a.exponent);
}

// (e^r - 1 - r)/r² on |r| <= (ln 2)/128, in degree 3, with N = 64. Bound: VecMathExpHiBound_64f.
constexpr struct {
  HiLo<double> step = kStepOf64;
  std::array<double, 4> series = {0x1.fffffffffdb3bp-2, 0x1.555555555653ep-3, 0x1.555573f218b93p-5,
                                  0x1.111112d9f549bp-7};
} kExpHi_64f;

VEK_INLINE Computed<Doubles> ExpHi_64f(Doubles x) {
  const Reduced<Doubles> a = Reduce<64>(x, kExpHi_64f.step);
  const auto [hi, lo] = LookUp(ExpHiTable_64f.data(), a.index);
  const Doubles growth = MulAdd(Horner(a.r, kExpHi_64f.series), a.r * a.r, a.r);
  return Finish(x, hi + MulAdd(growth, hi, lo), a.exponent);
}

// e^r on |r| <= (ln 2)/256, in degree 2, with N = 128 and its step in one part. Bound: VecMathExpFastBound_64f.
constexpr struct {
  double step = kLn2<double> / 128;
  std::array<double, 3> series = {0x1p0, 0x1p0, 0x1.ffffc2808f7e8p-2};
} kExpFast_64f;

VEK_INLINE Computed<Doubles> ExpFast_64f(Doubles x) {
  const Reduced<Doubles> a = Reduce<128>(x, kExpFast_64f.step);
  return Finish(x, LookUp(ExpFastTable_64f.data(), a.index) * Horner(a.r, kExpFast_64f.series), a.exponent);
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

// (e^r - 1 - r)/r² on |r| <= (ln 2)/128, in degree 4, with N = 64.
constexpr struct {
  HiLo<double> step = kStepOf64;
  std::array<double, 5> series = kExpBy64RowsSeries;
} kExpByTable;

// In doubles. For a float the reduction and the last step of the series are fused.
template <class T>
T ExpByTable(T x, bool subnormal) {
  const auto& [step, series] = kExpByTable;
  const auto mulAdd = [](double a, double b, double c) { return std::same_as<T, float> ? MulAdd(a, b, c) : a * b + c; };
  const double n = (x * (64 * kLog2E<double>)+kShifter<double>)-kShifter<double>;
  const double r = mulAdd(-n, step.lo, mulAdd(-n, step.hi, x));
  const int steps = static_cast<int>(n);
  const auto [hi, lo] = ExpSpecialTable_64f[steps & 63];
  const double rest = (mulAdd(Horner(r, series) * r, r, r) + lo) * hi;
  return static_cast<T>(subnormal ? ScaleToSubnormal(hi, rest, steps >> 6) : ScaleUp(rest + hi, steps >> 6));
}

// e^r on |r| <= (ln 2)/2, in degree 5, with N = 1.
constexpr struct {
  HiLo<float> step = kStepOf1;
  std::array<float, 6> series = {0x1.000002p0f,  0x1.000002p0f,  0x1.fffd0ap-2f,
                                 0x1.55538cp-3f, 0x1.57636cp-5f, 0x1.12a1dep-7f};
} kExpBySeries;

float ExpBySeries(float x, bool subnormal) {
  const auto& [step, series] = kExpBySeries;
  const float n = (x * kLog2E<float> + kShifter<float>)-kShifter<float>;
  const float y = Horner((x - n * step.hi) - n * step.lo, series);
  const int exponent = static_cast<int>(n);
  return subnormal ? ScaleUp(y, exponent + kLift) * PowerOfTwo<float>(-kLift) : ScaleUp(y, exponent);
}

// The last arguments whose results are finite, normal and not zero.
template <class T>
struct Range {
  T finite, normal, nonzero;
};
template <class T>
constexpr Range<T> kRange = {0x1.62e42fefa39efp9, -0x1.6232bdd7abcd2p9, -0x1.74910d52d3051p9};
template <>
constexpr Range<float> kRange<float> = {0x1.62e42ep6f, -0x1.5d589ep6f, -0x1.9fe368p6f};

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

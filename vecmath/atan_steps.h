// What the arc tangents of one and of two arguments share: their polynomials, reciprocals and intervals.
#pragma once

#include <array>
#include <numbers>

#include "vecmath/float_format.h"
#include "vecmath/trig_tables.h"

namespace vek::vecmath {

// For |t| <= 1, in t²: the standard polynomial is (atan t - t) / t³, and the fast ones are atan t / t.
inline constexpr std::array<float, 8> kAtanStdTail_32f{-0x1.555492p-2f, 0x1.996f3ep-3f, -0x1.22c3fp-3f,  0x1.b2c8e8p-4f,
                                                       -0x1.30ec52p-4f, 0x1.578708p-5f, -0x1.fe4c62p-7f, 0x1.64598p-9f};
inline constexpr std::array<float, 4> kAtanFast_32f{0x1.ffe28ap-1f, -0x1.4d5146p-2f, 0x1.3c9036p-3f, -0x1.64904p-5f};
inline constexpr std::array<double, 10> kAtanFast_64f{
    0x1.ffffffeb5a845p-1,  -0x1.55553391ce4c9p-2, 0x1.999069c08617cp-3,  -0x1.2414862594647p-3, 0x1.c0236e7018ba7p-4,
    -0x1.56fcd7489159ap-4, 0x1.d6ee2dace07afp-5,  -0x1.f791909cb44c4p-6, 0x1.5e36a8ced7474p-7,  -0x1.c95b5ab286a02p-10};

// (atan t - t) / t³ in t², over one interval.
inline constexpr std::array<float, 4> kAtanHiTail_32f{-0x1.5554d8p-2f, 0x1.995476p-3f, -0x1.1e9c9cp-3f, 0x1.5c2652p-4f};
inline constexpr std::array<double, 12> kAtanHiTail_64f{
    -0x1.5555555555552p-2, 0x1.9999999998f43p-3, -0x1.2492492441a21p-3, 0x1.c71c719f99f96p-4,
    -0x1.745d119677a4fp-4, 0x1.3b132b731e73ap-4, -0x1.1108d326c68edp-4, 0x1.e12f1edf7c393p-5,
    -0x1.a9e755ca13d23p-5, 0x1.6ad5558fe19c9p-5, -0x1.04cd71f92185ep-5, 0x1.be4fbe6733718p-7};

// The polynomial of every kStride-th coefficient from kFirst on. The coefficients are read where they lie: clang
// builds a copy of them on the stack in every pass of a loop, and reads it back across two of its stores.
template <int kFirst, int kStride, class V, size_t kCount>
VEK_INLINE V Strided(V x, const std::array<Lane<V>, kCount>& c) {
  constexpr int kChosen = (kCount - kFirst + kStride - 1) / kStride;
  return HornerOf<kChosen>(x, [&](int i) VEK_INLINE_LAMBDA { return c[kFirst + i * kStride]; });
}

// A polynomial as its odd and its even terms, which run side by side.
template <class V, size_t kCount>
VEK_INLINE V TwoChains(V z, const std::array<Lane<V>, kCount>& c) {
  const V w = z * z;
  return MulAdd(Strided<1, 2>(w, c), z, Strided<0, 2>(w, c));
}

// +0 where the mask is set. Written as a choice, g++ makes it a blend.
template <class V>
VEK_INLINE V Unless(Signed<V> mask, Lane<V> value) {
  return As<V>(~mask & AsSigned(Splat<V>(value)));
}

// Steps from an estimate r of 1/d. Newton's squares its error, and the other cubes it.
VEK_INLINE Floats NewtonStep(Floats r, Floats d) { return r * NegMulAdd(r, d, Splat<Floats>(2)); }
VEK_INLINE Doubles NewtonStep(Doubles r, Doubles d) { return MulAdd(r, NegMulAdd(r, d, Splat<Doubles>(1)), r); }
template <class V>
VEK_INLINE V CubicStep(V r, V d) {
  const V miss = NegMulAdd(r, d, Splat<V>(1));
  return MulAdd(r, MulAdd(miss, miss, miss), r);
}

// Magnitudes from `low` to below `high` keep every step in the normal range.
template <class T>
struct SafeRange {
  T low, high;

  // A NaN is outside. Min and Max pass on their second operands' NaNs.
  VEK_INLINE Signed<Vec<T>> Excludes(Vec<T> a, Vec<T> b) const {
    return ~((simd::Min(a, b) >= low) & (simd::Max(b, a) < high));
  }
  VEK_INLINE Signed<Vec<T>> Excludes(Vec<T> a) const { return Outside(a, low, high); }
};
inline constexpr SafeRange<float> kAtanRange_32f{0x1p-125f, 0x1p123f};
inline constexpr SafeRange<double> kAtanRange_64f{0x1p-1020, 0x1p993};

// The high-accuracy routines take atan(a / b) as atan c + atan((a - c·b) / (b + c·a)), with c from one of five
// intervals. In the last, `keep` is clear, which makes that π/2 + atan(-b / a).
template <class V>
struct AtanInterval {
  V centre, keep, baseHi, baseLo;

  VEK_INLINE V Numerator(V a, V b) const { return NegMulAdd(centre, b, simd::And(keep, a)); }
  VEK_INLINE V Denominator(V a, V b) const { return MulAdd(centre, a, simd::And(keep, b)); }

  // base + atan t + low, where low holds baseLo and whatever else is far smaller than the result.
  VEK_INLINE V Angle(V t, V low) const {
    const V z = t * t;
    return baseHi + (t + MulAdd(z * TwoChains(z, ByPrecision<Lane<V>>(kAtanHiTail_32f, kAtanHiTail_64f)), t, low));
  }
};

// Five rows of floats fit a register for each column.
VEK_INLINE AtanInterval<Floats> IntervalOf(Floats a, Floats b) {
  const auto last = a > b * 2.6875f;
  const auto row = -((a >= b * 0.375f) + (a >= b * 0.72f) + (a >= b * 1.75f) + last);
  const auto pick = [&](Floats column) VEK_INLINE_LAMBDA { return _mm256_permutevar8x32_ps(column, simd::Raw(row)); };
  return {pick(Floats{0, 0.5f, 1, 2, 1}), As<Floats>(~last),
          pick(Floats{0, 0x1.dac67p-2f, 0x1.921fbp-1f, 0x1.1b6e2p0f, 0x1.921fbp0f}),
          pick(Floats{0, 0x1.586edp-28f, 0x1.5110bp-23f, -0x1.b451p-22f, 0x1.5110bp-22f})};
}

// The edges need not be sharp, so only the high words are compared.
VEK_INLINE AtanInterval<Doubles> IntervalOf(Doubles a, Doubles b) {
  constexpr double kKeep = DoubleOf(~uint64_t{0});
  alignas(32) static constexpr AtanInterval<double> kIntervals[] = {
      {0, kKeep, 0, 0},
      {0.5, kKeep, 0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},
      {1, kKeep, 0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
      {1.5, kKeep, 0x1.f730bd281f69bp-1, 0x1.007887af0cbbdp-56},
      {1, 0, 0x1.921fb54442d18p0, 0x1.1a62633145c07p-54},
  };
  using Words = Vec<int32_t>;
  const auto above = [&](double edge) VEK_INLINE_LAMBDA { return As<Words>(a) > As<Words>(b * edge); };
  const Words rows = -(above(7 / 16.0) + above(11 / 16.0) + above(19 / 16.0) + above(39 / 16.0));
  return LookUpRows(kIntervals, As<Vec<uint64_t>>(rows) >> 32);
}

}  // namespace vek::vecmath

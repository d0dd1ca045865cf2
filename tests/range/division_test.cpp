#include <algorithm>

#include "tests/range/judge.h"
#include "veks.h"

namespace vek::test {
namespace {

// One rounding of a product by a rounded reciprocal.
constexpr Bound kOneProduct{.ulps = 1};

// b/a, and for a zero divisor of either sign an infinity with the sign of the dividend, or a NaN if that is zero.
Expected Quotient(long double b, long double a) {
  if (a == 0) return {b == 0 || std::isnan(b) ? NAN : std::copysign(INFINITY, b)};
  return {b / a};
}

// src2·conj(src1)/|src1|², whose squares are not scaled. A divisor whose square overflows, or for 32fc reaches about
// 2^126, gives zeros or NaNs, in every mode: a rounding that holds the square at the greatest finite value is no
// excuse. One whose square underflows gives NaNs, and in 32fc one whose square is subnormal infinities or NaNs. The
// square's neighbourhood of the upper edge, where it may round either way, a subnormal square of 64fc, and products
// whose sum leaves the range or loses bits below it, are the header's limits.
template <class T>
ExpectedComplex ComplexQuotient(const Reading& read, Complex<T> divisor, Complex<T> dividend) {
  using Limits = std::numeric_limits<T>;
  const long double ar = read(divisor.re), ai = read(divisor.im), br = read(dividend.re), bi = read(dividend.im);
  const auto step = [&](long double x) { return read.Step<T>(x); };
  const long double square = step(ar * ar) + step(ai * ai);
  // The estimate of a reciprocal is off by up to 2^-11 of it.
  const long double ceiling = sizeof(T) == 4 ? 0x1p126L : Limits::max(), edge = sizeof(T) == 4 ? 0x1p-10L : 0x1p-50L;
  if (square > ceiling * (1 + edge)) return {{.value = NAN, .orZero = true}, {.value = NAN, .orZero = true}};
  if (read.Rounded<T>(square) == 0) return {{.value = NAN}, {.value = NAN}};
  if (square < Limits::min() && sizeof(T) == 4) return {{.nonFinite = true}, {.nonFinite = true}};
  const long double product = std::sqrt(square * (br * br + bi * bi));
  if (!(square >= Limits::min() && square < ceiling * (1 - edge)) || product >= Limits::max() ||
      (product < Limits::min() && product != 0))
    return {Unjudged(), Unjudged()};
  return AsComplex((step(br * ar) + step(bi * ai)) / square, (step(bi * ar) - step(br * ai)) / square);
}

template <class T>
using Divisions = Family<T, TwoArrays<T>>;

// A division of two arrays, src2[n] by src1[n].
template <class T>
Divisions<T> OfArrays(VekResult (*divide)(const T*, const T*, T*, int), VekResult (*inPlace)(const T*, T*, int)) {
  Divisions<T> family;
  family.draw = [](Random& random, int len) { return TwoArrays<T>{{random, len}, {random, len}}; };
  if (divide) {
    family.run = [=](const TwoArrays<T>& in, T* dst, int len) {
      return divide(in.src1.data(), in.src2.data(), dst, len);
    };
  } else {
    family.run = [=](const TwoArrays<T>& in, T* dst, int len) {
      std::copy(in.src2.data(), in.src2.data() + len, dst);
      return inPlace(in.src1.data(), dst, len);
    };
  }
  family.formula = [](const Reading& read, const TwoArrays<T>& in, int n, int, const CallerMode&) {
    if constexpr (ComplexElement<T>) {
      return ComplexQuotient<Part<T>>(read, in.src1[n], in.src2[n]);
    } else {
      return Quotient(read(in.src2[n]), read(in.src1[n]));
    }
  };
  family.describe = [](const TwoArrays<T>& in, int n) { return Inputs("src1", in.src1[n], "src2", in.src2[n]); };
  return family;
}

TEST(RangeDivision, RealQuotients) {
  JudgeExport("veksDiv_32f", kFewUlps, OfArrays<float>(veksDiv_32f, nullptr));
  JudgeExport("veksDiv_32f_I", kFewUlps, OfArrays<float>(nullptr, veksDiv_32f_I));
  JudgeExport("veksDiv_64f", kFewUlps, OfArrays<double>(veksDiv_64f, nullptr));
  JudgeExport("veksDiv_64f_I", kFewUlps, OfArrays<double>(nullptr, veksDiv_64f_I));
}

TEST(RangeDivision, ComplexQuotients) {
  JudgeExport("veksDiv_32fc", kFewUlps, OfArrays<Vek32fc>(veksDiv_32fc, nullptr));
  JudgeExport("veksDiv_32fc_I", kFewUlps, OfArrays<Vek32fc>(nullptr, veksDiv_32fc_I));
  JudgeExport("veksDiv_64fc", kFewUlps, OfArrays<Vek64fc>(veksDiv_64fc, nullptr));
  JudgeExport("veksDiv_64fc_I", kFewUlps, OfArrays<Vek64fc>(nullptr, veksDiv_64fc_I));
}

template <class T>
using ByConstants = Family<T, ArrayAndConstant<T>>;

// A division of an array and a constant.
template <class T>
ByConstants<T> WithConstant(VekResult (*divide)(const T*, T, T*, int), VekResult (*inPlace)(T, T*, int)) {
  ByConstants<T> family;
  family.draw = [](Random& random, int len) { return ArrayAndConstant<T>{{random, len}, Scalar<T>(random)}; };
  if (divide) {
    family.run = [=](const ArrayAndConstant<T>& in, T* dst, int len) {
      return divide(in.src.data(), in.val, dst, len);
    };
  } else {
    family.run = [=](const ArrayAndConstant<T>& in, T* dst, int len) {
      std::copy(in.src.data(), in.src.data() + len, dst);
      return inPlace(in.val, dst, len);
    };
  }
  family.describe = [](const ArrayAndConstant<T>& in, int n) { return Inputs("src", in.src[n], "val", in.val); };
  return family;
}

// Refused where the mode reads val as a zero, as the header says of a zero constant divisor, and of a complex one whose
// square underflows.
template <class T>
ByConstants<T> RefusingZero(ByConstants<T> family) {
  family.refuses = [](const ArrayAndConstant<T>& in, const CallerMode& mode) {
    const Reading read{.asZero = mode.ReadsAsZero()};
    if constexpr (ComplexElement<T>) {
      // fma(re, re, im·im), as the mode rounds it.
      volatile Part<T> re = in.val.re, im = in.val.im, square = 0;
      RunUnderMxcsr(mode.word, [&] { square = std::fma(re, re, im * im); });
      return read.Value(square) == 0;
    } else {
      return read.Value(in.val) == 0;
    }
  };
  family.refusal = vekResultZeroDivisor;
  return family;
}

// 1/val, rounded as the caller's mode rounds it.
template <class T>
T Reciprocal(T val, const CallerMode& mode) {
  volatile T one = 1, divisor = val, reciprocal = 0;
  RunUnderMxcsr(mode.word, [&] { reciprocal = one / divisor; });
  return reciprocal;
}

// src·(1/val), the reciprocal rounded; a val too small to have one divides, and so does a finite one whose reciprocal
// lies below the normal range in a mode that flushes. A reciprocal of 1 copies the bits, as MulC by 1 does.
template <class T>
ByConstants<T> ByReciprocal(VekResult (*divide)(const T*, T, T*, int), VekResult (*inPlace)(T, T*, int)) {
  ByConstants<T> family = RefusingZero(WithConstant(divide, inPlace));
  family.formula = [](const Reading& read, const ArrayAndConstant<T>& in, int n, int, const CallerMode& mode) {
    using Limits = std::numeric_limits<T>;
    const T val = read.Value(in.val);
    const long double reciprocal = std::abs(1 / static_cast<long double>(val));
    if (reciprocal > Limits::max() || (mode.Flushes() && reciprocal < Limits::min() && std::isfinite(val)))
      return Quotient(read(in.src[n]), val);
    if (Reciprocal(val, mode) == 1) return Expected{static_cast<long double>(in.src[n])};
    return Expected{read(in.src[n]) * read(Reciprocal(val, mode))};
  };
  return family;
}

// val/src.
ByConstants<float> Reversed(VekResult (*divide)(const float*, float, float*, int),
                            VekResult (*inPlace)(float, float*, int)) {
  ByConstants<float> family = WithConstant(divide, inPlace);
  family.formula = [](const Reading& read, const ArrayAndConstant<float>& in, int n, int, const CallerMode&) {
    return Quotient(read(in.val), read(in.src[n]));
  };
  return family;
}

TEST(RangeDivision, ByRealConstants) {
  JudgeExport("veksDivC_32f", kOneProduct, ByReciprocal<float>(veksDivC_32f, nullptr));
  JudgeExport("veksDivC_32f_I", kOneProduct, ByReciprocal<float>(nullptr, veksDivC_32f_I));
  JudgeExport("veksDivC_64f", kOneProduct, ByReciprocal<double>(veksDivC_64f, nullptr));
  JudgeExport("veksDivC_64f_I", kOneProduct, ByReciprocal<double>(nullptr, veksDivC_64f_I));
  JudgeExport("veksDivCRev_32f", kFewUlps, Reversed(veksDivCRev_32f, nullptr));
  JudgeExport("veksDivCRev_32f_I", kFewUlps, Reversed(nullptr, veksDivCRev_32f_I));
}

// src·r with r = conj(val)/|val|², a val whose square underflows counting as zero. A product that overflows makes the
// formula itself overflow. As MulC's header says, the products by the pivot's real part are fused and those by its
// imaginary part rounded, so that only these are steps that a flush takes; the pivot is r in 32fc and src in 64fc.
template <class T>
ByConstants<T> ByComplexReciprocal(VekResult (*divide)(const T*, T, T*, int), VekResult (*inPlace)(T, T*, int)) {
  using Limits = std::numeric_limits<Part<T>>;
  ByConstants<T> family = RefusingZero(WithConstant(divide, inPlace));
  family.formula = [](const Reading& read, const ArrayAndConstant<T>& in, int n, int, const CallerMode&) {
    const auto step = [&](long double p) { return read.Step<Part<T>>(p); };
    const long double vr = read(in.val.re), vi = read(in.val.im), xr = read(in.src[n].re), xi = read(in.src[n].im);
    const long double square = step(vr * vr) + step(vi * vi);
    if (!(square >= Limits::min() && square < Limits::max())) return ExpectedComplex{Unjudged(), Unjudged()};
    const long double rr = step(vr / square), ri = step(-vi / square);
    if (std::hypot(rr, ri) >= Limits::max() || std::hypot(rr, ri) * std::hypot(xr, xi) >= Limits::max())
      return ExpectedComplex{Unjudged(), Unjudged()};
    if constexpr (std::same_as<T, Vek32fc>) return AsComplex(rr * xr - step(ri * xi), rr * xi + step(ri * xr));
    return AsComplex(xr * rr - step(xi * ri), xr * ri + step(xi * rr));
  };
  return family;
}

TEST(RangeDivision, ByComplexConstants) {
  JudgeExport("veksDivC_32fc", kFewUlps, ByComplexReciprocal<Vek32fc>(veksDivC_32fc, nullptr));
  JudgeExport("veksDivC_32fc_I", kFewUlps, ByComplexReciprocal<Vek32fc>(nullptr, veksDivC_32fc_I));
  JudgeExport("veksDivC_64fc", kFewUlps, ByComplexReciprocal<Vek64fc>(veksDivC_64fc, nullptr));
  JudgeExport("veksDivC_64fc_I", kFewUlps, ByComplexReciprocal<Vek64fc>(nullptr, veksDivC_64fc_I));
}

}  // namespace
}  // namespace vek::test

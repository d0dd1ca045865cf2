#include <algorithm>

#include "tests/range/judge.h"
#include "tests/range/known_faults.h"
#include "veks.h"

namespace vek::test {
namespace {

// "Within a few units in the last place": of 2^20 random pairs, 64f was up to 6 off.
constexpr Bound kFewUlps{.ulps = 8};
// One rounding of a product by a rounded reciprocal.
constexpr Bound kOneProduct{.ulps = 1};

// b/a, and for a zero divisor of either sign an infinity with the sign of the dividend, or a NaN if that is zero.
Expected Quotient(long double b, long double a) {
  if (a == 0) return {b == 0 || std::isnan(b) ? NAN : std::copysign(INFINITY, b)};
  return {b / a};
}

template <class T>
using Binary = std::function<VekResult(const T* src1, const T* src2, T* dst, int len)>;

// Judges formula(read, src1[n], src2[n]) for every output of run.
template <class T, class Formula>
void JudgeBinary(const std::string& name, const Binary<T>& run, Bound bound, const Formula& formula,
                 known::Fault<T> fault = nullptr) {
  Judge judge(name, bound);
  ForEveryCase(name, 2, [&](const CallerMode& mode, int len, Random& random) {
    const Placed<T> src1(random, len), src2(random, len);
    Placed<T> dst(random, len);
    VekResult result = vekResultOk;
    RunUnderMxcsr(mode.word, [&] { result = run(src1.data(), src2.data(), dst.data(), len); });
    ASSERT_GE(result, 0) << name << " refused len " << len << " in " << mode.name << " mode";
    if (fault && fault(mode, src1.data(), src2.data(), len)) return;
    for (int n = 0; n < len; ++n)
      judge.Check(
          mode, len, n, dst[n], [&](const Reading& read) { return formula(read, src1[n], src2[n]); },
          [&] { return Inputs("src1", src1[n], "src2", src2[n]); });
  });
}

// The same form in place, with srcDst holding src2.
template <class T>
Binary<T> InPlace(VekResult (*function)(const T*, T*, int)) {
  return [=](const T* src1, const T* src2, T* dst, int len) {
    std::copy(src2, src2 + len, dst);
    return function(src1, dst, len);
  };
}

TEST(RangeDivision, RealQuotients) {
  const auto quotient = [](const Reading& read, auto divisor, auto dividend) {
    return Quotient(read(dividend), read(divisor));
  };
  JudgeBinary<float>("veksDiv_32f", veksDiv_32f, kFewUlps, quotient, known::Div32fDirectedOverflow);
  JudgeBinary<float>("veksDiv_32f_I", InPlace(veksDiv_32f_I), kFewUlps, quotient, known::Div32fDirectedOverflow);
  JudgeBinary<double>("veksDiv_64f", veksDiv_64f, kFewUlps, quotient, known::Div64fHugeDivisors);
  JudgeBinary<double>("veksDiv_64f_I", InPlace(veksDiv_64f_I), kFewUlps, quotient, known::Div64fHugeDivisors);
}

// src2·conj(src1)/|src1|², whose squares are not scaled: a divisor whose square, in the elements' precision, lies
// below the normal range or overflows (for 32fc, reaches 2^126), and a product that does so, are the header's limits.
template <class T>
ExpectedComplex ComplexQuotient(const Reading& read, Complex<T> divisor, Complex<T> dividend) {
  using Limits = std::numeric_limits<T>;
  const long double ar = read(divisor.re), ai = read(divisor.im), br = read(dividend.re), bi = read(dividend.im);
  const long double square = read.Step<T>(ar * ar) + read.Step<T>(ai * ai);
  const long double ceiling = sizeof(T) == 4 ? 0x1p126L : Limits::max();
  const long double product = std::sqrt(square * (br * br + bi * bi));
  if (!(square >= Limits::min() && square < ceiling) || product >= Limits::max() ||
      (product < Limits::min() && product != 0))
    return {Unjudged(), Unjudged()};
  const auto step = [&](long double x) { return read.Step<T>(x); };
  return AsComplex((step(br * ar) + step(bi * ai)) / square, (step(bi * ar) - step(br * ai)) / square);
}

TEST(RangeDivision, ComplexQuotients) {
  JudgeBinary<Vek32fc>("veksDiv_32fc", veksDiv_32fc, kFewUlps, ComplexQuotient<float>);
  JudgeBinary<Vek32fc>("veksDiv_32fc_I", InPlace(veksDiv_32fc_I), kFewUlps, ComplexQuotient<float>);
  JudgeBinary<Vek64fc>("veksDiv_64fc", veksDiv_64fc, kFewUlps, ComplexQuotient<double>, known::Div64fcHugeSquares);
  JudgeBinary<Vek64fc>("veksDiv_64fc_I", InPlace(veksDiv_64fc_I), kFewUlps, ComplexQuotient<double>,
                       known::Div64fcHugeSquares);
}

// Values of the constant: some of note, and the rest from anywhere.
template <class T>
T Constant(Random& random) {
  using Limits = std::numeric_limits<T>;
  const T noted[] = {0.75, -2.5, Limits::max(), -Limits::max(), Limits::min(), Limits::denorm_min(), 1};
  return random() % 3 == 0 ? noted[random() % std::size(noted)] : Anywhere<T>(random);
}

template <class T>
using WithConstant = std::function<VekResult(const T* src, T val, T* dst, int len)>;

template <class T, class Val>
WithConstant<T> InPlace(VekResult (*function)(Val, T*, int)) {
  return [=](const T* src, T val, T* dst, int len) {
    std::copy(src, src + len, dst);
    return function(val, dst, len);
  };
}

// Judges formula(read, src[n], val, mode) for every output of run, with a constant from anywhere. A constant that
// the mode reads as zero may be refused as one.
template <class T, class Formula>
void JudgeWithConstant(const std::string& name, const WithConstant<T>& run, Bound bound, const Formula& formula,
                       known::Fault<T> fault = nullptr) {
  Judge judge(name, bound);
  ForEveryCase(name, 2, [&](const CallerMode& mode, int len, Random& random) {
    const Placed<T> src(random, len);
    Placed<T> dst(random, len);
    T val;
    if constexpr (ComplexElement<T>) {
      val = {Constant<Part<T>>(random), Constant<Part<T>>(random)};
    } else {
      val = Constant<T>(random);
    }
    VekResult result = vekResultOk;
    RunUnderMxcsr(mode.word, [&] { result = run(src.data(), val, dst.data(), len); });
    if (result == vekResultZeroDivisor) return;
    ASSERT_GE(result, 0) << name << " refused len " << len << " in " << mode.name << " mode";
    if (fault && fault(mode, src.data(), std::vector<T>(len, val).data(), len)) return;
    for (int n = 0; n < len; ++n)
      judge.Check(
          mode, len, n, dst[n], [&](const Reading& read) { return formula(read, src[n], val, mode); },
          [&] { return Inputs("src", src[n], "val", val); });
  });
}

// 1/val, rounded as the caller's mode rounds it.
template <class T>
T Reciprocal(T val, const CallerMode& mode) {
  volatile T one = 1, divisor = val, reciprocal = 0;
  RunUnderMxcsr(mode.word, [&] { reciprocal = one / divisor; });
  return reciprocal;
}

TEST(RangeDivision, ByRealConstants) {
  // src·(1/val), the reciprocal rounded; a val too small to have one divides.
  const auto byReciprocal = [](const Reading& read, auto x, auto val, const CallerMode& mode) -> Expected {
    const auto reciprocal = Reciprocal(read.Value(val), mode);
    if (std::abs(1 / read(val)) > std::numeric_limits<decltype(val)>::max()) return Quotient(read(x), read(val));
    return {read(x) * read(reciprocal)};
  };
  JudgeWithConstant<float>("veksDivC_32f", veksDivC_32f, kOneProduct, byReciprocal);
  JudgeWithConstant<float>("veksDivC_32f_I", InPlace(veksDivC_32f_I), kOneProduct, byReciprocal);
  JudgeWithConstant<double>("veksDivC_64f", veksDivC_64f, kOneProduct, byReciprocal);
  JudgeWithConstant<double>("veksDivC_64f_I", InPlace(veksDivC_64f_I), kOneProduct, byReciprocal);

  const auto reversed = [](const Reading& read, auto x, auto val, const CallerMode&) {
    return Quotient(read(val), read(x));
  };
  JudgeWithConstant<float>("veksDivCRev_32f", veksDivCRev_32f, kFewUlps, reversed, known::DivCRev32fHugeDivisor);
  JudgeWithConstant<float>("veksDivCRev_32f_I", InPlace(veksDivCRev_32f_I), kFewUlps, reversed,
                           known::DivCRev32fHugeDivisor);
}

// src·r with r = conj(val)/|val|², a val whose square underflows counting as zero. A product that overflows makes the
// formula itself overflow.
template <class T>
ExpectedComplex ByComplexConstant(const Reading& read, Complex<T> x, Complex<T> val, const CallerMode&) {
  using Limits = std::numeric_limits<T>;
  const long double vr = read(val.re), vi = read(val.im), xr = read(x.re), xi = read(x.im);
  const long double square = read.Step<T>(vr * vr) + read.Step<T>(vi * vi);
  if (!(square >= Limits::min() && square < Limits::max())) return {Unjudged(), Unjudged()};
  const long double rr = vr / square, ri = -vi / square;
  if (std::hypot(rr, ri) >= Limits::max() || std::hypot(rr, ri) * std::hypot(xr, xi) >= Limits::max())
    return {Unjudged(), Unjudged()};
  const auto step = [&](long double p) { return read.Step<T>(p); };
  return AsComplex(step(xr * rr) - step(xi * ri), step(xr * ri) + step(xi * rr));
}

TEST(RangeDivision, ByComplexConstants) {
  JudgeWithConstant<Vek32fc>("veksDivC_32fc", veksDivC_32fc, kFewUlps, ByComplexConstant<float>,
                             known::DivC32fcHugeConstant);
  JudgeWithConstant<Vek32fc>("veksDivC_32fc_I", InPlace(veksDivC_32fc_I), kFewUlps, ByComplexConstant<float>,
                             known::DivC32fcHugeConstant);
  JudgeWithConstant<Vek64fc>("veksDivC_64fc", veksDivC_64fc, kFewUlps, ByComplexConstant<double>);
  JudgeWithConstant<Vek64fc>("veksDivC_64fc_I", InPlace(veksDivC_64fc_I), kFewUlps, ByComplexConstant<double>);
}

}  // namespace
}  // namespace vek::test

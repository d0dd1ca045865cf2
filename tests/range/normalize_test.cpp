#include "tests/range/judge.h"
#include "veks.h"

namespace vek::test {
namespace {

template <class T>
struct Normalized {
  Placed<T> src;
  T vSub;
  Part<T> vDiv;
};

// x rounded to P as the caller's mode rounds it, as if P's exponent had no end: a flush-free step far beyond the range,
// such as vSub/vDiv of the fused formula, which the header keeps from overflowing where the result does not.
template <class P>
long double RoundedWithoutEnd(const Reading& read, long double x) {
  constexpr int kEnd = std::numeric_limits<P>::max_exponent;
  if (!(std::abs(x) >= std::numeric_limits<P>::max())) return read.Rounded<P>(x);
  return std::ldexp(read.Rounded<P>(std::ldexp(x, -kEnd)), kEnd);
}

// (x - vSub)/vDiv. The fused form is fma(1/vDiv, x, -vSub/vDiv), whose error is relative to x/vDiv and vSub/vDiv; short
// single-precision arrays take (x - vSub)·(1/vDiv). No step overflows where the result does not: where the fused
// form's errors alone would take its result to the greatest finite magnitude or beyond, the call takes the other form,
// and near there either passes. In a directed rounding, x - vSub of the other form may round to an infinity, as the
// header says.
template <class P>
Expected NormalizedPart(const Reading& read, P x, P vSub, P vDiv, bool fused) {
  using Limits = std::numeric_limits<P>;
  const long double a = read(x), s = read(vSub), d = read(vDiv);
  const long double scale = std::abs(a / d) + std::abs(s / d), exact = (a - s) / d;
  // 1/vDiv is rounded as the caller's mode rounds it, below the normal range too: no flush may take it, for it carries
  // every result.
  Reading unflushed = read;
  unflushed.flushesSteps = false;
  const long double reciprocal = unflushed.Rounded<P>(1 / d);
  const bool directed = read.rounding != mxcsr::kNearest;
  // x - vSub rounded once, as if the exponent had no end: near the end of the range, the halves of each, whose
  // difference rounds as the whole does. Only the header's limit may round it to an infinity.
  const auto difference = [&](long double scaleOfIt) {
    const long double rounded = read.Difference(x, vSub);
    const bool atTheLargest = std::abs(x) == Limits::max() || std::abs(vSub) == Limits::max();
    if (std::isinf(rounded) && directed && atTheLargest) return Unjudged();
    const bool huge = std::abs(rounded) >= Limits::max() / 2;
    return Expected{(huge ? 2 * read.Difference<P>(x / 2, vSub / 2) : rounded) * reciprocal, scaleOfIt};
  };
  if (!fused) return difference(scale);
  // A result beyond the range may take the other form too, whose difference a directed rounding may take to an
  // infinity, as the header says.
  if (directed && std::abs(exact) >= Limits::max() && std::isinf(read.Difference(x, vSub)) &&
      (std::abs(x) == Limits::max() || std::abs(vSub) == Limits::max()))
    return Unjudged();
  // A subnormal 1/vDiv takes every step as the default mode does, and only the result as the caller's.
  const Reading& steps = std::abs(1 / d) < Limits::min() ? unflushed : read;
  const Expected formula = {a * reciprocal - RoundedWithoutEnd<P>(steps, s / d), scale};
  const long double largest = Limits::max(), fusedMagnitude = std::abs(formula.value);
  const bool beyond = fusedMagnitude >= largest * (1 - 0x1p-30L) && std::abs(exact) < largest;
  const bool nearTheEdge = beyond && fusedMagnitude <= largest * (1 + 0x1p-30L);
  if (beyond && !(read.alternative && nearTheEdge)) return difference(-1);
  return formula;
}

template <class T>
void JudgeNormalize(const char* name, std::function<VekResult(const T*, T*, int, T, Part<T>)> run) {
  Family<T, Normalized<T>> family;
  family.draw = [](Random& random, int len) {
    return Normalized<T>{{random, len}, Scalar<T>(random), Scalar<Part<T>>(random)};
  };
  family.run = [run](const Normalized<T>& in, T* dst, int len) {
    return run(in.src.data(), dst, len, in.vSub, in.vDiv);
  };
  family.formula = [](const Reading& read, const Normalized<T>& in, int n, int len, const CallerMode&) {
    // "Single-precision vectors below 64 elements (complex: 128) take (src[n] - vSub)*(1/vDiv) instead."
    const bool fused = sizeof(Part<T>) == 8 || len >= (ComplexElement<T> ? 128 : 64);
    if constexpr (ComplexElement<T>) {
      return ExpectedComplex{NormalizedPart(read, in.src[n].re, in.vSub.re, in.vDiv, fused),
                             NormalizedPart(read, in.src[n].im, in.vSub.im, in.vDiv, fused)};
    } else {
      return NormalizedPart(read, in.src[n], in.vSub, in.vDiv, fused);
    }
  };
  family.describe = [](const Normalized<T>& in, int n) {
    return Inputs("src", in.src[n], "vSub", in.vSub, "vDiv", in.vDiv);
  };
  // "vekResultZeroDivisor if vDiv is zero or subnormal", in every mode.
  family.refuses = [](const Normalized<T>& in, const CallerMode&) {
    return !(std::abs(in.vDiv) >= std::numeric_limits<Part<T>>::min());
  };
  family.refusal = vekResultZeroDivisor;
  JudgeExport(name, Bound{.ulps = 4}, family);
}

template <class T>
std::function<VekResult(const T*, T*, int, T, Part<T>)> InPlace(VekResult (*fn)(T*, int, T, Part<T>)) {
  return [=](const T* src, T* dst, int len, T vSub, Part<T> vDiv) {
    std::copy(src, src + len, dst);
    return fn(dst, len, vSub, vDiv);
  };
}

TEST(RangeNormalize, FloatingPoint) {
  JudgeNormalize<float>("veksNormalize_32f", veksNormalize_32f);
  JudgeNormalize<float>("veksNormalize_32f_I", InPlace(veksNormalize_32f_I));
  JudgeNormalize<double>("veksNormalize_64f", veksNormalize_64f);
  JudgeNormalize<double>("veksNormalize_64f_I", InPlace(veksNormalize_64f_I));
  JudgeNormalize<Vek32fc>("veksNormalize_32fc", veksNormalize_32fc);
  JudgeNormalize<Vek32fc>("veksNormalize_32fc_I", InPlace(veksNormalize_32fc_I));
  JudgeNormalize<Vek64fc>("veksNormalize_64fc", veksNormalize_64fc);
  JudgeNormalize<Vek64fc>("veksNormalize_64fc_I", InPlace(veksNormalize_64fc_I));
}

}  // namespace
}  // namespace vek::test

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

// (x - vSub)/vDiv, as fma(1/vDiv, x, -vSub/vDiv), whose error is relative to x/vDiv (and to vSub/vDiv, which is
// rounded); short single-precision arrays take (x - vSub)·(1/vDiv), the alternative reading, whose difference a flush
// may take to zero. A step of either form that overflows makes the formula overflow.
template <class P>
Expected NormalizedPart(const Reading& read, P x, P vSub, P vDiv) {
  using Limits = std::numeric_limits<P>;
  const long double a = read(x), s = read(vSub), d = read(vDiv);
  if (std::abs(a - s) >= Limits::max() || std::abs(s / d) >= Limits::max() || std::abs(1 / d) >= Limits::max())
    return Unjudged();
  const long double scale = std::abs(a / d) + std::abs(s / d);
  // 1/vDiv is rounded as the caller's mode rounds it, below the normal range too: no flush may take it, for it carries
  // every result.
  Reading unflushed = read;
  unflushed.flushesSteps = false;
  const long double reciprocal = unflushed.Rounded<P>(1 / d);
  if (read.alternative) return {read.Rounded<P>(a - s) * reciprocal, scale};
  return {a * reciprocal - read.Rounded<P>(s / d), scale};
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
  family.formula = [](const Reading& read, const Normalized<T>& in, int n, int, const CallerMode&) {
    if constexpr (ComplexElement<T>) {
      return ExpectedComplex{NormalizedPart(read, in.src[n].re, in.vSub.re, in.vDiv),
                             NormalizedPart(read, in.src[n].im, in.vSub.im, in.vDiv)};
    } else {
      return NormalizedPart(read, in.src[n], in.vSub, in.vDiv);
    }
  };
  family.describe = [](const Normalized<T>& in, int n) {
    return Inputs("src", in.src[n], "vSub", in.vSub, "vDiv", in.vDiv);
  };
  // "vekResultZeroDivisor if vDiv is zero or subnormal."
  family.refusable = [](const Normalized<T>& in, const CallerMode&, VekResult result) {
    return result == vekResultZeroDivisor && !(std::abs(in.vDiv) >= std::numeric_limits<Part<T>>::min());
  };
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

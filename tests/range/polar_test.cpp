#include "tests/range/judge.h"
#include "veks.h"

namespace vek::test {
namespace {

// A function of an element's parts, from split arrays or interleaved ones.
template <class P>
using OfParts = std::function<Expected(const Reading& read, long double re, long double im)>;

template <class P>
void JudgeSplit(const char* name, VekResult (*fn)(const P*, const P*, P*, int), Bound bound, OfParts<P> formula) {
  Family<P, TwoArrays<P>> family;
  family.draw = [](Random& random, int len) { return TwoArrays<P>{{random, len}, {random, len}}; };
  family.run = [=](const TwoArrays<P>& in, P* dst, int len) { return fn(in.src1.data(), in.src2.data(), dst, len); };
  family.formula = [=](const Reading& read, const TwoArrays<P>& in, int n, int, const CallerMode&) {
    return formula(read, read(in.src1[n]), read(in.src2[n]));
  };
  family.describe = [](const TwoArrays<P>& in, int n) { return Inputs("re", in.src1[n], "im", in.src2[n]); };
  JudgeExport(name, bound, family);
}

template <class P>
void JudgeInterleaved(const char* name, VekResult (*fn)(const Complex<P>*, P*, int), Bound bound, OfParts<P> formula) {
  Family<P, Placed<Complex<P>>> family = OneArray<P, Complex<P>>(fn);
  family.formula = [=](const Reading& read, const Placed<Complex<P>>& src, int n, int, const CallerMode&) {
    return formula(read, read(src[n].re), read(src[n].im));
  };
  JudgeExport(name, bound, family);
}

// sqrt(re² + im²), its squares unguarded: they may overflow, or lose bits below the normal range, as the
// alternative reading has them; 64fc guards them.
template <class P>
Expected Magnitude(const Reading& read, long double re, long double im) {
  if (!read.alternative) return {std::hypot(re, im)};
  return {std::sqrt(read.Rounded<P>(read.Rounded<P>(re * re) + read.Rounded<P>(im * im)))};
}

TEST(RangePolar, Magnitudes) {
  constexpr Bound kFourUlps{.ulps = 4};
  JudgeSplit<float>("veksMagnitude_32f", veksMagnitude_32f, kFourUlps, Magnitude<float>);
  JudgeSplit<double>("veksMagnitude_64f", veksMagnitude_64f, kFourUlps, Magnitude<double>);
  // "The 32fc form may give 0 where the sum of the squares is subnormal."
  JudgeInterleaved<float>("veksMagnitude_32fc", veksMagnitude_32fc, kFourUlps,
                          [](const Reading& read, long double re, long double im) {
                            Expected want = Magnitude<float>(read, re, im);
                            want.orZero = re * re + im * im < std::numeric_limits<float>::min();
                            return want;
                          });
  // "Under denormals-are-zero the 64fc form takes a subnormal part as itself."
  JudgeInterleaved<double>("veksMagnitude_64fc", veksMagnitude_64fc, {.ulps = 4, .underDaz = UnderDaz::kAsItself},
                           [](const Reading&, long double re, long double im) { return Expected{std::hypot(re, im)}; });
}

TEST(RangePolar, PowerSpectra) {
  // One rounding of each square and of their sum, or of a fused sum re² + im², in which only im² is a step that a
  // flush takes.
  constexpr Bound kTwoUlps{.ulps = 2};
  const auto power = [](const Reading& read, long double re, long double im) -> Expected {
    if (read.alternative) return {read.Rounded<float>(re * re) + read.Rounded<float>(im * im)};
    return {re * re + read.Step<float>(im * im)};
  };
  const auto powerOfDoubles = [](const Reading& read, long double re, long double im) -> Expected {
    if (read.alternative) return {read.Rounded<double>(re * re) + read.Rounded<double>(im * im)};
    return {re * re + read.Step<double>(im * im)};
  };
  JudgeSplit<float>("veksPowerSpectr_32f", veksPowerSpectr_32f, kTwoUlps, power);
  JudgeSplit<double>("veksPowerSpectr_64f", veksPowerSpectr_64f, kTwoUlps, powerOfDoubles);
  JudgeInterleaved<float>("veksPowerSpectr_32fc", veksPowerSpectr_32fc, kTwoUlps, power);
  JudgeInterleaved<double>("veksPowerSpectr_64fc", veksPowerSpectr_64fc, kTwoUlps, powerOfDoubles);
}

TEST(RangePolar, PhasesWithinAboutFourUlps) {
  // "Under denormals-are-zero a subnormal part is taken as itself."
  constexpr Bound kFourUlps{.ulps = 4, .underDaz = UnderDaz::kAsItself};
  const auto phase = [](const Reading&, long double re, long double im) { return Expected{std::atan2(im, re)}; };
  JudgeSplit<float>("veksPhase_32f", veksPhase_32f, kFourUlps, phase);
  JudgeSplit<double>("veksPhase_64f", veksPhase_64f, kFourUlps, phase);
  JudgeInterleaved<float>("veksPhase_32fc", veksPhase_32fc, kFourUlps, phase);
  JudgeInterleaved<double>("veksPhase_64fc", veksPhase_64fc, kFourUlps, phase);
}

}  // namespace
}  // namespace vek::test

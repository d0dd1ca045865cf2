#include <gtest/gtest.h>

#include "tests/gen/parts.h"
#include "veks/generate.h"

namespace vek::test {
namespace {

// generate(dst, len, &phase), chained over calls of these lengths, against wave(angle, part).
template <class T, class F, class Generate, class Wave>
void CheckChain(F rFreq, Generate generate, Wave wave, double tolerance) {
  F phase = 1;
  for (int len : {1, 2, 3, 4, 5, 8, 9, 16, 17, 18, 31, 1024, 1025, 2049, 2500}) {
    for (Placement placement : {kAtPageEnd, AtOffset(1), AtOffset(8)}) {
      const long double start = phase, step = 2 * kPi * rFreq;
      const Numbers got = Filled<T>(len, placement, [&](T* dst) { return generate(dst, len, &phase); });
      const auto want = [&](int i) { return wave(start + step * (i / kParts<T>), i % kParts<T>); };
      ASSERT_TRUE(Follows(got, want, tolerance)) << sizeof(T) << "-byte elements at frequency " << rFreq;
      ASSERT_NEAR(std::remainder(phase - start - step * len, 2 * kPi), 0, sizeof(F) == 4 ? 3e-7 : 1e-11);
    }
  }
}

template <class T, class P, class F>
void CheckTone(VekResult (*tone)(T*, int, P, F, F*, VekHint)) {
  const P magn = ByPart<T>(32767, 3, 3);
  const auto wave = [=](long double angle, int part) { return magn * (part ? std::sin(angle) : std::cos(angle)); };
  for (VekHint hint : {vekHintDefault, vekHintSpeed}) {
    const double tolerance = ByPart<T>(30, magn * (hint == vekHintSpeed ? 3e-4 : 3e-6), magn * 1e-9);
    for (F rFreq : {0.01, 0.1563, ComplexElement<T> ? 0.79 : 0.41}) {
      const auto generate = [=](T* dst, int len, F* phase) { return tone(dst, len, magn, rFreq, phase, hint); };
      CheckChain<T>(rFreq, generate, wave, tolerance);
    }
  }

  F good = 1, bad = 6.2831855;
  T dst[1];
  EXPECT_EQ(tone(nullptr, 0, 0, -1, nullptr, vekHintDefault), vekResultNullPointer);
  EXPECT_EQ(tone(nullptr, 0, 0, -1, &bad, vekHintDefault), vekResultBadToneMagnitude);
  for (F rFreq : {-0.1, ComplexElement<T> ? 1 : 0.5})
    EXPECT_EQ(tone(nullptr, 0, 1, rFreq, &bad, vekHintDefault), vekResultBadToneFrequency);
  EXPECT_EQ(tone(nullptr, 0, 1, 0, &bad, vekHintDefault), vekResultBadTonePhase);
  EXPECT_EQ(tone(nullptr, 0, 1, 0, &good, vekHintDefault), vekResultNullPointer);
  EXPECT_EQ(tone(dst, -1, 1, 0.1, &good, vekHintDefault), vekResultBadLength);
  EXPECT_EQ(good, 1);
}

TEST(Tone, FollowsItsFormula) {
  CheckTone(veksTone_16s);
  CheckTone(veksTone_16sc);
  CheckTone(veksTone_32f);
  CheckTone(veksTone_32fc);
  CheckTone(veksTone_64f);
  CheckTone(veksTone_64fc);
}

TEST(Tone, SeedsTruncateAndTheKernelRounds) {
  for (VekHint hint : {vekHintPrecision, vekHintSpeed}) {
    float phase = 0.3f;  // 10·cos 0.3 = 9.55
    const Numbers got =
        Filled<int16_t>(30, kAtPageEnd, [&](auto dst) { return veksTone_16s(dst, 30, 10, 0, &phase, hint); });
    EXPECT_TRUE(Follows(
        got, [=](int n) { return hint == vekHintSpeed && n >= 16 ? 10 : 9; }, 0));
  }
}

// A slow full-scale tone drifts in amplitude, upward at some of these frequencies.
TEST(Tone, DriftSaturatesRatherThanWraps) {
  std::vector<int16_t> x(120000);
  for (float rFreq : {0.9e-5f, 1e-5f, 1.1e-5f, 1.2e-5f}) {
    float phase = 1.5f;
    ASSERT_EQ(veksTone_16s(x.data(), x.size(), 32767, rFreq, &phase, vekHintDefault), vekResultOk);
    EXPECT_EQ(std::adjacent_find(x.begin(), x.end(), [](int a, int b) { return std::abs(a - b) > 100; }), x.end());
  }
}

}  // namespace
}  // namespace vek::test

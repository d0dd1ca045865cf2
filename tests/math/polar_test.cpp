/*
 * Compares the phase, Cartesian-to-polar and polar-to-Cartesian functions with formulas evaluated
 * in long double and narrowed to the result type. Each sweep takes the function under test, an
 * oracle and a descriptor per argument; OfParts lets an oracle written for a complex element serve
 * the functions that take the two parts in separate arrays. Hand-picked inputs then pin what a
 * tolerance would hide: exact values, status codes, and what has been written when an error is
 * returned.
 */
#include <numbers>

#include "tests/math/oracles.h"

namespace vek::test {
namespace {

constexpr auto kPhase = []<class Z>(Z z) -> Part<Z> { return atan2l(z.im, z.re); };

TEST(Phase, FloatingPoint) {
  SWEEP_WITH(kLengthFirst, veksPhase_32f, OfParts<float>(kPhase), In(), In(), Out(WithinUlps{4}), Len());
  SWEEP_WITH(kLengthFirst, veksPhase_64f, OfParts<double>(kPhase), In(), In(), Out(WithinUlps{4}), Len());
  SWEEP_WITH(kInBlocks, veksPhase_32fc, kPhase, In(), Out(WithinUlps{4}), Len());
  SWEEP_WITH(kInBlocks, veksPhase_64fc, kPhase, In(), Out(WithinUlps{4}), Len());
}

TEST(Phase, OfShorts) {
  const auto oracle = [](Vek16sc z) -> float { return atan2l(z.im, z.re); };
  // The bound is relative, so where the wanted phase is 0, as on the positive real axis, the
  // result has to be exactly 0.
  const auto close = [](float got, float want) { return std::abs(got - want) <= 1e-6 * std::abs(want); };
  SWEEP_WITH(kInBlocks, veksPhase_16sc32f, oracle, In(), Out(close), Len());
  SWEEP_WITH(kInBlocks, veksPhase_16s32f, OfParts<int16_t>(oracle), In(), In(), Out(close), Len());

  constexpr float kPi = std::numbers::pi_v<float>;
  const Vek16sc axes[] = {{0, 0}, {0, 5}, {0, -32768}, {-5, 0}, {7, 0}};
  std::vector<float> got(5);
  // The call starts with the flags of kFlags already set and must end with 0x2e: denormal,
  // zero-divide, overflow and precision. Invalid (0x01) and underflow (0x10) have to be clear
  // afterwards.
  const uint32_t after = MxcsrAfter(mxcsr::kDefault | mxcsr::kFlags, [&] { veksPhase_16sc32f(axes, got.data(), 5); });
  EXPECT_TRUE(SameValues(got, std::vector<float>{0, kPi / 2, -kPi / 2, kPi, 0}));
  EXPECT_EQ(after, mxcsr::kDefault | 0x2e);
}

TEST(Phase, ScaledIsTheRoundedPhase) {
  const auto src = Generate<Vek16sc>(5000, Mixed<Vek16sc>);
  std::vector<int16_t> dst(src.size());
  for (int scaleFactor : ScaleRange(-33, 3)) {
    veksPhase_16sc_Sfs(src.data(), dst.data(), src.size(), scaleFactor);
    for (size_t i = 0; i < src.size(); ++i) {
      const long double exact = ldexpl(atan2l(src[i].im, src[i].re), -std::max(scaleFactor, -200));
      // From factor 2 up the wanted result is 0 with no slack, although pi / 4 = 0.785 is nearer
      // to 1.
      const long double want = scaleFactor >= 2 ? 0 : std::clamp(exact, -32768.0L, 32767.0L);
      // Factor 0 has a wider allowance: the phase of {2, 1} is 0.464, yet 1 is accepted because
      // 0.536 is below 0.58.
      const long double slack = scaleFactor == 0 ? 0.08 : 1e-6 * std::abs(want);
      ASSERT_LE(std::abs(dst[i] - want), 0.5 + slack) << Describe(src[i]) << " at " << scaleFactor;
    }
  }
  const Vek16sc z{2, 1};
  veksPhase_16sc_Sfs(&z, dst.data(), 1, 0);
  EXPECT_EQ(dst[0], 1) << "the coarse formula";

  // At -13 the largest phase, pi, becomes 25736 and nothing saturates. At -29 the smallest
  // non-zero phase of two shorts, about 1 / 32767, becomes about 16384, and phases from roughly
  // twice that saturate.
  for (int scaleFactor : {-13, -29}) {
    const auto oracle = [=](Vek16sc z) {
      return Saturated<int16_t>(llrintl(ldexpl(atan2l(z.im, z.re), -scaleFactor)));
    };
    SWEEP_WITH(kInBlocks, veksPhase_16sc_Sfs, oracle, In(), Out(kWithinOne), Len(), scaleFactor);
    SWEEP_WITH(kInBlocks, veksPhase_16s_Sfs, OfParts<int16_t>(oracle), In(), In(), Out(kWithinOne), Len(), scaleFactor);
  }
}

TEST(CartToPolar, Values) {
  const auto polar = []<class Z>(Z z) { return std::tuple(Part<Z>(hypotl(z.re, z.im)), kPhase(z)); };
  const auto out = Out(WithinUlps{4});
  const auto floats = In(Uniform<float>());
  const auto doubles = In(Uniform<double>());
  SWEEP_WITH(kLengthFirst, veksCartToPolar_32f, OfParts<float>(polar), floats, floats, out, out, Len());
  SWEEP_WITH(kLengthFirst, veksCartToPolar_64f, OfParts<double>(polar), doubles, doubles, out, out, Len());
  SWEEP_WITH(kLengthFirst, veksCartToPolar_32fc, polar, In(Uniform<Vek32fc>()), out, out, Len());
  SWEEP_WITH(kLengthFirst, veksCartToPolar_64fc, polar, In(Uniform<Vek64fc>()), out, out, Len());
  const auto scaled = [](Vek16sc z) {
    // Neither part can leave the range of int16_t: the largest magnitude, 46341, is halved to
    // about 23170, and pi * 1024 is 3217. The plain cast of the phase relies on this.
    return std::tuple(ScaledRoot<int16_t>(PowerOf(z), 1), int16_t(llrintl(1024 * atan2l(z.im, z.re))));
  };
  SWEEP_WITH(kLengthFirst, veksCartToPolar_16sc_Sfs, scaled, In(), Out(), Out(kWithinOne), Len(), 1, -10);
}

TEST(CartToPolar, OrderOfChecks) {
  // Null pointers together with length 0 break two rules at once, so the code returned shows which
  // check comes first: the length for the phase, the magnitude and the interleaved conversion, the
  // pointers for veksCartToPolar_32f.
  EXPECT_EQ(veksPhase_32f(nullptr, nullptr, nullptr, 0), vekResultBadLength);
  EXPECT_EQ(veksPhase_64f(nullptr, nullptr, nullptr, 1), vekResultNullPointer);
  EXPECT_EQ(veksMagnitude_64fc(nullptr, nullptr, 0), vekResultBadLength);
  EXPECT_EQ(veksCartToPolar_64fc(nullptr, nullptr, nullptr, 0), vekResultBadLength);
  EXPECT_EQ(veksCartToPolar_32f(nullptr, nullptr, nullptr, nullptr, 0), vekResultNullPointer);

  const Vek32fc z{4, 0};
  float written = -1;
  // One null output does not keep the other from being written: the magnitude 4 arrives here, and
  // below the phase 0 replaces it, both with an error returned.
  EXPECT_EQ(veksCartToPolar_32fc(&z, &written, nullptr, 1), vekResultNullPointer);
  EXPECT_EQ(written, 4);
  EXPECT_EQ(veksCartToPolar_32fc(&z, nullptr, &written, 1), vekResultNullPointer);
  EXPECT_EQ(written, 0);

  const Vek16sc shorts{4, 0};
  int16_t result = -1;
  // The scaled form differs: a null magnitude leaves the phase unwritten, so -1 survives where 0
  // would have come, while a null phase still lets the magnitude through.
  EXPECT_EQ(veksCartToPolar_16sc_Sfs(&shorts, nullptr, &result, 1, 0, 0), vekResultNullPointer);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(veksCartToPolar_16sc_Sfs(&shorts, &result, nullptr, 1, 0, 0), vekResultNullPointer);
  EXPECT_EQ(result, 4);
}

TEST(PolarToCart, FloatingPoint) {
  const auto joined = []<class T>(T magn, T phase) { return Complex<T>{T(magn * cosl(phase)), T(magn * sinl(phase))}; };
  const auto split = [=](auto magn, auto phase) { return std::tuple(joined(magn, phase).re, joined(magn, phase).im); };
  const auto out = Out(WithinUlps{5});  // The sine's error, and the product's.
  // A span of 18 radians covers more than one full turn on either side of zero, and the same range
  // gives negative magnitudes.
  const auto floats = In(Uniform<float>(-9, 9));
  const auto doubles = In(Uniform<double>(-9, 9));
  SWEEP_WITH(kInBlocks, veksPolarToCart_32f, split, floats, floats, out, out, Len());
  SWEEP_WITH(kInBlocks, veksPolarToCart_64f, split, doubles, doubles, out, out, Len());
  SWEEP_WITH(kInBlocks, veksPolarToCart_32fc, joined, floats, floats, out, Len());
  SWEEP_WITH(kInBlocks, veksPolarToCart_64fc, joined, doubles, doubles, out, Len());

  const float magn = 1, phase = kInfinity<float>;
  Vek32fc z;
  EXPECT_EQ(veksPolarToCart_32fc(&magn, &phase, &z, 1), vekResultOk);
  EXPECT_TRUE(std::isnan(z.re) && std::isnan(z.im));
}

TEST(PolarToCart, Scaled) {
  const auto oracle = [](int16_t magn, int16_t phase) {
    // The factors -1 and 13 passed below mean 2 * magn and phase / 8192. Doubling takes magnitudes
    // above 16383 out of range, hence the saturation.
    return Vek16sc{Saturated<int16_t>(llrintl(2 * magn * cosl(phase / 8192.0L))),
                   Saturated<int16_t>(llrintl(2 * magn * sinl(phase / 8192.0L)))};
  };
  const auto close = [](Vek16sc got, Vek16sc want) {
    return kWithinOne(got.re, want.re) && kWithinOne(got.im, want.im);
  };
  SWEEP_WITH(kInBlocks, veksPolarToCart_16sc_Sfs, oracle, In(), In(), Out(close), Len(), -1, 13);

  // Halves go to even: 5 / 2 gives 2 and 7 / 2 gives 4. Extreme factors must neither wrap nor be
  // cut short: INT_MAX shrinks a phase of 3 to 0, leaving {100, 0}, and in the last case 2^40 *
  // sin(2^-32) is 256 while the cosine part saturates.
  const struct {
    int16_t magn, phase;
    int magnScale, phaseScale;
    Vek16sc want;
  } cases[] = {{100, 3, 0, 0, {-99, 14}},      {5, 0, 1, 0, {2, 0}},         {7, 0, 1, 0, {4, 0}},
               {100, 0, 32, 0, {0, 0}},        {1, 0, -31, 0, {32767, 0}},   {-32768, 0, INT_MIN, INT_MIN, {-32768, 0}},
               {100, 3, 0, INT_MAX, {100, 0}}, {1, 1, -40, 32, {32767, 256}}};
  for (const auto& c : cases) {
    Vek16sc got;
    veksPolarToCart_16sc_Sfs(&c.magn, &c.phase, &got, 1, c.magnScale, c.phaseScale);
    EXPECT_EQ(Describe(got), Describe(c.want));
  }
}

}  // namespace
}  // namespace vek::test

/*
 * Checks the magnitude and power functions, on complex arrays and on separate arrays of parts,
 * against scalar oracles. The three lambdas at the top are floating-point oracles that differ in
 * how they round; OfParts adapts an oracle to the forms that take parts, and the sweeps compare
 * its values with a function's output. The integer forms are held to exact arithmetic through
 * PowerOf, ScaledRoot and Scaled. Where rounding depends on the destination's alignment, the tests
 * fix that alignment or derive the expected values from it.
 */
#include <immintrin.h>

#include "math/kernels.h"
#include "tests/math/oracles.h"

namespace vek::test {
namespace {

// Rounds twice, im² first and then the whole sum, where kRoundedPower rounds both squares and
// their sum. The last bit can differ, so exact comparisons must use the right one.
constexpr auto kFusedPower = [](auto z) { return std::fma(z.re, z.re, z.im * z.im); };
constexpr auto kRoundedPower = [](auto z) { return z.re * z.re + z.im * z.im; };
// Unguarded against overflow: a float part of 1e30 gives infinity, although the magnitude itself
// is representable.
constexpr auto kUnguardedMagnitude = [](auto z) { return std::sqrt(kFusedPower(z)); };

TEST(Magnitude, FloatingPoint) {
  // A root below 2^-63 comes from a power below 2^-126, which is subnormal in single precision, so
  // 0 is accepted there too.
  const auto orFlushed = [](float got, float want) {
    return WithinUlps{4}(got, want) || (got == 0 && want < 0x1p-63f);
  };
  const auto ofShorts = [](Vek16sc z) -> float { return hypotl(z.re, z.im); };
  const auto guarded = [](Vek64fc z) -> double { return hypotl(z.re, z.im); };
  for (Generator<Vek32fc> make : {Generator<Vek32fc>(Mixed<Vek32fc>), Uniform<Vek32fc>()})
    SWEEP_WITH(kInBlocks, veksMagnitude_32fc, kUnguardedMagnitude, In(make), Out(orFlushed), Len());
  for (Generator<float> make : {Generator<float>(Mixed<float>), Uniform<float>()})
    SWEEP_WITH(kInBlocks, veksMagnitude_32f, OfParts<float>(kUnguardedMagnitude), In(make), In(make),
               Out(WithinUlps{2}), Len());
  SWEEP(veksMagnitude_64f, OfParts<double>(kUnguardedMagnitude), In(), In(), Out(), Len());
  SWEEP_WITH(kInBlocks, veksMagnitude_64f, OfParts<double>(kUnguardedMagnitude), In(), In(), Out(WithinUlps{2}), Len());
  SWEEP_WITH(kLengthFirst, veksMagnitude_64fc, guarded, In(), Out(WithinUlps{4}), Len());
  SWEEP_WITH(kInBlocks, veksMagnitude_16sc32f, ofShorts, In(), Out(WithinUlps{4}), Len());
  SWEEP_WITH(kInBlocks, veksMagnitude_16s32f, OfParts<int16_t>(ofShorts), In(), In(), Out(WithinUlps{4}), Len());
}

TEST(Magnitude, SubnormalSumsVanishOnlyInHeadAndTail) {
  // At 20 bytes past a boundary, three floats reach the next 32-byte one; 32 elements of body and
  // 15 of tail follow. The power, about 1e-40, is subnormal: the body must keep its root, the rest
  // must give 0.
  constexpr int kHead = 3, kLen = kHead + 32 + 15;
  const std::vector<Vek32fc> src(kLen, {1e-20f, 0});
  const GuardedArray<float> dst(kLen, AtOffset(20));
  veksMagnitude_32fc(src.data(), dst.data(), kLen);
  std::vector<float> want(kLen);
  std::fill_n(&want[kHead], 32, kUnguardedMagnitude(src[0]));
  EXPECT_TRUE(SameValues(dst, want));
}

// Zeros in the second and third of five groups of 16 send those two groups, and only those, to the correctly rounded
// roots; the others keep the estimate refined by the second-order correction.
TEST(Magnitude, OnlyTheGroupsThatNeedThemGetCorrectlyRoundedRoots) {
  constexpr int kGroup = 16, kLen = 5 * kGroup;
  std::vector<Vek32fc> src = Noise<Vek32fc>(kLen);
  src[kGroup + 3] = src[2 * kGroup + 9] = {0, 0};
  const GuardedArray<float> dst(kLen, AtOffset(0));
  veksMagnitude_32fc(src.data(), dst.data(), kLen);
  // With y near 1/√x and e = 1 - x·y², this is x·y·(1 + e/2 + 3e²/8). For x = 4 and y = 0.499, e
  // is 0.003996 and the result about 1.99999996. A zero x would give ∞·0, a NaN.
  const auto approximated = [](float x) {
    const float y = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x)));
    const float e = std::fma(-y, y * x, 1.0f);
    return x * std::fma(std::fma(0.375f, e, 0.5f), y * e, y);
  };
  std::vector<float> want(kLen);
  // Records whether a group has an element on which the two methods differ; without one, the
  // comparison could not tell which the group took.
  std::array<bool, kLen / kGroup> telling{};
  for (int i = 0; i < kLen; ++i) {
    const float x = kRoundedPower(src[i]);
    want[i] = i / kGroup == 1 || i / kGroup == 2 ? std::sqrt(x) : approximated(x);
    telling[i / kGroup] |= approximated(x) != std::sqrt(x);
  }
  ASSERT_EQ(telling, (std::array<bool, kLen / kGroup>{true, true, true, true, true}));
  EXPECT_TRUE(SameValues(dst, want));
}

TEST(Magnitude, NeverTrapsAndShowsOnlyOverflow) {
  // A control word of 0 unmasks every exception, so the function must mask them itself and put the
  // word back. Only the overflow of 1e30² and inexactness may show, not the zero, the underflow or
  // the subnormal input.
  const Vek32fc src[] = {{0, 0}, {1e30f, 0}, {1e-30f, 1e-40f}};
  float dst[3];
  const uint32_t after = MxcsrAfter(0, [&] { veksMagnitude_32fc(src, dst, 3); });
  EXPECT_EQ(after, mxcsr::kOverflowFlag | mxcsr::kPrecisionFlag);
}

// No export calls this kernel. It stays as the library's alternative magnitude, one Newton step on the estimate of the
// reciprocal root in place of the exported functions' correction; this test holds it to that, so that it can be taken
// up, or deleted together with this test.
TEST(Magnitude, NewtonKernel) {
  for (int offset = 0; offset < 16; offset += 4) {
    for (const auto& src : {Noise<Vek32fc>(203), Generate<Vek32fc>(203, Mixed<Vek32fc>)}) {
      const GuardedArray<float> dst(src.size(), AtOffset(offset));
      MagnitudeKernelUnused_32fc(src.data(), dst.data(), src.size());
      for (size_t i = 0; i < src.size(); ++i) ASSERT_TRUE(WithinUlps{4}(dst[i], std::sqrt(kRoundedPower(src[i])))) << i;
    }
  }
}

TEST(Magnitude, ScaledShortsAreExact) {
  const auto oracle = [](Vek16sc z, int scaleFactor) { return ScaledRoot<int16_t>(PowerOf(z), scaleFactor); };
  auto values = Generate<Vek16sc>(8000, Mixed<Vek16sc>);
  // Exact roots make ties and a 1 beside them breaks the tie: at scale factor 1, {5, 0} gives 2.5
  // and rounds to 2, while {1, 5} gives about 2.55 and rounds to 3.
  for (int shift = 0; shift < 16; ++shift)
    for (int odd : {-1, 3, 5}) values.insert(values.end(), {{int16_t(odd << shift), 0}, {1, int16_t(odd << shift)}});
  ExpectScaled(veksMagnitude_16sc_Sfs, values, ScaleRange(-16, 18), oracle);
  // The oracle still rounds half to even, so the caller's rounding mode must not change the
  // result.
  ExpectScaled(veksMagnitude_16sc_Sfs, values, {-2, 0, 1}, oracle, mxcsr::kTowardZero);
  for (int scaleFactor : {-3, 1}) {
    const auto scaled = [=](Vek16sc z) { return oracle(z, scaleFactor); };
    SWEEP_WITH(kInBlocks, veksMagnitude_16sc_Sfs, scaled, In(), Out(), Len(), scaleFactor);
    SWEEP_WITH(kInBlocks, veksMagnitude_16s_Sfs, OfParts<int16_t>(scaled), In(), In(), Out(), Len(), scaleFactor);
  }
}

TEST(Magnitude, ScaledInts) {
  for (int scaleFactor : {0, -4, 2000}) {
    const auto oracle = [=](Vek32sc z) { return ScaledRoot<int32_t>(PowerOf(z), scaleFactor); };
    SWEEP_WITH(kInBlocks, veksMagnitude_32sc_Sfs, oracle, In(), Out(kWithinOne), Len(), scaleFactor);
  }
  const auto oracle = [](Vek32sc z, int scaleFactor) { return ScaledRoot<int32_t>(PowerOf(z), scaleFactor); };
  // These powers are at most 199,960,002, and here the results must be equal, not merely within
  // one.
  ExpectScaled(veksMagnitude_32sc_Sfs, Generate(300, Uniform<Vek32sc>(-9999, 9999)), {0, -4}, oracle);
}

TEST(PowerSpectr, FloatingPoint) {
  // Needs the whole array because rounding depends on the address: elements are fused until one
  // lands on a 32-byte boundary, and rounded separately from there to the end. If none does, as at
  // an odd byte offset, all are fused.
  const auto fusedHead = [](const Vek32fc* src, float* dst, int len) {
    bool aligned = false;
    for (int i = 0; i < len; ++i) {
      aligned |= reinterpret_cast<uintptr_t>(dst + i) % 32 == 0;
      const auto z = sweep::Read<Vek32fc>(src + i);
      const float power = aligned ? kRoundedPower(z) : kFusedPower(z);
      std::memcpy(dst + i, &power, sizeof power);
    }
  };
  const auto ofShorts = [](Vek16sc z) { return static_cast<float>(PowerOf(z)); };
  SWEEP_WITH(kInBlocks, veksPowerSpectr_32fc, WholeArrays{fusedHead}, In(Uniform<Vek32fc>()), Out(), Len());
  SWEEP(veksPowerSpectr_32f, OfParts<float>(kFusedPower), In(), In(), Out(), Len());
  SWEEP(veksPowerSpectr_64f, OfParts<double>(kRoundedPower), In(), In(), Out(), Len());
  SWEEP(veksPowerSpectr_64fc, kRoundedPower, In(), Out(), Len());
  SWEEP(veksPowerSpectr_16sc32f, ofShorts, In(), Out(), Len());
  SWEEP(veksPowerSpectr_16s32f, OfParts<int16_t>(ofShorts), In(), In(), Out(), Len());
}

TEST(PowerSpectr, ScaledTruncates) {
  const auto oracle = [](Vek16sc z, int scaleFactor) {
    // At factor 15, {222, 0} gives 49284 / 32768, about 1.5, which must become 1; {-32768, 0}
    // gives 32768 and saturates to 32767.
    return Scaled<int16_t>(PowerOf(z), scaleFactor, vekRoundingTowardZero);
  };
  ExpectScaled(veksPowerSpectr_16sc_Sfs, Generate<Vek16sc>(5000, Mixed<Vek16sc>), ScaleRange(-16, 33), oracle);
  const auto scaled = [=](Vek16sc z) { return oracle(z, 15); };
  SWEEP(veksPowerSpectr_16sc_Sfs, scaled, In(), Out(), Len(), 15);
  SWEEP(veksPowerSpectr_16s_Sfs, OfParts<int16_t>(scaled), In(), In(), Out(), Len(), 15);
}

}  // namespace
}  // namespace vek::test

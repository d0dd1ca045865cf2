/*
 * Holds the real, complex and scaled integer square roots to std::sqrt, to a long double principal
 * root and to ScaledRoot, mostly both out of place and in place. Calls wrapped in MxcsrAfter run
 * under a chosen control word and hand back the word they leave, so flags and caller modes are
 * tested along with values. Because in-place calls destroy their input, the tests refill or copy
 * the data before each round.
 */
#include <bit>
#include <complex>

#include "tests/math/oracles.h"

namespace vek::test {
namespace {

// IEEE square roots are correctly rounded, so this serves both as the reference for approximations
// within 2 ulps and as the exact value expected from a group that falls back.
constexpr auto kRoot = [](auto x) { return std::sqrt(x); };

// Positive normal numbers, which never make a group fall back.
template <class T>
T Ordinary(Random& random) {
  // For float the reach is 125: the values run from 2^-125, just above the smallest normal 2^-126,
  // to about 2^126, which is still finite.
  const int reach = std::numeric_limits<T>::max_exponent - 3;
  return std::ldexp(Uniform<T>(1, 2)(random), std::uniform_int_distribution(-reach, reach)(random));
}

TEST(Sqrt, RealWithinTwoUlps) {
  SweepUnary(veksSqrt_32f, veksSqrt_32f_I, kRoot, WithinUlps{2});
  SweepUnary(veksSqrt_64f, veksSqrt_64f_I, kRoot, WithinUlps{2});
  SweepUnary(veksSqrt_32f, veksSqrt_32f_I, kRoot, WithinUlps{2}, &Ordinary<float>);
  SweepUnary(veksSqrt_64f, veksSqrt_64f_I, kRoot, WithinUlps{2}, &Ordinary<double>);
}

// Plants each special value among powers of 4, whose roots are exact, in every position and at every alignment.
template <class T>
void ExpectSpecialValues(VekResult (*root)(const T*, T*, int), VekResult (*inPlace)(T*, int), uint32_t word) {
  constexpr T kTiny = std::numeric_limits<T>::denorm_min();
  constexpr int kLen = 29;
  for (T special : {T{0}, -T{0}, 3 * kTiny, -kTiny, kInfinity<T>, -kInfinity<T>, kNan<T>, -kNan<T>, T{-1}}) {
    for (int offset = 0; offset < 32; offset += sizeof(T)) {
      const GuardedArray<T> src(kLen, AtOffset(offset)), dst(kLen, AtOffset(offset));
      for (int at = 0; at < kLen; ++at) {
        std::vector<T> want(kLen);
        // Element i is 2^(2i - 30) with root 2^(i - 15). The assignment inside the call refills
        // src on every round, which is needed because the in-place call of the round before left
        // roots there.
        for (int i = 0; i < kLen; ++i) want[i] = std::sqrt(src[i] = i == at ? special : std::ldexp(T{1}, 2 * i - 30));
        // Neither -0.0 nor a NaN of either sign compares below 0, so just -kTiny, -infinity and -1
        // are to warn.
        const VekResult warning = special < 0 ? vekResultNegativeSqrtArg : vekResultOk;
        const uint32_t after = MxcsrAfter(word, [&] {
          EXPECT_EQ(root(src.data(), dst.data(), kLen), warning);
          // This has to follow the out-of-place call, which still needs src unchanged.
          EXPECT_EQ(inPlace(src.data(), kLen), warning);
        });
        // The control bits must come back as they were and invalid must stay clear, even for
        // negative elements; the other flags are not looked at.
        ASSERT_EQ(after & (mxcsr::kControl | mxcsr::kInvalidFlag), word);
        ASSERT_TRUE(SameValues(dst, want));
        ASSERT_TRUE(SameValues(src, want));
      }
    }
  }
}

TEST(Sqrt, SpecialValuesAnywhere) {
  // With its mask bit cleared, an invalid operation under the caller's word would trap at once
  // instead of leaving a flag to inspect.
  ExpectSpecialValues(veksSqrt_32f, veksSqrt_32f_I, mxcsr::kDefault & ~mxcsr::kInvalidMask);
  ExpectSpecialValues(veksSqrt_64f, veksSqrt_64f_I, mxcsr::kDefault);
}

TEST(Sqrt, OnlyTheGroupOfASpecialValueFallsBack) {
  // Five floats after offset 12 end at byte 32, so the 40 groups of 16 that follow start on a
  // 32-byte boundary.
  constexpr int kHead = 5, kLen = kHead + 16 * 40;
  const auto values = Generate<float>(kLen, Ordinary<float>);
  const auto roots = [&](bool inPlace, int at, float special) {
    const GuardedArray<float> src(values, AtOffset(12)), dst(kLen, AtOffset(12));
    src[at] = special;
    inPlace ? veksSqrt_32f_I(src.data(), kLen) : veksSqrt_32f(src.data(), dst.data(), kLen);
    return (inPlace ? src : dst).Values();
  };
  // Writing values[0] over itself changes nothing, so this is the function's own output for
  // ordinary data. The elements outside the affected group are compared with it, not with
  // std::sqrt.
  const auto approximated = roots(false, 0, values[0]);
  for (int first = kHead; first < kLen; first += 16) {
    // Zero makes its group fall back out of place. The subnormal 1e-40 does so in place, but not
    // out of place.
    for (auto [inPlace, special, fallsBack] :
         {std::tuple(false, 0.0f, true), {false, 1e-40f, false}, {true, 1e-40f, true}}) {
      auto want = approximated;
      // The whole group gets exact roots first; the planted element is overwritten afterwards,
      // since values still holds the ordinary number at its position.
      if (fallsBack) std::transform(&values[first], &values[first] + 16, &want[first], kRoot);
      want[first + 9] = std::sqrt(special);
      ASSERT_TRUE(SameValues(roots(inPlace, first + 9, special), want));
    }
  }
}

// Finite elements of every size. In single precision, those whose squares vanish are left out.
template <class Z>
Z AnyFinite(Random& random) {
  for (;;) {
    const Z z = Mixed<Z>(random);
    // A size of 8 bytes means single precision. At 2^-73 the square is 2^-146, close to the
    // smallest subnormal 2^-149, so elements with both parts below it are drawn again.
    const bool vanishes = sizeof(Z) == 8 && std::max(std::abs(z.re), std::abs(z.im)) < 0x1p-73;
    if (std::isfinite(z.re) && std::isfinite(z.im) && !vanishes) return z;
  }
}

template <class Z>
std::complex<long double> PrincipalRoot(Z z) {
  // The sign of a zero imaginary part is dropped, which picks the upper side of the cut: {-4,
  // -0.0} has the root {0, 2}, not {0, -2}.
  return std::sqrt(std::complex<long double>(z.re, z.im == 0 ? 0 : z.im));
}

TEST(Sqrt, ComplexOverTheWholeRange) {
  const auto oracle = []<class Z>(Z z) {
    return Z{Part<Z>(PrincipalRoot(z).real()), Part<Z>(PrincipalRoot(z).imag())};
  };
  const auto close = []<class Z>(Z got, Z want) {
    // The error of each part is measured against the length of the whole root, so a part much
    // smaller than the other may have a larger relative error. For the root {3, 4} in single
    // precision both parts may be off by 2.5e-6.
    const long double bound = (sizeof(Z) == 8 ? 5e-7 : 5e-16) * hypotl(want.re, want.im);
    return std::abs(got.re - want.re) <= bound && std::abs(got.im - want.im) <= bound;
  };
  SweepUnary(veksSqrt_32fc, veksSqrt_32fc_I, oracle, close, &AnyFinite<Vek32fc>);
  SweepUnary(veksSqrt_64fc, veksSqrt_64fc_I, oracle, close, &AnyFinite<Vek64fc>);
  // The real part is negative and the exponents run from the smallest subnormal double to the
  // largest finite power. The oracle sees z after ldexp has rounded it, so the inexact 1.5 *
  // 2^-1074 does no harm.
  for (int exponent = -1074; exponent < 1024; ++exponent) {
    Vek64fc z{std::ldexp(-1.0, exponent), std::ldexp(1.5, exponent)}, root;
    veksSqrt_64fc(&z, &root, 1);
    ASSERT_TRUE(close(root, oracle(z))) << exponent;
    // Single precision takes part only where 1.5 * 2^exponent is finite, up to 127, and where
    // squares do not vanish, from -73.
    if (exponent < -73 || exponent > 127) continue;
    Vek32fc single{float(z.re), float(z.im)}, singleRoot;
    veksSqrt_32fc(&single, &singleRoot, 1);
    ASSERT_TRUE(close(singleRoot, oracle(single))) << exponent;
  }
}

// Two finite parts whose bits OR to those of a signalling NaN, such as 164.6 and 1.1, are common at ordinary sizes: a
// few in a hundred of these. Where a block holds an element whose root's square underflows, such as 1e-170, its
// parts are tested for zero: every seventh element is one, so that such pairs meet that test. No finite element raises
// invalid.
TEST(Sqrt, ComplexFiniteDataRaisesNoInvalid) {
  const auto part = [](Random& random) {
    const double magnitude = std::ldexp(Uniform<double>(1, 2)(random), std::uniform_int_distribution(-9, 8)(random));
    return random() % 2 ? -magnitude : magnitude;
  };
  std::vector<Vek64fc> doubles = Generate<Vek64fc>(1 << 14, [&](Random& random) {
    return Vek64fc{part(random), part(random)};
  });
  // Narrowed to float below, 1e-170 becomes 0, so every seventh single is {0, -0.0}.
  for (size_t n = 1; n < doubles.size(); n += 7) doubles[n] = {1e-170, -1e-170};
  doubles[0] = {164.6, 1.1};
  std::vector<Vek32fc> singles;
  for (const Vek64fc z : doubles) singles.push_back({float(z.re), float(z.im)});
  const int len = doubles.size();
  for (const uint32_t word : kCallerModes) {
    SCOPED_TRACE(testing::Message() << std::hex << "MXCSR " << word);
    // The in-place copies are made anew for each mode; otherwise later modes would take roots of
    // roots.
    std::vector<Vek64fc> doubleRoots(len), doublesInPlace = doubles;
    std::vector<Vek32fc> singleRoots(len), singlesInPlace = singles;
    const auto raised = [&](auto call) { return MxcsrAfter(word, call) & mxcsr::kInvalidFlag; };
    EXPECT_FALSE(raised([&] { veksSqrt_64fc(doubles.data(), doubleRoots.data(), len); }));
    EXPECT_FALSE(raised([&] { veksSqrt_64fc_I(doublesInPlace.data(), len); }));
    EXPECT_FALSE(raised([&] { veksSqrt_32fc(singles.data(), singleRoots.data(), len); }));
    EXPECT_FALSE(raised([&] { veksSqrt_32fc_I(singlesInPlace.data(), len); }));
  }
}

// The root of zero is zero, and the smaller part's division is not made for it: no divide-by-zero, wherever it lies.
TEST(Sqrt, ComplexZeroRaisesNoDivideByZero) {
  for (int len = 1; len <= 12; ++len) {
    for (int zero = 0; zero < len; ++zero) {
      std::vector<Vek64fc> src(len, {4, 1}), dst(len);
      src[zero] = {0, 0};
      EXPECT_EQ(
          MxcsrAfter(mxcsr::kDefault, [&] { veksSqrt_64fc(src.data(), dst.data(), len); }) & mxcsr::kZeroDivideFlag, 0u)
          << len << ", zero at " << zero;
      // The joined bits are 0 only if both parts are +0.0, since -0.0 has its top bit set.
      EXPECT_EQ(std::bit_cast<uint64_t>(dst[zero].re) | std::bit_cast<uint64_t>(dst[zero].im), 0u);
    }
  }
}

TEST(Sqrt, ComplexSpecialValues) {
  // Parts as small as 2^-74 come out as zero but keep the sign of a non-zero imaginary part, and a
  // NaN in one part spreads to both.
  std::vector<Vek32fc> singles = {{0, -0.0f}, {0x1p-74f, 0}, {0, -0x1p-80f}, {kNan<float>, 1}};
  veksSqrt_32fc_I(singles.data(), singles.size());
  EXPECT_TRUE(SameValues(singles, std::vector<Vek32fc>{{0, 0}, {0, 0}, {0, -0.0f}, {kNan<float>, kNan<float>}}));
  std::vector<Vek64fc> doubles = {{0, -0.0}, {-4, -0.0}, {kInfinity<double>, -1}, {1, kNan<double>}};
  veksSqrt_64fc_I(doubles.data(), doubles.size());
  EXPECT_TRUE(SameValues(
      doubles, std::vector<Vek64fc>{{0, 0}, {0, 2}, {kInfinity<double>, -0.0}, {kNan<double>, kNan<double>}}));
}

// Elements at the ends of the range, in every caller mode: huge ones, whose squares would overflow though their roots
// are finite, which raise no overflow; ones whose larger half has a square just above the normal range and whose
// smaller half's square lies below it, which a flush must not drop; and both parts below 2^-128, which give zero.
TEST(Sqrt, ComplexEdgesOfTheRangeInEveryMode) {
  const auto close = []<class Z>(Z got, Z z) {
    const std::complex<long double> want = PrincipalRoot(z);
    const long double bound = (sizeof(Z) == 8 ? 5e-7 : 5e-16) * std::abs(want);
    return std::abs(got.re - want.real()) <= bound && std::abs(got.im - want.imag()) <= bound;
  };
  // For example, 2^-62 squares to 2^-124, above the smallest normal 2^-126, while 2^-66 squares to
  // 2^-132, below it.
  const std::vector<Vek32fc> singles = {
      {1e30f, 1e30f}, {-0x1.fp127f, 0x1p64f}, {0x1p-62f, 0x1p-66f}, {-0x1p-62f, -0x1p-64f}};
  const std::vector<Vek64fc> doubles = {
      {1e300, 1e300}, {0x1p512, -0x1.fp1023}, {0x1p-510, 0x1p-514}, {-0x1p-510, 0x1p-512}};
  for (const uint32_t word : kCallerModes) {
    SCOPED_TRACE(testing::Message() << std::hex << "MXCSR " << word);
    for (const Vek32fc z : singles) {
      Vek32fc root;
      EXPECT_EQ(MxcsrAfter(word, [&] { veksSqrt_32fc(&z, &root, 1); }) & mxcsr::kOverflowFlag, 0u) << z.re;
      EXPECT_TRUE(close(root, z)) << z.re << ", " << z.im << " gives " << root.re << ", " << root.im;
    }
    for (const Vek64fc z : doubles) {
      Vek64fc root = z;
      EXPECT_EQ(MxcsrAfter(word, [&] { veksSqrt_64fc_I(&root, 1); }) & mxcsr::kOverflowFlag, 0u) << z.re;
      EXPECT_TRUE(close(root, z)) << z.re << ", " << z.im << " gives " << root.re << ", " << root.im;
    }
    std::vector<Vek32fc> tiny = {{-0x1p-149f, 0x1p-149f}, {0x1p-129f, 0x1p-140f}};
    MxcsrAfter(word, [&] { veksSqrt_32fc_I(tiny.data(), tiny.size()); });
    EXPECT_TRUE(SameValues(tiny, std::vector<Vek32fc>{{0, 0}, {0, 0}}));
  }
}

constexpr auto kScaledRoot = []<class T>(T x, int scaleFactor) { return ScaledRoot<T>(x, scaleFactor); };

TEST(Sqrt, ScaledIsExactForEveryInput) {
  ExpectScaled(veksSqrt_8u_Sfs, EveryValue<uint8_t>(), ScaleRange(-9, 6), kScaledRoot);
  ExpectScaled(veksSqrt_16s_Sfs, EveryValue<int16_t>(), ScaleRange(-16, 10), kScaledRoot);
  ExpectScaled(veksSqrt_16u_Sfs, EveryValue<uint16_t>(), ScaleRange(-17, 10), kScaledRoot);
  // The oracle stays the same under upward rounding: the caller's rounding mode must not show in
  // the results.
  ExpectScaled(veksSqrt_16u_Sfs, EveryValue<uint16_t>(), {-8, -2, 1}, kScaledRoot, mxcsr::kUpward);
  SweepScaled(veksSqrt_8u_Sfs, veksSqrt_8u_ISfs, {-2, 1}, kScaledRoot);
  SweepScaled(veksSqrt_16s_Sfs, veksSqrt_16s_ISfs, {-5, 1}, kScaledRoot);
  SweepScaled(veksSqrt_16u_Sfs, veksSqrt_16u_ISfs, {-9, 0}, kScaledRoot);
}

TEST(Sqrt, ScaledFrom32BitsIsExact) {
  auto values = Generate<int32_t>(4000, Mixed<int32_t>);
  // A root passes r + 0.5 at r*r + r + 0.25, so r*r + r is the last integer nearer to r and the
  // next one belongs to r + 1: 12 gives 3 and 13 gives 4. With r at most 46340 the sums fit in an
  // int.
  for (int r = 1; r <= 46340; r += r < 100 ? 1 : 97) values.insert(values.end(), {r * r, r * r + r, r * r + r + 1});
  // Here r is an odd multiple of 2^shift, so dividing it by 2^(shift + 1) leaves a half. At factor
  // 1, 9 gives the tie 1.5, and 8 and 10 fall on either side of it.
  for (int shift = 0; shift < 16; ++shift)
    for (int r = 1 << shift; r <= 46340 && r < 8 << shift; r += 2 << shift)
      values.insert(values.end(), {r * r - 1, r * r, r * r + 1});
  ExpectScaled(veksSqrt_32s16s_Sfs, values, ScaleRange(-16, 18), ScaledRoot<int16_t>);
  ExpectScaled(veksSqrt_32s16s_Sfs, values, {-3, 0, 1}, ScaledRoot<int16_t>, mxcsr::kDownward);
  const auto oracle = [](int32_t x) { return ScaledRoot<int16_t>(x, 1); };
  SWEEP_WITH(kAnyAddress, veksSqrt_32s16s_Sfs, oracle, In(), Out(), Len(), 1);
}

TEST(Sqrt, ScaledWarnsOfANegativeElementAtEveryScale) {
  for (int scaleFactor : {INT_MIN, -4, 0, 3, 17}) {
    for (auto [at, value] : {std::pair(0, -1), {12, -5}, {36, INT16_MIN}, {5, 0}}) {
      std::vector<int16_t> shorts(37, 200);
      shorts[at] = value;
      // Copied before the in-place call below replaces the shorts with their roots.
      const std::vector<int32_t> ints(shorts.begin(), shorts.end());
      const VekResult warning = value < 0 ? vekResultNegativeSqrtArg : vekResultOk;
      EXPECT_EQ(veksSqrt_16s_ISfs(shorts.data(), shorts.size(), scaleFactor), warning);
      EXPECT_EQ(veksSqrt_32s16s_Sfs(ints.data(), shorts.data(), ints.size(), scaleFactor), warning);
    }
  }
  // As a signed short these bits would be negative; the unsigned form must not warn.
  uint16_t large = 40000;
  EXPECT_EQ(veksSqrt_16u_ISfs(&large, 1, 0), vekResultOk);
}

Vek16sc ScaledComplexRoot(Vek16sc z, int scaleFactor) {
  if (scaleFactor == 0) {
    // The parts are sqrt((m + re) / 2) and sqrt((m - re) / 2), so {3, 4} gives m = 5 and the root
    // {2, 1}. Rounding m first is harmless: a part passes k + 0.5 where m + re or m - re passes
    // 2k^2 + 2k + 0.5, midway between integers.
    const int magnitude = ScaledRoot<int32_t>(PowerOf(z), 0);
    const int16_t im = ScaledRoot<int16_t>((magnitude - z.re + 1) / 2, 0);
    return {ScaledRoot<int16_t>((magnitude + z.re + 1) / 2, 0), int16_t(z.im < 0 ? -im : im)};
  }
  // The clamp lets INT_MIN be negated and changes no result: the largest part, about 199, is 0
  // after 2^-40, and the smallest non-zero one, about 1 / 362, saturates long before 2^40.
  const auto root = PrincipalRoot(z) * ldexpl(1, -std::clamp(scaleFactor, -40, 40));
  return {Saturated<int16_t>(llrintl(root.real())), Saturated<int16_t>(llrintl(root.imag()))};
}

TEST(Sqrt, ScaledComplex) {
  const auto values = Generate<Vek16sc>(5000, Mixed<Vek16sc>);
  ExpectScaled(veksSqrt_16sc_Sfs, values, {INT_MIN, -1000, -24, -7, -1, 0, 1, 8, 9, INT_MAX}, ScaledComplexRoot);
  // The imaginary part of the first root, -0.0035355, becomes -29658 at 2^23 and just fits, while
  // its real part saturates; both parts of the second saturate, in opposite directions.
  ExpectScaled(veksSqrt_16sc_Sfs, std::vector<Vek16sc>{{20000, -1}, {-32768, -32768}}, {-23}, ScaledComplexRoot);
  SweepScaled(veksSqrt_16sc_Sfs, veksSqrt_16sc_ISfs, {0, -2}, ScaledComplexRoot);
}

}  // namespace
}  // namespace vek::test

#include "veks/window.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "gen/bessel.h"
#include "tests/gen/parts.h"
#include "tests/gen/window_oracles.h"
#include "tests/support/fp_state.h"
#include "tests/support/zero_pages.h"
#include "vecmath/dispatch.h"

#define FORMS(name, type) name##_##type, name##_##type##_I
#define FOR_ALL_TYPES(check, name, ...)  \
  check(FORMS(name, 16s), __VA_ARGS__);  \
  check(FORMS(name, 16sc), __VA_ARGS__); \
  check(FORMS(name, 32f), __VA_ARGS__);  \
  check(FORMS(name, 32fc), __VA_ARGS__); \
  check(FORMS(name, 64f), __VA_ARGS__);  \
  check(FORMS(name, 64fc), __VA_ARGS__)

namespace vek::test {
namespace {

struct Shape {
  std::function<long double(int n, int len, long double alpha)> weight;
  std::function<double(int len)> alpha = [](int) { return 0; };
  std::vector<int> moreLengths = {100, 999, 1000};
  int minLength = 3;
  double singleError = 4e-5, doubleError = 1e-10, complexDoubleError = doubleError;
};

// Out of place, on one array, and in place, against the defining formula.
template <class T, class... Alpha>
void CheckShape(VekResult (*apply)(const T*, T*, int, Alpha...), VekResult (*inPlace)(T*, int, Alpha...),
                const Shape& shape) {
  const double scale = ByPart<T>(32767, 1, 1);
  const double tolerance = ByPart<T>(1 + scale * shape.singleError, shape.singleError,
                                     ComplexElement<T> ? shape.complexDoubleError : shape.doubleError);
  std::vector<int> lengths = shape.moreLengths;
  for (int len = shape.minLength; len <= 35; ++len) lengths.push_back(len);
  for (int len : lengths) {
    const std::vector<T> signal = Generate(len, Uniform<T>(-scale, scale), len);
    const long double alpha = (0 + ... + static_cast<Alpha>(shape.alpha(len)));
    Numbers want = PartsOf(signal);
    for (size_t i = 0; i < want.size(); ++i) want[i] *= shape.weight(i / kParts<T>, len, alpha);
    const auto expected = [&](int i) { return want[i]; };

    for (Placement placement : {kAtPageEnd, AtOffset(0), AtOffset(1), AtOffset(8), AtOffset(20), AtOffset(28)}) {
      SCOPED_TRACE(testing::Message() << sizeof(Part<T>) << "-byte parts, " << kParts<T> << " of them, "
                                      << placement.Describe());
      GuardedArray<T> src(signal), dst(len, placement), same(signal, placement), srcDst(signal, placement);
      ASSERT_EQ(apply(src.data(), dst.data(), len, static_cast<Alpha>(alpha)...), vekResultOk);
      ASSERT_EQ(apply(same.data(), same.data(), len, static_cast<Alpha>(alpha)...), vekResultOk);
      ASSERT_EQ(inPlace(srcDst.data(), len, static_cast<Alpha>(alpha)...), vekResultOk);
      ASSERT_TRUE(SameValues(src.Values(), signal));
      for (auto* result : {&dst, &same, &srcDst}) ASSERT_TRUE(Follows(PartsOf(result->Values()), expected, tolerance));
    }
  }

  T x[4] = {};
  EXPECT_EQ(apply(nullptr, x, 4, Alpha{}...), vekResultNullPointer);
  EXPECT_EQ(apply(x, nullptr, 4, Alpha{}...), vekResultNullPointer);
  EXPECT_EQ(inPlace(x, shape.minLength - 1, Alpha{}...), vekResultBadLength);
  EXPECT_EQ(inPlace(nullptr, 0, Alpha{}...), shape.minLength == 4 ? vekResultBadLength : vekResultNullPointer);
}

Shape KaiserShape(double beta) {
  const double error = KaiserError(beta);
  return {KaiserWeight, [=](int len) { return 2 * beta / std::max(len - 1, 1); }, {301}, 1, error, error};
}

template <class T, class... Alpha>
std::vector<T> Applied(VekResult (*apply)(const T*, T*, int, Alpha...), std::vector<T> signal,
                       std::type_identity_t<Alpha>... alpha) {
  std::vector<T> result(signal.size());
  EXPECT_EQ(apply(signal.data(), result.data(), signal.size(), alpha...), vekResultOk);
  return result;
}

using Shorts = std::vector<int16_t>;

TEST(Window, Bartlett) {
  Shape shape = {[](int n, int len, long double) { return 1 - std::abs(2.0L * n / (len - 1) - 1); }};
  shape.complexDoubleError = 1e-7;
  for (int threshold : {64, 96, 160, 216, 224, 576, 928})
    shape.moreLengths.insert(shape.moreLengths.end(), {threshold, threshold + 1});
  for (int len = 930; len < 964; len += 3) shape.moreLengths.push_back(len);  // The ways for a long half to end.
  FOR_ALL_TYPES(CheckShape, veksWinBartlett, shape);
}

// Each weight is the rounded sum of a stride and the weight that many samples before it.
TEST(Window, BartlettAccumulatesOnTheLanesOfItsForm) {
  for (auto [len, lanes] : {std::pair{18, 1}, {576, 4}, {577, 8}, {928, 8}, {929, 16}}) {
    std::vector<float> w(len, 1);
    ASSERT_EQ(veksWinBartlett_32f_I(w.data(), len), vekResultOk);
    const int margin = lanes == 1 ? 1 : 20;  // The runs before and after the blocks.
    for (int k = margin; k + lanes < len / 2 - margin; ++k)
      ASSERT_EQ(w[k + lanes], w[k] + lanes * (2.0f / (len - 1))) << k << " of " << len;
  }
}

TEST(Window, Blackman) {
  FOR_ALL_TYPES(CheckShape, veksWinBlackman, Shape{Blackman, [](int) { return -0.3; }});
  FOR_ALL_TYPES(CheckShape, veksWinBlackmanStd,
                Shape{[](int n, int len, long double) { return Blackman(n, len, -0.16L); }});
  Shape optimal = {[](int n, int len, long double) { return Blackman(n, len, -0.5L / (1 + Cosine(1, len))); }};
  optimal.minLength = 4;
  FOR_ALL_TYPES(CheckShape, veksWinBlackmanOpt, optimal);
}

// The standard and the optimal windows are the parametric one at their alpha, and the sums and products of alpha,
// like alpha = -(0.5/cos(π/(N-1)))² itself, round in the caller's mode, as for any alpha the caller gives.
TEST(Window, BlackmanAlphaRoundsInTheCallersMode) {
  constexpr int kLen = 9;
  const std::vector<double> ones(kLen, 1);
  double cosine = 3.141592653589793 / (kLen - 1);
  VecMathDispatchCosHi_64f(&cosine, &cosine, 1);
  for (const uint32_t rounding : {mxcsr::kDownward, mxcsr::kUpward, mxcsr::kTowardZero}) {
    std::vector<double> standard(kLen), optimal(kLen), wantStandard(kLen), wantOptimal(kLen);
    std::vector<float> standard32(kLen), wantStandard32(kLen);
    const std::vector<float> ones32(kLen, 1);
    RunUnderMxcsr(mxcsr::kDefault | rounding, [&] {
      volatile double root = 0.5 / cosine, square = root * root, standardAlpha = -0.16;
      volatile float standardAlpha32 = -0.16f;
      veksWinBlackman_64f(ones.data(), wantOptimal.data(), kLen, -square);
      veksWinBlackmanOpt_64f(ones.data(), optimal.data(), kLen);
      veksWinBlackman_64f(ones.data(), wantStandard.data(), kLen, standardAlpha);
      veksWinBlackmanStd_64f(ones.data(), standard.data(), kLen);
      veksWinBlackman_32f(ones32.data(), wantStandard32.data(), kLen, standardAlpha32);
      veksWinBlackmanStd_32f(ones32.data(), standard32.data(), kLen);
    });
    EXPECT_TRUE(IdenticalBits(optimal, wantOptimal)) << rounding;
    EXPECT_TRUE(IdenticalBits(standard, wantStandard)) << rounding;
    EXPECT_TRUE(IdenticalBits(standard32, wantStandard32)) << rounding;
  }
}

TEST(Window, HammingAndHann) {
  FOR_ALL_TYPES(CheckShape, veksWinHamming,
                Shape{[](int n, int len, long double) { return 0.54L - 0.46L * Cosine(n, len); }});
  FOR_ALL_TYPES(CheckShape, veksWinHann, Shape{[](int n, int len, long double) { return (1 - Cosine(n, len)) / 2; }});
}

TEST(Window, Kaiser) {
  for (double beta : {2.5, -9.0, 37.9}) {
    FOR_ALL_TYPES(CheckShape, veksWinKaiser, KaiserShape(beta));
  }
  // On each side of the end of single precision's range.
  for (double beta : {87.9, 89.0, 307.0}) {
    CheckShape(FORMS(veksWinKaiser, 16s), KaiserShape(beta));
    CheckShape(FORMS(veksWinKaiser, 16sc), KaiserShape(beta));
    CheckShape(FORMS(veksWinKaiser, 64f), KaiserShape(beta));
  }
}

// The last block of four pairs starts below the centre and ends past it, where twice its start passes INT_MAX.
TEST(LargeWindow, KaiserCountsPositionsPastIntMax) {
  constexpr int kEdge = 64;
  constexpr double kBeta = 20;
  for (int len : {INT_MAX - 3, INT_MAX}) {
    SCOPED_TRACE(len);
    const double alpha = 2 * kBeta / (len - 1.0);
    const Shape shape = KaiserShape(kBeta);
    const ZeroPages memory(size_t(len) * sizeof(int16_t));
    int16_t* x = memory.As<int16_t>();
    const int64_t centre = len / 2;
    std::vector<int64_t> checked;
    for (int64_t n = 0; n < kEdge; ++n)
      for (int64_t at : {n, centre - kEdge / 2 + n, len - 1 - n}) checked.push_back(at);
    for (int64_t n : checked) x[n] = 30000;
    ASSERT_EQ(veksWinKaiser_16s_I(x, len, static_cast<float>(alpha)), vekResultOk);
    const long double tolerance = 1 + 32767 * shape.singleError;
    for (int64_t n : checked) {
      // The window is symmetric, so the weight of sample n is that of its mirror.
      const int64_t near = std::min(n, len - 1 - n);
      const long double want = 30000 * SeriesI0(alpha * std::sqrt(near * (len - 1.0L - near))) /
                               SeriesI0(static_cast<long double>(alpha) * (len - 1) / 2);
      ASSERT_LE(std::abs(x[n] - want), tolerance) << "sample " << n;
    }
  }
}

TEST(Window, KaiserLimits) {
  std::vector<float> x(77);
  std::vector<double> y(617);
  EXPECT_EQ(veksWinKaiser_32f_I(x.data(), 77, 1), vekResultOk);
  EXPECT_EQ(veksWinKaiser_32f_I(x.data(), 77, -std::nextafter(1.0f, 2.0f)), vekResultKaiserAlphaTooLarge);
  EXPECT_EQ(veksWinKaiser_64f_I(y.data(), 617, 1), vekResultOk);
  EXPECT_EQ(veksWinKaiser_64f_I(y.data(), 617, 1.000001), vekResultKaiserAlphaTooLarge);
  EXPECT_EQ(Applied(veksWinKaiser_32f, {7}, INFINITY), std::vector<float>{7});
  EXPECT_EQ(Applied(veksWinKaiser_64f, Noise<double>(21), 0), Noise<double>(21));
  // Two samples take alpha up to twice the limit.
  EXPECT_EQ(veksWinKaiser_32f_I(x.data(), 2, -76), vekResultOk);
  EXPECT_EQ(veksWinKaiser_32f_I(x.data(), 2, std::nextafter(76.0f, 77.0f)), vekResultKaiserAlphaTooLarge);
  EXPECT_EQ(veksWinKaiser_64f_I(y.data(), 2, 616), vekResultOk);
  EXPECT_EQ(veksWinKaiser_64f_I(y.data(), 2, -std::nextafter(616.0, 617.0)), vekResultKaiserAlphaTooLarge);
}

// A window refuses a NaN alpha of either sign, signalling ones too, and Kaiser an infinite or huge one, whose beta
// would overflow, with refusal in every form from the shortest length it takes, before it writes anything or raises a
// flag. Kaiser takes one sample, and
// copies it whatever alpha is, raising nothing.
template <class T, class Alpha>
void ExpectAlphasRefused(VekResult (*apply)(const T*, T*, int, Alpha), VekResult (*applyInPlace)(T*, int, Alpha),
                         std::initializer_list<double> quietAlphas, VekResult refusal, int shortest) {
  const std::pair refused(refusal, 0u), copied(vekResultOk, 0u);
  std::vector<Alpha> alphas(quietAlphas.begin(), quietAlphas.end());
  if constexpr (sizeof(Alpha) == 4)
    for (uint32_t bits : {0x7f800001u, 0xff812345u, 0x7fbfffffu}) alphas.push_back(std::bit_cast<Alpha>(bits));
  if constexpr (sizeof(Alpha) == 8)
    for (uint64_t bits : {0x7ff0000000000001u, 0xfff0123456789abcu, 0x7ff7ffffffffffffu})
      alphas.push_back(std::bit_cast<Alpha>(bits));
  const auto bytes = [](const std::vector<T>& v) {
    std::vector<uint8_t> b(v.size() * sizeof(T));
    std::memcpy(b.data(), v.data(), b.size());
    return b;
  };
  const auto filled = [&](int len, uint8_t byte) {
    std::vector<T> v(len);
    std::memset(v.data(), byte, len * sizeof(T));
    return v;
  };
  for (const Alpha alpha : alphas) {
    using Bits = std::conditional_t<sizeof(Alpha) == 4, uint32_t, uint64_t>;
    SCOPED_TRACE(testing::Message() << "alpha " << alpha << std::hex << ", bits " << std::bit_cast<Bits>(alpha));
    for (int len : {shortest, 5, 40}) {
      std::vector<T> src = filled(len, 0x11), dst = filled(len, 0x22);
      EXPECT_EQ(ResultAndFlags([&] { return apply(src.data(), dst.data(), len, alpha); }), refused) << len;
      EXPECT_EQ(ResultAndFlags([&] { return apply(src.data(), src.data(), len, alpha); }), refused) << len;
      EXPECT_EQ(ResultAndFlags([&] { return applyInPlace(dst.data(), len, alpha); }), refused) << len;
      EXPECT_EQ(bytes(src), bytes(filled(len, 0x11)));
      EXPECT_EQ(bytes(dst), bytes(filled(len, 0x22)));
    }
    if (shortest > 1) continue;
    std::vector<T> one = filled(1, 0x33), copy = filled(1, 0);
    EXPECT_EQ(ResultAndFlags([&] { return apply(one.data(), copy.data(), 1, alpha); }), copied);
    EXPECT_EQ(ResultAndFlags([&] { return applyInPlace(one.data(), 1, alpha); }), copied);
    EXPECT_EQ(bytes(copy), bytes(one));
    EXPECT_EQ(bytes(one), bytes(filled(1, 0x33)));
  }
}

TEST(Window, KaiserRefusesANanOrHugeAlpha) {
  FOR_ALL_TYPES(ExpectAlphasRefused, veksWinKaiser,
                {double(NAN), -double(NAN), double(INFINITY), DBL_MAX, -1e307, FLT_MAX, -1e38},
                vekResultKaiserAlphaTooLarge, 2);
}

// Blackman takes any other alpha, infinities too, and checks the length first.
TEST(Window, BlackmanRefusesANanAlpha) {
  FOR_ALL_TYPES(ExpectAlphasRefused, veksWinBlackman, {double(NAN), -double(NAN)}, vekResultBadArgument, 3);
  std::vector<float> x(2, 1);
  EXPECT_EQ(veksWinBlackman_32f_I(x.data(), 2, NAN), vekResultBadLength);
  EXPECT_EQ(veksWinBlackman_32f_I(x.data(), 2, -INFINITY), vekResultBadLength);
  EXPECT_EQ(Applied(veksWinBlackman_64f, {1, 1, 1}, -INFINITY), (std::vector<double>{0, 1, 0}));
}

TEST(Window, BesselApproximations) {
  EXPECT_EQ(gen::BesselI0Std_64f(0), 1);
  EXPECT_EQ(gen::BesselI0Hi_64f(0), 0.9999999985);
  EXPECT_NEAR(gen::BesselI0Std_64f(1), 1.266065848, 1e-9);
  EXPECT_NEAR(gen::BesselI0Std_64f(3.75), 9.118945994, 1e-9);
  EXPECT_NEAR(gen::BesselI0Hi_64f(1), 1.266065879, 1e-9);
  EXPECT_NEAR(gen::BesselI0Hi_64f(4), 11.30185944, 1e-8);
  EXPECT_NEAR(gen::BesselI0Hi_64f(5), 27.23979582, 1e-8);

  // The lanes have an exponential of their own, and must agree with the library's.
  for (double x = 0.1; x < 308; x *= 1.1) {
    simd::Vec<double> lanes;
    const uint32_t flags = MxcsrAfter(mxcsr::kDefault, [&] { lanes = gen::BesselI0(simd::Vec<double>{0, x, 4, 1}); });
    EXPECT_EQ(flags & mxcsr::kFlags & ~mxcsr::kPrecisionFlag, 0u);
    EXPECT_NEAR(lanes[1] / gen::BesselI0Hi_64f(x), 1, 1e-14) << x;
  }
}

TEST(Window, SixteenBitRounding) {
  EXPECT_EQ(Applied(veksWinBartlett_16s, {100, 101, 102, 103, 104}), (Shorts{0, 50, 102, 52, 0}));
  EXPECT_EQ(Applied(veksWinHann_16s, {7, 3, -9, 5, 7}), (Shorts{0, 2, -9, 2, 0}));
  EXPECT_EQ(Applied(veksWinHamming_16s, {12, 5, -32768}), (Shorts{0, 5, -2621}));
  EXPECT_EQ(Applied(veksWinBlackmanStd_16s, Shorts(4, 10000)), (Shorts{0, 6300, 6300, 0}));
  RunUnderMxcsr(mxcsr::kMasks | mxcsr::kUpward, [] {
    EXPECT_EQ(Applied(veksWinBartlett_16s, {100, 101, 102, -103, 104}), (Shorts{0, 51, 102, -51, 0}));
  });
}

// Products beyond even 32 bits keep their sign, in a block and singly, real and complex, and saturate without raising
// invalid.
TEST(Window, SixteenBitProductsSaturateQuietly) {
  Shorts loud(13, 30000), want(13, 32767);
  loud[3] = -30000, want[3] = -32768, want[6] = 30000, want[0] = want[12] = 0;
  std::vector<Vek16sc> loudPairs(13, {30000, -30000}), wantPairs(13, {32767, -32768});
  loudPairs[3] = {-30000, 0}, wantPairs[3] = {-32768, 0}, wantPairs[6] = {30000, -30000};
  wantPairs[0] = wantPairs[12] = {0, 0};
  for (const float alpha : {30000.0f, 1e6f, 4.2e6f, 3e38f}) {
    SCOPED_TRACE(alpha);
    Shorts inPlace = loud;
    std::vector<Vek16sc> pairsInPlace = loudPairs;
    const uint32_t after = MxcsrAfter(mxcsr::kDefault, [&] {
      EXPECT_EQ(Applied(veksWinBlackman_16s, loud, alpha), want);
      EXPECT_EQ(veksWinBlackman_16s_I(inPlace.data(), 13, alpha), vekResultOk);
      const std::vector<Vek16sc> pairs = Applied(veksWinBlackman_16sc, loudPairs, alpha);
      EXPECT_EQ(veksWinBlackman_16sc_I(pairsInPlace.data(), 13, alpha), vekResultOk);
      for (int n = 0; n < 13; ++n) {
        EXPECT_EQ(std::pair(pairs[n].re, pairs[n].im), std::pair(wantPairs[n].re, wantPairs[n].im)) << n;
        EXPECT_EQ(std::pair(pairsInPlace[n].re, pairsInPlace[n].im), std::pair(wantPairs[n].re, wantPairs[n].im)) << n;
      }
    });
    EXPECT_EQ(inPlace, want);
    EXPECT_FALSE(after & mxcsr::kInvalidFlag);
  }
  // With the largest alpha a weight overflows where the rotated sin²φ rounds above 1; a zero sample stays zero.
  for (const int len : {100, 1000, 1777}) {
    const std::vector<Vek16sc> silence(len, {0, 0});
    const uint32_t after = MxcsrAfter(mxcsr::kDefault, [&] {
      const std::vector<Vek16sc> pairs = Applied(veksWinBlackman_16sc, silence, FLT_MAX);
      EXPECT_TRUE(std::all_of(pairs.begin(), pairs.end(), [](Vek16sc z) { return z.re == 0 && z.im == 0; })) << len;
      EXPECT_EQ(Applied(veksWinBlackman_16s, Shorts(len), FLT_MAX), Shorts(len)) << len;
    });
    EXPECT_FALSE(after & mxcsr::kInvalidFlag) << len;
  }
}

// From the alpha whose -4·alpha overflows up to the largest finite one, the products are finite: in every mode each is
// near the formula's, with neither invalid nor overflow raised, and in the default mode the ends are 0. The largest
// alphas' weights pass the range where cos(nθ) is near 0, but not their products with these samples; rounded away
// from the nearest, their quarter weights can round past a quarter of the largest finite value.
template <class T, class Alpha>
void ExpectHugeAlphasFinite(VekResult (*apply)(const T*, T*, int, Alpha), VekResult (*applyInPlace)(T*, int, Alpha),
                            double tolerance) {
  constexpr Alpha kMax = std::numeric_limits<Alpha>::max();
  const Alpha fourfold = kMax / 4, quarterFrom = std::nextafter(fourfold, kMax);
  T sample{};
  for (int i = 0; i < kParts<T>; ++i) AsParts(&sample)[i] = i ? -0.25 : 0.5;
  for (const Alpha alpha :
       {fourfold, -fourfold, quarterFrom, -quarterFrom, Alpha{1.5} * quarterFrom, Alpha{-0.75} * kMax, kMax, -kMax}) {
    for (const int len : {4, 5, 6, 7, 8, 9, 12, 13, 20, 101, 1000}) {
      const std::vector<T> signal(len, sample);
      for (const uint32_t word : kCallerModes) {
        SCOPED_TRACE(testing::Message() << "alpha " << alpha << ", length " << len << std::hex << ", mode " << word);
        std::vector<T> dst(len), inPlace = signal;
        const uint32_t after = MxcsrAfter(word, [&] {
          EXPECT_EQ(apply(signal.data(), dst.data(), len, alpha), vekResultOk);
          EXPECT_EQ(applyInPlace(inPlace.data(), len, alpha), vekResultOk);
        });
        EXPECT_EQ(after & (mxcsr::kInvalidFlag | mxcsr::kOverflowFlag), 0u);
        for (const auto* out : {&dst, &inPlace}) {
          for (int n = 0; n < len; ++n) {
            const long double weight = Blackman(n, len, alpha);
            for (int i = 0; i < kParts<T>; ++i) {
              const Part<T> x = AsParts(&sample)[i], y = AsParts(out->data() + n)[i];
              ASSERT_LE(std::abs(y - weight * x), tolerance * std::abs(alpha * x)) << "sample " << n << ": " << y;
              if ((n == 0 || n == len - 1) && word == mxcsr::kDefault) {
                ASSERT_EQ(y, 0) << "sample " << n;
              }
            }
          }
        }
      }
    }
  }
}

TEST(Window, BlackmanHugeAlphas) {
  ExpectHugeAlphasFinite(FORMS(veksWinBlackman, 32f), 4e-5);
  ExpectHugeAlphasFinite(FORMS(veksWinBlackman, 32fc), 4e-5);
  ExpectHugeAlphasFinite(FORMS(veksWinBlackman, 64f), 1e-10);
  ExpectHugeAlphasFinite(FORMS(veksWinBlackman, 64fc), 1e-10);
}

// Rounded upward, alpha + 1/2 of the largest alpha is beyond the range where cos(nθ) is 0, a quarter of the way in at
// lengths of 4k + 1: a positive sample there becomes infinite, and a negative one the lowest finite value, as their
// exact products round, without a NaN. The samples that take a weight one at a time are multiplied alone, so that no
// lane beside them meets ∞·0 and raises invalid.
TEST(Window, BlackmanInfiniteWeightsRaiseNoInvalid) {
  for (int len = 5; len <= 21; len += 4) {
    const std::vector<Vek32fc> signal(len, {1, -2});
    std::vector<Vek32fc> dst(len), inPlace = signal;
    const uint32_t after = MxcsrAfter(mxcsr::kDefault | mxcsr::kUpward, [&] {
      EXPECT_EQ(veksWinBlackman_32fc(signal.data(), dst.data(), len, FLT_MAX), vekResultOk);
      EXPECT_EQ(veksWinBlackman_32fc_I(inPlace.data(), len, FLT_MAX), vekResultOk);
    });
    EXPECT_FALSE(after & mxcsr::kInvalidFlag) << len;
    for (const auto* out : {&dst, &inPlace}) {
      for (const int n : {len / 4, len - 1 - len / 4})
        EXPECT_TRUE((*out)[n].re == INFINITY && (*out)[n].im == -FLT_MAX) << len << ", sample " << n;
      for (const Vek32fc z : *out) EXPECT_FALSE(std::isnan(z.re) || std::isnan(z.im)) << len;
    }
  }
}

TEST(Window, EndsAndCentre) {
  const std::vector<float> three = {NAN, -0.0f, -1}, zeroed = {0, -0.0f, 0};
  EXPECT_TRUE(SameValues(Applied(veksWinBartlett_32f, three), zeroed));
  EXPECT_TRUE(SameValues(Applied(veksWinBlackmanStd_32f, three), zeroed));
  EXPECT_TRUE(SameValues(Applied(veksWinHann_32f, three), zeroed));
  EXPECT_TRUE(SameValues(Applied(veksWinHann_64f, {NAN, 2, -1}), std::vector<double>{NAN, 2, -0.0}));
  EXPECT_EQ(Applied(veksWinHann_64f, {1, 1, 1, 1, 1})[1], 0.49999999999999994);
  EXPECT_EQ(Applied(veksWinBartlett_64f, {1, 1, 1, 1})[1], 2.0 / 3);
  EXPECT_EQ(Applied(veksWinBartlett_64fc, std::vector<Vek64fc>(4, {1, 1}))[1].im, 2.0f / 3);
}

}  // namespace
}  // namespace vek::test

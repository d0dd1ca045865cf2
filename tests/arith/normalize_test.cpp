#include "arith/normalize.h"

#include <cfloat>
#include <cmath>

#include <gtest/gtest.h>

#include "arith/abs.h"
#include "tests/support/exact.h"
#include "tests/support/fp_state.h"
#include "tests/support/sweep.h"
#include "veks/normalize.h"

namespace vek::test {
namespace {

TEST(Abs, EveryType) {
  const auto saturated = [](auto x) { return Saturated<decltype(x)>(std::abs(int64_t{x})); };
  const auto signless = [](auto x) { return std::fabs(x); };
  SWEEP(veksAbs_16s, saturated, In(), Out(), Len());
  SWEEP(veksAbs_32s, saturated, In(), Out(), Len());
  SWEEP(veksAbs_16s_I, saturated, InOut(), Len());
  SWEEP(veksAbs_32s_I, saturated, InOut(), Len());
  SWEEP(veksAbs_32f, signless, In(), Out(SameBits<float>), Len());
  SWEEP(veksAbs_64f, signless, In(), Out(SameBits<double>), Len());
  SWEEP(veksAbs_32f_I, signless, InOut(), Len());
  SWEEP(veksAbs_64f_I, signless, InOut(), Len());
  EXPECT_TRUE(SameBits(AbsScalar_64f(-0.0), 0.0));
}

template <class T>
void SweepFloat(VekResult (*outOfPlace)(const T*, T*, int, T, Part<T>), VekResult (*inPlace)(T*, int, T, Part<T>),
                T vSub, int fusedFrom) {
  const auto model = [=](const T* src, T* dst, int len, T offset, Part<T> divisor) {
    for (int i = 0; i < len * kParts<T>; ++i) {
      const Part<T> x = AsParts(src)[i], sub = AsParts(&offset)[i % kParts<T>], r = 1 / divisor;
      AsParts(dst)[i] = len < fusedFrom ? (x - sub) * r : std::fma(r, x, -(sub / divisor));
    }
  };
  const auto modelInPlace = [=](T* srcDst, auto... rest) { model(srcDst, srcDst, rest...); };
  const SweepOptions options{.moreLengths = {63, 64, 127, 128}};
  SWEEP_WITH(options, outOfPlace, WholeArrays{model}, In(), Out(), Len(), vSub, Part<T>{3});
  SWEEP_WITH(options, inPlace, WholeArrays{modelInPlace}, InOut(), Len(), vSub, Part<T>{-7});

  T x{};
  EXPECT_EQ(inPlace(&x, 0, vSub, 0), vekResultBadLength);
  // A subnormal divisor is refused, and a NaN one taken, without a flag of the check's own.
  EXPECT_EQ(ResultAndFlags([&] { return inPlace(&x, 1, vSub, -std::numeric_limits<Part<T>>::min() / 2); }),
            std::pair(vekResultZeroDivisor, 0u));
  EXPECT_EQ(ResultAndFlags([&] { return inPlace(&x, 1, vSub, NAN); }), std::pair(vekResultOk, 0u));
}

TEST(Normalize, FloatingPoint) {
  SweepFloat(veksNormalize_32f, veksNormalize_32f_I, -50.0f, 64);
  SweepFloat(veksNormalize_32fc, veksNormalize_32fc_I, {-50, 0.1f}, 128);
  SweepFloat(veksNormalize_64f, veksNormalize_64f_I, -50.0, 0);
  SweepFloat(veksNormalize_64fc, veksNormalize_64fc_I, {-50, 0.1}, 0);
}

TEST(Normalize, SubtractThenMultiplyInDouble) {
  Vek64fc z = {5, 7};
  SubtractThenMultiply(&z, &z, 1, {1, 2}, 0.5);
  SubtractThenMultiply(&z.re, &z.re, 1, -1.0, 3.0);
  EXPECT_TRUE(SameBits(z, {9, 2.5}));
}

// A divisor whose reciprocal is subnormal, a quotient vSub/vDiv beyond the range, one whose rounding error lies beyond
// it too, and a difference src - vSub beyond it, where every exact result is finite: in every mode each result is near
// it, with neither invalid nor overflow raised, and under flush-to-zero or denormals-are-zero a normal result is the
// default mode's. The elements repeat over the array, so that each formula meets each of them. The imaginary parts,
// small and with a small offset, must come out as they would beside any real part.
template <class F>
struct RangeCase {
  F vSub, vDiv;
  std::vector<F> elements;
};

template <class T>
void ExpectInRange(VekResult (*normalize)(const T*, T*, int, T, Part<T>),
                   VekResult (*normalizeInPlace)(T*, int, T, Part<T>), const std::vector<RangeCase<Part<T>>>& cases,
                   std::initializer_list<int> lengths) {
  using F = Part<T>;
  constexpr uint32_t kFlushing = mxcsr::kFlushToZero | mxcsr::kDenormalsAreZero;
  for (const auto& [vSubPart, vDiv, elements] : cases) {
    T vSub{};
    AsParts(&vSub)[0] = vSubPart;
    if constexpr (kParts<T> == 2) AsParts(&vSub)[1] = F{0.001};
    for (const int len : lengths) {
      std::vector<T> src(len);
      for (int n = 0; n < len; ++n) {
        AsParts(src.data() + n)[0] = elements[n % elements.size()];
        if constexpr (kParts<T> == 2) src[n].im = static_cast<F>(n % 3) - 1;
      }
      std::vector<T> usual(len);
      ASSERT_EQ(normalize(src.data(), usual.data(), len, vSub, vDiv), vekResultOk);
      for (const uint32_t word : kCallerModes) {
        SCOPED_TRACE(testing::Message() << "vSub " << vSubPart << ", vDiv " << vDiv << ", length " << len << std::hex
                                        << ", mode " << word);
        std::vector<T> dst(len), inPlace = src;
        const uint32_t after = MxcsrAfter(word, [&] {
          EXPECT_EQ(normalize(src.data(), dst.data(), len, vSub, vDiv), vekResultOk);
          EXPECT_EQ(normalizeInPlace(inPlace.data(), len, vSub, vDiv), vekResultOk);
        });
        EXPECT_EQ(after & (mxcsr::kInvalidFlag | mxcsr::kOverflowFlag), 0u);
        EXPECT_TRUE(IdenticalBits(dst, inPlace));
        for (int i = 0; i < len * kParts<T>; ++i) {
          const F x = AsParts(src.data())[i], sub = AsParts(&vSub)[i % kParts<T>], y = AsParts(dst.data())[i];
          const long double want = (static_cast<long double>(x) - sub) / vDiv;
          const long double scale =
              std::abs(static_cast<long double>(x) / vDiv) + std::abs(static_cast<long double>(sub) / vDiv);
          const long double tolerance = 8 * std::numeric_limits<F>::epsilon() * scale + std::numeric_limits<F>::min();
          ASSERT_LE(std::abs(y - want), tolerance) << "element " << i << ": " << x << " gives " << y;
          const F unflushed = AsParts(usual.data())[i];
          if ((word & kFlushing) && (word & mxcsr::kRounding) == mxcsr::kNearest && std::isnormal(x) &&
              std::isnormal(unflushed)) {
            ASSERT_TRUE(SameBits(y, unflushed)) << "element " << i << ": " << y << " against " << unflushed;
          }
        }
      }
    }
  }
}

TEST(Normalize, KeepsTheRange) {
  constexpr float kMax = FLT_MAX;
  const std::vector<RangeCase<float>> singles = {
      {0, 0x1p127f, {1e38f, -3, kMax, 0x1p-140f}},
      {-0x1.3c3e8cp+122f, 0x1.17e454p+127f, {kMax, -kMax, 0, 1}},
      {1e38f, 0.1f, {1e38f, 1.00001e38f, 0.99999e38f}},
      {-3e38f, 4, {3e38f, -3e38f, 1, 0x1p-130f}},
      {kMax, -8, {-kMax, kMax, 0}},
      {0x1p127f, 0.75f, {0, 0x1p-140f, 3, 0x1p127f}},
      {kMax, 0x1.4484cp-100f, {kMax}},
      {-kMax, -0x1.4484cp-100f, {-kMax}},
  };
  constexpr double kMaxDouble = DBL_MAX;
  const std::vector<RangeCase<double>> doubles = {
      {0, 0x1p1023, {1e308, -3, kMaxDouble, 0x1p-1060}},
      {-0x1.3c3e8cp+1018, 0x1.17e454p+1023, {kMaxDouble, -kMaxDouble, 0, 1}},
      {1e308, 0.1, {1e308, 1.00001e308, 0.99999e308}},
      {kMaxDouble, -8, {-kMaxDouble, kMaxDouble, 0}},
      {kMaxDouble, 0x1.4484cp-100, {kMaxDouble}},
      {-kMaxDouble, 0x1.4484cp-100, {-kMaxDouble}},
  };
  ExpectInRange(veksNormalize_32f, veksNormalize_32f_I, singles, {1, 7, 63, 64, 100});
  ExpectInRange(veksNormalize_32fc, veksNormalize_32fc_I, singles, {1, 7, 127, 128, 130});
  ExpectInRange(veksNormalize_64f, veksNormalize_64f_I, doubles, {1, 7, 40});
  ExpectInRange(veksNormalize_64fc, veksNormalize_64fc_I, doubles, {1, 7, 40});
}

// A complex vSub whose imaginary quotient overflows widens that part alone, and an element whose imaginary result
// overflows takes the difference there. The real parts, each a half of the least normal away from vSub's, still take
// the fused formula, whose result is 1/2: nothing below the normal range is formed, so flush-to-zero raises no
// underflow (0x10), though the one imaginary part raises overflow.
template <class T>
void ExpectNoUnderflowBesideAWidenedPart(VekResult (*normalize)(const T*, T*, int, T, Part<T>), int len) {
  using F = Part<T>;
  constexpr F kLeast = std::numeric_limits<F>::min();
  const F kHalfRange = std::ldexp(F{1}, std::numeric_limits<F>::max_exponent / 2 - 1);
  const T vSub = {kLeast, kHalfRange};
  std::vector<T> src(len, T{kLeast * F{1.5}, kHalfRange}), dst(len);
  src[len / 2].im = -kHalfRange;
  const uint32_t word = mxcsr::kDefault | mxcsr::kFlushToZero;
  const uint32_t after =
      MxcsrAfter(word, [&] { EXPECT_EQ(normalize(src.data(), dst.data(), len, vSub, kLeast), vekResultOk); });
  EXPECT_EQ(after & mxcsr::kFlags & ~(mxcsr::kOverflowFlag | mxcsr::kPrecisionFlag), 0u) << "length " << len;
  for (int n = 0; n < len; ++n) ASSERT_EQ(dst[n].re, F{0.5}) << "element " << n;
  EXPECT_EQ(dst[len / 2].im, -std::numeric_limits<F>::infinity());
}

TEST(Normalize, WidensOnePartWithoutUnderflowInTheOther) {
  // Shorter single-precision arrays take (x - vSub)·(1/vDiv), whose difference is below the normal range here.
  for (const int len : {128, 130, 200}) ExpectNoUnderflowBesideAWidenedPart(veksNormalize_32fc, len);
  for (const int len : {1, 7, 128, 130}) ExpectNoUnderflowBesideAWidenedPart(veksNormalize_64fc, len);
}

// Rounded down, 1/3 lies below a third and -1/3 beyond minus a third, so 2r - q with r = q is r itself, and r minus a
// unit if the quotient were formed from -vSub.
TEST(Normalize, NegatesTheQuotientAfterRounding) {
  const double x[2] = {2, 0};
  double out[2] = {};
  Vek64fc z = {2, 2};
  RunUnderMxcsr(mxcsr::kDefault | mxcsr::kDownward, [&] {
    EXPECT_EQ(veksNormalize_64f(x, out, 1, 1, 3), vekResultOk);
    EXPECT_EQ(veksNormalize_64fc_I(&z, 1, {1, 1}, 3), vekResultOk);
  });
  EXPECT_TRUE(SameBits(out[0], 0x1.5555555555555p-2));
  EXPECT_TRUE(SameBits(z, {0x1.5555555555555p-2, 0x1.5555555555555p-2}));
}

// With a power of two for a divisor, every path is exact.
TEST(Normalize, IntegersOnEveryPath) {
  for (int scaleFactor : {INT_MIN, -128, -17, -16, -15, -3, 0, 2, 15, 16, 127, INT_MAX}) {
    SCOPED_TRACE(scaleFactor);
    const auto real = [=](int sub, int x) { return Scaled<int16_t>(sub - x, std::clamp(scaleFactor, -99, 99) + 1); };
    const auto complex = [=](Vek16sc z) { return Vek16sc{real(10, z.re), real(-32768, z.im)}; };
    SWEEP(veksNormalize_16s_Sfs, std::bind_front(real, 1), In(), Out(), Len(), int16_t{1}, -2, scaleFactor);
    SWEEP(veksNormalize_16s_ISfs, std::bind_front(real, 0), InOut(), Len(), int16_t{0}, -2, scaleFactor);
    SWEEP(veksNormalize_16sc_Sfs, complex, In(), Out(), Len(), Vek16sc{10, -32768}, -2, scaleFactor);
    SWEEP(veksNormalize_16sc_ISfs, complex, InOut(), Len(), Vek16sc{10, -32768}, -2, scaleFactor);
  }
}

TEST(Normalize, IntegerPathsRoundDifferently) {
  const auto atOffset = [](int scaleFactor) {
    int16_t x = 32767;
    veksNormalize_16s_ISfs(&x, 1, x, 3, scaleFactor);
    return x;
  };
  EXPECT_EQ(atOffset(-16), 43);
  EXPECT_EQ(atOffset(-17), 0);

  int16_t x = -32768;
  EXPECT_EQ(veksNormalize_16s_ISfs(&x, 1, 0, 0, 0), vekResultZeroDivisor);
  const uint32_t word = mxcsr::kDefault | mxcsr::kInvalidFlag;
  EXPECT_EQ(MxcsrAfter(word, [&] { veksNormalize_16s_ISfs(&x, 1, 0, 1, -127); }), word);
}

}  // namespace
}  // namespace vek::test

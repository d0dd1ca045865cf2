#include "arith/normalize.h"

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

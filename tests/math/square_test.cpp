#include "math/kernels.h"
#include "tests/math/oracles.h"

namespace vek::test {
namespace {

TEST(Sqr, FloatingPoint) {
  const auto real = [](auto x) { return x * x; };
  const auto complex = []<class Z>(Z z) {
    return Z{std::fma(z.re, z.re, -(z.im * z.im)), std::fma(z.re, z.im, z.im * z.re)};
  };
  SweepUnary(veksSqr_32f, veksSqr_32f_I, real);
  SweepUnary(veksSqr_64f, veksSqr_64f_I, real);
  SweepUnary(veksSqr_32fc, veksSqr_32fc_I, complex);
  SweepUnary(veksSqr_64fc, veksSqr_64fc_I, complex);
}

template <class Z>
void ExpectUnfused(void (*kernel)(const Z*, Z*, ptrdiff_t)) {
  auto got = Generate<Z>(99, Mixed<Z>), want = got;
  kernel(got.data(), got.data(), got.size());
  for (Z& z : want) z = {z.re * z.re - z.im * z.im, 2 * (z.re * z.im)};
  EXPECT_TRUE(SameValues(got, want));
}

// No export calls these kernels, which stay as the complex squares with every product rounded, beside the fused ones
// that the exports use; this test holds them to that, so that they can be taken up, or deleted together with it.
TEST(Sqr, UnfusedKernels) {
  ExpectUnfused(SqrKernelUnused_32fc);
  ExpectUnfused(SqrKernelUnused_64fc);
}

TEST(Sqr, ScaledRealIsExactForEveryInput) {
  const auto oracle = []<class T>(T x, int scaleFactor) { return Scaled<T>(Exact{x} * x, std::max(scaleFactor, -17)); };
  ExpectScaled(veksSqr_8u_Sfs, EveryValue<uint8_t>(), ScaleRange(-9, 18), oracle);
  ExpectScaled(veksSqr_16s_Sfs, EveryValue<int16_t>(), ScaleRange(-16, 32), oracle);
  ExpectScaled(veksSqr_16u_Sfs, EveryValue<uint16_t>(), ScaleRange(-17, 34), oracle);
  SweepScaled(veksSqr_8u_Sfs, veksSqr_8u_ISfs, {-1, 9}, oracle);
  SweepScaled(veksSqr_16s_Sfs, veksSqr_16s_ISfs, {-1, 15}, oracle);
  SweepScaled(veksSqr_16u_Sfs, veksSqr_16u_ISfs, {-1, 19}, oracle);
}

TEST(Sqr, ScaledComplexIsExact) {
  const auto oracle = [](Vek16sc z, int scaleFactor) {
    return Vek16sc{Scaled<int16_t>(Exact{z.re} * z.re - z.im * z.im, scaleFactor),
                   Scaled<int16_t>(Exact{2} * z.re * z.im, scaleFactor)};
  };
  ExpectScaled(veksSqr_16sc_Sfs, Generate<Vek16sc>(5000, Mixed<Vek16sc>), ScaleRange(-16, 33), oracle);
  SweepScaled(veksSqr_16sc_Sfs, veksSqr_16sc_ISfs, {0, 15}, oracle);
}

}  // namespace
}  // namespace vek::test

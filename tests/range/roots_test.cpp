#include <complex>

#include "tests/range/judge.h"
#include "veks.h"

namespace vek::test {
namespace {

// √x, with a NaN for a negative x; -0 stays.
template <class T>
Family<T, Placed<T>> RealRoots(Family<T, Placed<T>> family) {
  family.formula = [](const Reading& read, const Placed<T>& src, int n, int, const CallerMode&) {
    const long double x = read(src[n]);
    return Expected{x < 0 ? NAN : std::sqrt(x)};
  };
  return family;
}

TEST(RangeRoots, RealSquareRootsWithinTwoUlps) {
  // "Within 2 ulp rounding to nearest, 4 in a directed rounding."
  constexpr Bound kTwoUlps{.ulps = 2, .directed = InDirected::kDoubles};
  JudgeExport("veksSqrt_32f", kTwoUlps, RealRoots(OneArray(veksSqrt_32f)));
  JudgeExport("veksSqrt_32f_I", kTwoUlps, RealRoots(InPlace(veksSqrt_32f_I)));
  JudgeExport("veksSqrt_64f", kTwoUlps, RealRoots(OneArray(veksSqrt_64f)));
  JudgeExport("veksSqrt_64f_I", kTwoUlps, RealRoots(InPlace(veksSqrt_64f_I)));
}

// The principal root, each part judged against the root's magnitude. In single precision an element whose parts are
// both at most 2^-74 gives zero.
template <class T>
Family<T, Placed<T>> ComplexRoots(Family<T, Placed<T>> family) {
  family.formula = [](const Reading& read, const Placed<T>& src, int n, int, const CallerMode&) {
    const long double re = read(src[n].re), im = read(src[n].im);
    const std::complex<long double> root = std::sqrt(std::complex<long double>(re, im == 0 ? 0.0L : im));
    ExpectedComplex want = AsComplex(root.real(), root.imag());
    want.re.orZero = want.im.orZero = sizeof(Part<T>) == 4 && std::max(std::abs(re), std::abs(im)) <= 0x1p-74L;
    return want;
  };
  return family;
}

TEST(RangeRoots, ComplexSquareRoots) {
  // "Each part within 5e-7 of the root's magnitude"; the header gives no bound for 64fc, which is held to 4 ulps.
  constexpr Bound kSingle{.relative = 5e-7}, kDouble{.ulps = 4};
  JudgeExport("veksSqrt_32fc", kSingle, ComplexRoots(OneArray(veksSqrt_32fc)));
  JudgeExport("veksSqrt_32fc_I", kSingle, ComplexRoots(InPlace(veksSqrt_32fc_I)));
  JudgeExport("veksSqrt_64fc", kDouble, ComplexRoots(OneArray(veksSqrt_64fc)));
  JudgeExport("veksSqrt_64fc_I", kDouble, ComplexRoots(InPlace(veksSqrt_64fc_I)));
}

TEST(RangeRoots, CubeRootsWithinAboutFourUlps) {
  auto family = OneArray(veksCubrt_32f);
  family.formula = [](const Reading& read, const Placed<float>& src, int n, int, const CallerMode&) {
    return Expected{std::cbrt(read(src[n]))};
  };
  // "Under denormals-are-zero a subnormal element is taken as itself."
  JudgeExport("veksCubrt_32f", Bound{.ulps = 4, .underDaz = UnderDaz::kAsItself}, family);
}

}  // namespace
}  // namespace vek::test

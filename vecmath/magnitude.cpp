// The magnitude of complex doubles. With s = re² + im² and y the processor's estimate of 1/√s,
// √s = s·y·(1 + e)^(-1/2) for e = s·y² - 1, and the last factor is a short binomial series on |e| <= 3·2^-12, where
// the estimate leaves e. Each kernel names its bound, which vecmath/accuracy.h states with the number that reaches it.
#include <cmath>
#include <limits>

#include "core/normal_range.h"
#include "simd/complex.h"
#include "vecmath/float_format.h"
#include "vecmath/frame.h"
#include "vecmath/routines.h"
#include "vecmath/tables.h"
#include "vecmath/two_part.h"

namespace vek::vecmath {
namespace {

// ((1 + e)^(-1/2) - 1) / e on |e| <= 3·2^-12, to the first degree, the third and the fourth, with the binomial
// coefficients as the fractions they are. Bounds: VecMathAbsFastBound_64fc, VecMathAbsStdBound_64fc, and
// VecMathAbsHiBound_64fc with VecMathAbsHiEdgeBound_64fc.
constexpr std::array<double, 2> kFastSeries{-1 / 2.0, 3 / 8.0};
constexpr std::array<double, 4> kStdSeries{-1 / 2.0, 3 / 8.0, -5 / 16.0, 35 / 128.0};
constexpr std::array<double, 5> kHiSeries{-1 / 2.0, 3 / 8.0, -5 / 16.0, 35 / 128.0, -63 / 256.0};

// The rest of the numbers, which the accuracies share: the kernels take s from `low` to below `high`, and the smaller
// part gets no high half of its own if it lies more than `splitGap` binades below the larger.
constexpr struct {
  double low = 0x1p-67, high = 0x1.00001p66;
  int splitGap = 6;
} kMagnitude;

VEK_INLINE Signed<Doubles> OutOfRange(Doubles s) { return Outside(s, kMagnitude.low, kMagnitude.high); }

// It has 24 bits at most, so its square is exact.
VEK_INLINE Doubles RsqrtSeed(Doubles s) { return simd::Convert<double>(simd::RsqrtEstimate(simd::Convert<float>(s))); }

template <auto& kSeries>
VEK_INLINE Computed<Doubles> Magnitude(std::array<Doubles, 2> interleaved) {
  auto [re, im] = simd::ToSplit(interleaved);
  const Doubles s = MulAdd(re, re, im * im), y = RsqrtSeed(s), e = MulSub(y * y, s, Splat<Doubles>(1));
  return {MulAdd(s, y, s * (y * (e * Horner(e, kSeries)))), OutOfRange(s)};
}

// s is carried as hi + lo, where hi is the exact sum of squares of the parts' first seven bits.
VEK_INLINE Computed<Doubles> MagnitudeHi(std::array<Doubles, 2> interleaved) {
  constexpr uint64_t kFirstBits = 0xffffc00000000000;
  auto [re, im] = simd::ToSplit(interleaved);
  // Each passes on the NaN of its second operand.
  const Doubles a = simd::Max(Abs(re), Abs(im)), b = simd::Min(Abs(im), Abs(re));
  const auto highWord = [](Doubles v) VEK_INLINE_LAMBDA { return AsSigned(AsUnsigned(v) >> 32); };
  const auto farApart = highWord(a) - highWord(b) > kMagnitude.splitGap << 20;
  const Doubles aHi = As<Doubles>(AsUnsigned(a) & kFirstBits), aLo = a - aHi;
  const Doubles bHi = farApart ? Doubles{} : As<Doubles>(AsUnsigned(b) & kFirstBits), bLo = b - bHi;

  const Doubles hi = MulAdd(bHi, bHi, aHi * aHi), lo = MulAdd(bLo, bHi, MulAdd(bLo, b, (a + aHi) * aLo));
  const Doubles s = hi + lo, y = RsqrtSeed(s), e = MulAdd(lo, y * y, MulSub(hi, y * y, Splat<Doubles>(1)));
  return {MulAdd(hi, y, MulAdd(lo, y, s * (y * (e * Horner(e, kHiSeries))))), OutOfRange(s)};
}

// For a >= b, both of moderate size.
HiLo<double> SumOfSquares(double a, double b) {
  const auto [aHi, aLo] = SplitBy(a);
  const auto [bHi, bLo] =
      BiasedExponent(a) - BiasedExponent(b) <= kMagnitude.splitGap ? SplitBy(b) : HiLo<double>{0, b};
  return {aHi * aHi + bHi * bHi, MulAdd(aHi + a, aLo, bLo * b) + bHi * bLo};
}

// Goldschmidt's iteration from a seed of 9 bits, then one correction by the residual.
double SquareRoot(HiLo<double> square) {
  const double s = square.hi + square.lo;
  const int exponent = BiasedExponent(s) - kExponentBias<double>, halfExponent = exponent >> 1;
  const double scale = PowerOfTwo<double>(-2 * halfExponent);
  const double seed = SqrtSeedTable_64f[256 * (exponent & 1) + LeadingBits<8>(s)];

  double root = s * scale * seed, halfInverse = 0.5 * seed;
  for (int step = 0; step < 3; ++step) {
    const double miss = step == 1 ? 0.5 - root * halfInverse : NegMulAdd(root, halfInverse, 0.5);
    halfInverse += halfInverse * miss;
    root += root * miss;
  }
  const auto [hi, lo] = SplitBy(root);
  const double residual = (MulAdd(-2 * hi, lo, square.hi * scale - hi * hi) - lo * lo) + square.lo * scale;
  return (root + halfInverse * residual) * PowerOfTwo<double>(halfExponent);
}

double ScalarMagnitude(double re, double im) {
  if (std::isinf(re) || std::isinf(im)) return kInfinity<double>;
  if (std::isnan(re)) return re * re;
  if (std::isnan(im)) return im * im;
  const double a = simd::Max(Abs(re), Abs(im)), b = simd::Min(Abs(re), Abs(im));
  if (a == 0) return 0;

  // Brings a to [4, 8), or as near as a normal power of two can.
  const int field = BiasedExponent(a), shift = (field >= 25 ? 1025 : 1002) - field;
  return SquareRoot(SumOfSquares(a * PowerOfTwo<double>(shift), b * PowerOfTwo<double>(shift))) *
         PowerOfTwo<double>(-shift);
}

// Tested as integers, which no signalling NaN can make raise invalid.
VEK_INLINE bool IsFinite(double x) { return (AsUnsigned(x) << 1) < (AsUnsigned(kInfinity<double>) << 1); }
VEK_INLINE bool IsInfinity(double x) { return AsUnsigned(x) == AsUnsigned(kInfinity<double>); }

// The callout tells the routine of a magnitude of finite parts beyond the range, which gives the caller no class.
VecMathErrorClass MagnitudeOfExtreme(Vek64fc z, double& result) {
  result = ScalarMagnitude(z.re, z.im);
  const bool beyondRange = IsInfinity(result) && IsFinite(z.re) && IsFinite(z.im);
  return beyondRange ? VecMathErrorOverflow : VecMathErrorNone;
}

// The core rounds to nearest, but rounded downward or toward zero, as the caller may round, a magnitude of finite
// parts beyond the range is the largest finite value, not an infinity. Read once the caller's mode is back.
[[gnu::cold, gnu::noinline]] void KeepBeyondRangeFinite(const Vek64fc* src, double* dst, int len) {
  const uint32_t rounding = CallerRounding();
  if (rounding != mxcsr::kDownward && rounding != mxcsr::kTowardZero) return;
  for (int i = 0; i < len; ++i) {
    if (IsInfinity(dst[i]) && IsFinite(src[i].re) && IsFinite(src[i].im)) dst[i] = std::numeric_limits<double>::max();
  }
}

template <auto kKernel>
VekResult RunMagnitude(const Vek64fc* src, double* dst, int len) {
  const VekResult result = Run<kKernel, MagnitudeOfExtreme>(dst, len, src);
  if (result == VecMathErrorOverflow) [[unlikely]] {
    KeepBeyondRangeFinite(src, dst, len);
    return vekResultOk;
  }
  return result;
}

}  // namespace
}  // namespace vek::vecmath

namespace vek {

using namespace vecmath;

VekResult VecMathAbsStd_64fc(const Vek64fc* src, double* dst, int len) {
  return RunMagnitude<Magnitude<kStdSeries>>(src, dst, len);
}
VekResult VecMathAbsHi_64fc(const Vek64fc* src, double* dst, int len) {
  return RunMagnitude<MagnitudeHi>(src, dst, len);
}
VekResult VecMathAbsFast_64fc(const Vek64fc* src, double* dst, int len) {
  return RunMagnitude<Magnitude<kFastSeries>>(src, dst, len);
}

}  // namespace vek

// Principal square roots. With a + ib = z/2, the larger part of the root is t = √(|a| + |a + ib|), and the smaller is
// |b|/t; the larger is the real part unless a < 0.
#include "core/checks.h"
#include "math/integer_root.h"
#include "veks/powers.h"

namespace vek {
namespace {

using namespace simd;
using Floats = Vec<float>;
using Doubles = Vec<double>;
using Ints = Vec<int32_t>;

// The magnitudes of the root's parts, from q = a² + b². A q below the normal range gives zero: the estimate would take
// it for zero. Unscaled, such a q is zero, and scaled, it comes only from parts below 2^-128.
VEK_INLINE Split<Floats> RootParts(Floats a, Floats b, Floats q) {
  const auto zero = q < std::numeric_limits<float>::min();
  q = zero ? Splat<Floats>(3) : q;
  const Floats w = Abs(a) + NewtonRoot(q, RsqrtEstimate(q)), v = RsqrtEstimate(w);
  const Floats inverse = zero ? Floats{} : (v * 0.5f) * (3 - (w * v) * v);
  const Floats larger = w * inverse, smaller = Abs(b) * inverse;
  return {a < 0 ? smaller : larger, a < 0 ? larger : smaller};
}
VEK_INLINE Split<Doubles> RootParts(Doubles a, Doubles b, Doubles q) {
  const Doubles w = Abs(a) + Sqrt(q), larger = Sqrt(w);
  const Doubles smaller = Abs(b) * (1 / AfterChecks(w == 0 ? Splat<Doubles>(1) : larger));
  return {a < 0 ? smaller : larger, a < 0 ? larger : smaller};
}

// Elements whose q could overflow, or could lose a part's square below the normal range, are scaled by a power of 4
// first, and their roots scaled back. Overflow is told from the larger part's bits before any square is taken: below
// 2^(e/2), e the largest exponent, q stays finite in every rounding. Below 2^(p+3) times the smallest normal, p the
// precision, a square that a flush drops could move q by more than a sixteenth of its last place.
template <Vector V>
VEK_INLINE Split<V> RootParts(Split<V> z) {
  using T = Lane<V>;
  using Limits = std::numeric_limits<T>;
  using Bits = Signed<V>;
  constexpr bool kSingle = std::same_as<T, float>;
  constexpr T kOverflowing = kSingle ? 0x1p64 : 0x1p512, kSmall = Limits::min() / Limits::epsilon() * 16;
  const Bits larger = Max(AsSigned(Abs(z.re)), AsSigned(Abs(z.im)));
  // A q of zero needs no scaling. In double precision q may underflow to zero where z is not zero, so z is tested
  // then, as integer bits: the OR of two parts can have the bits of a signalling NaN, which a floating-point compare
  // would meet with invalid. In single precision an element whose parts are both at most 2^-74 has a q of zero in the
  // default mode; a part above that is tested as bits too, since a flush or a rounding toward zero can take its q to
  // zero.
  const auto nonzero = [&](V q) {
    if constexpr (kSingle) {
      return (q != 0) | (larger > Splat<Bits>(As<int32_t>(0x1p-74f)));
    } else {
      return AsSigned(Abs(Or(z.re, z.im))) != 0;
    }
  };
  // An infinity is scaled too, as it was when its q was tested; a NaN part keeps its element in the common path.
  const auto huge = (larger >= Splat<Bits>(As<Lane<Bits>>(kOverflowing))) &
                    (larger <= Splat<Bits>(As<Lane<Bits>>(Limits::infinity())));
  if (!Any(huge)) [[likely]] {
    const Split<V> half = z * Splat<V>(0.5);
    const V q = RoundedPower{}(half.re, half.im);
    const auto small = q < kSmall;
    if (!Any(small) || !Any(small & nonzero(q))) [[likely]]
      return RootParts(half.re, half.im, q);
  }
  const Split<V> kept = {huge ? V{} : z.re * T{0.5}, huge ? V{} : z.im * T{0.5}};
  const V q = RoundedPower{}(kept.re, kept.im);
  const auto tiny = ~huge & (q < kSmall) & nonzero(q);

  constexpr T kShrink = kSingle ? 0x1p-33 : 0x1p-257, kGrow = kSingle ? 0x1p33 : 0x1p300;
  const V factor = huge ? Splat<V>(kShrink) : tiny ? Splat<V>(kGrow) : Splat<V>(1);
  const Split<V> half = z * (factor * factor * T{0.5});
  return RootParts(half.re, half.im, RoundedPower{}(half.re, half.im)) * (1 / factor);
}

template <class Z>
VekResult SqrtComplex(const Z* src, Z* dst, int len) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  const auto op = [](auto interleaved) VEK_INLINE_LAMBDA {
    auto z = SplitInHalves(interleaved);
    auto root = RootParts(z);
    const auto im = z.im < 0 ? -root.im : root.im;
    return std::array{UnpackLow(root.re, im), UnpackHigh(root.re, im)};
  };
  MapEach<kWidth<Part<Z>>, 1>(dst, len, op, src);
  return vekResultOk;
}

// The 16-bit forms take the parts as √((|z| ± re)/2).

// Unscaled, |z| is rounded to an integer, and the halves are rounded up.
VEK_INLINE Split<Ints> UnscaledRootParts(ShortPairs z) {
  const Ints magnitude = RootScaledUp<uint16_t, true>{0}(ExactPower(z)), re = PartsOf(z).re;
  const auto rootOfHalf = [](Ints sum) VEK_INLINE_LAMBDA {
    const Floats x = Convert<float>((sum + 1) >> 1);
    return RoundToInt32(NewtonRoot(x, RsqrtOfWhole(x)));
  };
  return {rootOfHalf(magnitude + re), rootOfHalf(magnitude - re)};
}

// factor is 4^-scaleFactor/2.
VEK_INLINE Split<Ints> ScaledRootParts(ShortPairs z, double factor) {
  const auto parts = [=](Vec<int32_t, 4> power, Vec<int32_t, 4> real) VEK_INLINE_LAMBDA {
    const Doubles magnitude = Sqrt(Abs(Convert<double>(power))), re = Convert<double>(real);
    return std::array{RoundToInt32(Sqrt((magnitude + re) * factor)), RoundToInt32(Sqrt((magnitude - re) * factor))};
  };
  const Ints power = AsSigned(ExactPower(z)), re = PartsOf(z).re;
  auto low = parts(LowHalf(power), LowHalf(re)), high = parts(HighHalf(power), HighHalf(re));
  return {Join(low[0], high[0]), Join(low[1], high[1])};
}

// For the scale factors at which every part saturates unless it is exactly zero, as it is only on the real axis.
VEK_INLINE Split<Ints> SaturatedRootParts(ShortPairs z) {
  auto parts = PartsOf(z);
  const Ints offAxis = parts.im != 0;
  return {(offAxis | (parts.re > 0)) & INT32_MAX, (offAxis | (parts.re < 0)) & INT32_MAX};
}

template <class Op>
void MapRootParts(const Vek16sc* src, Vek16sc* dst, ptrdiff_t len, Op rootParts) {
  const auto op = [=](ShortPairs z) VEK_INLINE_LAMBDA {
    auto root = rootParts(z);
    const Ints im = As<Ints>(z) < 0 ? -root.im : root.im;
    return Pack<int16_t>(UnpackLow(root.re, im), UnpackHigh(root.re, im));
  };
  MapEach<0, 1>(dst, len, op, src);
}

VekResult SqrtComplexScaled(const Vek16sc* src, Vek16sc* dst, int len, int scaleFactor) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  constexpr int kMinScale = -23, kMaxScale = 8;
  if (scaleFactor > kMaxScale) {
    Zero(dst, len);
  } else if (scaleFactor < kMinScale) {
    MapRootParts(src, dst, len, [](ShortPairs z) VEK_INLINE_LAMBDA { return SaturatedRootParts(z); });
  } else if (scaleFactor == 0) {
    MapRootParts(src, dst, len, [](ShortPairs z) VEK_INLINE_LAMBDA { return UnscaledRootParts(z); });
  } else {
    const double factor = NormalPowerOfTwo<double>(-2 * scaleFactor - 1);
    MapRootParts(src, dst, len, [=](ShortPairs z) VEK_INLINE_LAMBDA { return ScaledRootParts(z, factor); });
  }
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksSqrt_32fc(const Vek32fc* src, Vek32fc* dst, int len) { return vek::SqrtComplex(src, dst, len); }
VekResult veksSqrt_64fc(const Vek64fc* src, Vek64fc* dst, int len) { return vek::SqrtComplex(src, dst, len); }
VekResult veksSqrt_32fc_I(Vek32fc* srcDst, int len) { return vek::SqrtComplex(srcDst, srcDst, len); }
VekResult veksSqrt_64fc_I(Vek64fc* srcDst, int len) { return vek::SqrtComplex(srcDst, srcDst, len); }

VekResult veksSqrt_16sc_Sfs(const Vek16sc* src, Vek16sc* dst, int len, int scaleFactor) {
  return vek::SqrtComplexScaled(src, dst, len, scaleFactor);
}
VekResult veksSqrt_16sc_ISfs(Vek16sc* srcDst, int len, int scaleFactor) {
  return vek::SqrtComplexScaled(srcDst, srcDst, len, scaleFactor);
}

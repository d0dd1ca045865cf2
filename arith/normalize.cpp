// (x - vSub)/vDiv, by a reciprocal that is formed once.
#include "arith/normalize.h"

#include <bit>

#include "core/checks.h"
#include "core/fill.h"
#include "core/fp_env.h"
#include "core/normal_range.h"
#include "simd/convert.h"
#include "simd/nan_order.h"
#include "veks/normalize.h"

namespace vek {
namespace {

using namespace simd;

// Single-precision vectors shorter than this subtract first; all others take the fused formula.
template <class T>
constexpr int kFusedFrom = sizeof(Part<T>) == 8 ? 0 : 64 * kParts<T>;

template <class T>
VEK_INLINE void NormalizeByFormula(const T* src, T* dst, ptrdiff_t len, T vSub, Part<T> vDiv) {
  using V = Vec<Part<T>>;
  const Part<T> reciprocal = 1 / vDiv;
  if (len < kFusedFrom<T>) {
    SubtractThenMultiply(src, dst, len, vSub, reciprocal);
  } else {
    // r·x + (-q), so that a NaN q always comes out negated: g++ makes either form of r·x - q. q is rounded before it
    // is negated: clang would otherwise divide -vSub, which differs from -q in the directed modes.
    const auto fused = [r = Splat<V>(reciprocal), minusQ = -Pin(RepeatConstant<V>(vSub) / vDiv)](V x) {
      return nan_order::MulAdd(r, x, minusQ);
    };
    MapEach(dst, len, fused, src);
  }
}

// Where a formula's constants or steps leave the range, found by their bits, so that nothing overflows on the way.
template <class F>
struct Range {
  static constexpr auto kInfinity = MagnitudeBits(std::numeric_limits<F>::infinity());

  // Above this |vDiv|, 1/vDiv is subnormal, which flush-to-zero makes 0 and denormals-are-zero reads as 0.
  static constexpr F kLargestNormalInverse = 1 / std::numeric_limits<F>::min();
  static constexpr bool TinyReciprocal(F vDiv) {
    return MagnitudeBits(vDiv) > MagnitudeBits(kLargestNormalInverse) && MagnitudeBits(vDiv) < kInfinity;
  }
  // Whether vSub/vDiv may overflow, by the exponents alone: it stays below 2^(e(vSub) - e(vDiv) + 1).
  static constexpr bool QuotientOverflows(F vSub, F vDiv) {
    return MagnitudeBits(vSub) < kInfinity &&
           BiasedExponent(vSub) - BiasedExponent(vDiv) >= std::numeric_limits<F>::max_exponent;
  }
  // From this |vSub| on, src - vSub may round beyond the largest finite value.
  static constexpr F kLeastHugeOffset = std::numeric_limits<F>::epsilon() / std::numeric_limits<F>::min();
  static constexpr bool DifferenceOverflows(F vSub) {
    return MagnitudeBits(vSub) >= MagnitudeBits(kLeastHugeOffset) && MagnitudeBits(vSub) < kInfinity;
  }
};

// The top 32 bits of a magnitude, which hold the exponent: every bound of the common path's test is a power of two or
// a number of octaves, and is told by them, with no 64-bit constants.
constexpr uint32_t Head(float value) { return MagnitudeBits(value); }
constexpr uint32_t Head(double value) { return static_cast<uint32_t>(MagnitudeBits(value) >> 32); }

// The heads of vDiv, twice, and of the parts of vSub, in the lanes of one register, so that no value leaves the vector
// registers for the test: the parts of a double-precision vSub come in two.
template <class T>
VEK_INLINE __m128i HeadLanes(T vSub, Part<T> vDiv) {
  // Only the lanes named in the shuffles are read.
  const auto in = [](auto value) {
    if constexpr (sizeof(value) == 4) {
      return _mm_set_ss(value);
    } else {
      return _mm_castpd_ps(_mm_set_sd(std::bit_cast<double>(value)));
    }
  };
  __m128 lanes;
  if constexpr (std::same_as<T, float>) {
    lanes = _mm_shuffle_ps(in(vDiv), in(vSub), _MM_SHUFFLE(0, 0, 0, 0));
  } else if constexpr (std::same_as<T, Vek32fc>) {
    lanes = _mm_shuffle_ps(in(vDiv), in(vSub), _MM_SHUFFLE(1, 0, 0, 0));
  } else if constexpr (std::same_as<T, double>) {
    const __m128 pair = _mm_castpd_ps(_mm_unpacklo_pd(_mm_set_sd(vDiv), _mm_set_sd(vSub)));
    lanes = _mm_shuffle_ps(pair, pair, _MM_SHUFFLE(3, 3, 1, 1));
  } else {
    // Paired as the formula pairs them, and vDiv doubled, which g++ does not clear first.
    const __m128d sub = _mm_unpacklo_pd(_mm_set_sd(vSub.re), _mm_set_sd(vSub.im));
    lanes =
        _mm_shuffle_ps(_mm_castpd_ps(_mm_movedup_pd(_mm_set_sd(vDiv))), _mm_castpd_ps(sub), _MM_SHUFFLE(3, 1, 1, 1));
  }
  return _mm_and_si128(_mm_castps_si128(lanes), _mm_set1_epi32(INT32_MAX));
}

// The common path takes a divisor from 2^-(emax/2) to below 1/min and parts of vSub below 2^(emax/2 - 1): their
// quotients stay below 2^(emax - 1), the reciprocal is normal, and src - vSub rounds within the range, since vSub is
// far below eps/min. Every call that may leave the range fails one of the bounds, the refused divisors and the NaNs
// with them, and a few more that the cold path sorts out.
template <class T>
VEK_INLINE bool MayLeaveRange(T vSub, Part<T> vDiv) {
  using F = Part<T>;
  using R = Range<F>;
  constexpr int kHalfRange = std::numeric_limits<F>::max_exponent / 2;
  constexpr uint32_t kLeast = Head(NormalPowerOfTwo<F>(-kHalfRange)), kTiny = Head(R::kLargestNormalInverse);
  constexpr uint32_t kHugeOffset = Head(NormalPowerOfTwo<F>(kHalfRange - 1));
  static_assert(NormalPowerOfTwo<F>(kHalfRange - 1) < R::kLeastHugeOffset);
  // Each lane's sign is set where its head leaves its bound: vDiv from 1/min on, vDiv below 2^-(emax/2), and each part
  // of vSub from 2^(emax/2 - 1) on. One test of the four signs, which raises no flag.
  const __m128i outside = _mm_add_epi32(
      HeadLanes(vSub, vDiv),
      _mm_setr_epi32(static_cast<int32_t>((1u << 31) - kTiny), static_cast<int32_t>(0u - kLeast),
                     static_cast<int32_t>((1u << 31) - kHugeOffset), static_cast<int32_t>((1u << 31) - kHugeOffset)));
  return !_mm_testz_ps(_mm_castsi128_ps(outside), _mm_castsi128_ps(outside));
}

// The formulas kept in range, with every result that they give in range as they give it:
// - Under flush-to-zero or denormals-are-zero a subnormal 1/vDiv would be read as 0. It is rounded as in the default
//   mode and held 2^digits times its size, the quotients too, and the results are scaled back: the default mode's
//   results, but for those that the caller's mode flushes.
// - A part whose quotient vSub/vDiv overflows divides by vDiv·2^emax instead, and its fused result is scaled back:
//   r·x - q rounds at 2^-emax of its size as at its own, and is never subnormal there. Where that result reaches the
//   greatest finite magnitude, the part takes (x - vSub)·r: |vDiv| is below 1 there, so x - vSub overflows only where
//   the result does too.
// - Where src - vSub may overflow, a finite element x of at least twice the least normal value takes
//   ((x/2 - vSub/2)·r)·2: the halves are exact, and each step rounds as the whole would, without overflowing.
template <class T>
[[gnu::noinline]] VekResult NormalizeInRange(const T* src, T* dst, ptrdiff_t len, T vSub, Part<T> vDiv) {
  using F = Part<T>;
  using R = Range<F>;
  using V = Vec<F>;
  using S = Signed<V>;
  // Tested by its bits: a compare would raise the denormal flag on a subnormal, which is refused, and invalid on a
  // NaN, which is taken.
  if (MagnitudeBits(vDiv) < MagnitudeBits(std::numeric_limits<F>::min())) return vekResultZeroDivisor;
  const bool fused = len >= kFusedFrom<T>;
  const F* offset = AsParts(&vSub);
  const auto widens = [=](int i) {
    return fused ? R::QuotientOverflows(offset[i], vDiv) : R::DifferenceOverflows(offset[i]);
  };
  const bool tiny = R::TinyReciprocal(vDiv) && CallerFlushes();
  if (!tiny && !widens(0) && !widens(kParts<T> - 1)) {
    NormalizeByFormula(src, dst, len, vSub, vDiv);
    return vekResultOk;
  }

  constexpr F kSmall = std::numeric_limits<F>::epsilon() / 2, kLarge = 1 / std::numeric_limits<F>::min();
  const F reciprocal = tiny ? RunGuarded<Restore::kControl>(0, kFlushes, [=] { return 1 / vDiv / kSmall; }) : 1 / vDiv;
  const auto lanes = [](auto partOf) { return MakeVec<V>([&](int i) { return partOf(i % kParts<T>); }); };
  const auto select = [](S mask, V a, V b) { return As<V>(mask ? AsSigned(a) : AsSigned(b)); };
  const S widened = AsSigned(lanes([&](int i) { return widens(i) ? F{1} : F{0}; })) != 0;
  // Each part's divisor is vDiv·scale, and its results come out 1/scale times their size. Every value is selected
  // before it meets arithmetic, since clang computes both sides of a selection, and a side that is not taken could
  // overflow or underflow.
  const auto scaleOf = [=](int i) { return tiny ? kSmall : widens(i) && fused ? kLarge : F{1}; };
  const S scaled = AsSigned(lanes([&](int i) { return scaleOf(i) != 1 ? F{1} : F{0}; })) != 0;
  const V back = lanes(scaleOf), one = Splat<V>(1);
  // A lane that is not scaled multiplies 1 instead, so that a subnormal y raises nothing there; pinned, since clang
  // would fold the selections into a product of every lane.
  const auto scaledBack = [=](V y) { return select(scaled, Pin(select(scaled, y, one)) * back, y); };

  if (!fused) {
    // Halved by their exponents, which raises nothing: a product by 1 in the other lanes would flush a subnormal
    // element under flush-to-zero, and raise underflow.
    const S exponentOne = Splat<S>(Lane<S>{1} << (std::numeric_limits<F>::digits - 1));
    const auto halve = [=](V v, S mask) { return As<V>(AsSigned(v) - (mask & exponentOne)); };
    const V sub = lanes([&](int i) { return offset[i]; }), halfSub = halve(sub, widened);
    const V factor = Splat<V>(reciprocal), two = Splat<V>(2);
    const S least = Splat<S>(static_cast<Lane<S>>(MagnitudeBits(2 * std::numeric_limits<F>::min())));
    const S infinity = Splat<S>(static_cast<Lane<S>>(R::kInfinity));
    const auto formula = [=](V x) {
      const S magnitude = AsSigned(Abs(x)), halved = (magnitude >= least) & (magnitude < infinity) & widened;
      const V y = nan_order::Mul(halve(x, halved) - select(halved, halfSub, sub), factor);
      // The half of a normal result, doubled only where it was halved: the other lanes double 1.
      return scaledBack(select(halved, Pin(select(halved, y, one)) * two, y));
    };
    MapEach(dst, len, formula, src);
    return vekResultOk;
  }

  const V r = lanes([&](int i) { return tiny ? reciprocal : 1 / (vDiv * scaleOf(i)); });
  const V minusQ = -Pin(lanes([&](int i) { return offset[i] / (vDiv * scaleOf(i)); }));
  // The rounding errors of r·x - q are those of x/vDiv and vSub/vDiv: where they would take a widened part to the
  // greatest finite magnitude or beyond once it is scaled back, it is not scaled back, which would raise overflow.
  const V sub = lanes([&](int i) { return offset[i]; }), factor = Splat<V>(reciprocal), zero{};
  constexpr auto kLeastBeyond = MagnitudeBits(std::numeric_limits<F>::max() / kLarge);
  const auto formula = [=](V x) {
    const V fused = nan_order::MulAdd(r, x, minusQ);
    const S beyond = widened & MagnitudeBitsIn<kLeastBeyond, R::kInfinity + 1>(MagnitudeBitsOf(fused));
    if (!Any(beyond)) [[likely]]
      return scaledBack(fused);
    // Pinned, so that clang does not subtract every lane and select after, where a part near vSub underflowed.
    const V a = Pin(select(beyond, x, zero)), b = Pin(select(beyond, sub, zero));
    const V difference = (a - b) * select(beyond, factor, one);
    return select(beyond, difference, scaledBack(select(beyond, one, fused)));
  };
  MapEach(dst, len, formula, src);
  return vekResultOk;
}

template <class T>
VekResult Normalize(const T* src, T* dst, int len, T vSub, Part<T> vDiv) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  // A jump, which needs no frame: a call made g++ align the stack for the common path too. The divisor is refused
  // there.
  if (MayLeaveRange(vSub, vDiv)) [[unlikely]]
    return NormalizeInRange(src, dst, len, vSub, vDiv);
  NormalizeByFormula(src, dst, len, vSub, vDiv);
  return vekResultOk;
}

// dst = formula(src), which takes 32-bit integers to floats; rounded in the caller's mode and saturated.
template <class T, class Formula>
VEK_INLINE void MapThroughFloat(const T* src, T* dst, ptrdiff_t len, Formula formula) {
  const auto op = [formula](Vec<int16_t> x) {
    const auto wide = Unpack(x);
    return Pack<int16_t>(RoundToInt32(formula(wide[0])), RoundToInt32(formula(wide[1])));
  };
  MapEach(dst, len, op, src);
}

template <class T>
VekResult Normalize(const T* src, T* dst, int len, T vSub, int vDiv, int scaleFactor) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  if (vDiv == 0) return vekResultZeroDivisor;

  const float divisor = vDiv, reciprocal = 1 / divisor;
  const float power = As<float>((127 - std::clamp(scaleFactor, -127, 127)) << 23);  // 2^-scaleFactor, or 0.
  const double gain = Abs(double{power} * reciprocal);
  const Vec<int32_t> offset = Unpack(Repeat<Vec<int16_t>>(vSub))[0];

  // |x - vSub| < 2^16: below the first gain every result is under one half, and below the second it fits 32 bits.
  if (gain < 0x1p-17) {
    Zero(dst, len);
  } else if (gain < 0x1p15 - 0x1p-16 && scaleFactor >= -16) {
    const Vec<float> a = Splat<Vec<float>>(reciprocal * power), b = Convert<float>(offset) / divisor * power;
    MapThroughFloat(src, dst, len, [=](Vec<int32_t> x) { return MulSub(a, Convert<float>(x), b); });
  } else {
    const auto saturating = [=](Vec<int32_t> x) {
      return Clamp(Convert<float>(x - offset) * reciprocal * power, -0x1p31f, 0x1.fffffep30f);
    };
    RunGuarded<Restore::kWholeWord>(0, 0, [=] { MapThroughFloat(src, dst, len, saturating); });
  }
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksNormalize_32f(const float* src, float* dst, int len, float vSub, float vDiv) {
  return vek::Normalize(src, dst, len, vSub, vDiv);
}
VekResult veksNormalize_64f(const double* src, double* dst, int len, double vSub, double vDiv) {
  return vek::Normalize(src, dst, len, vSub, vDiv);
}
VekResult veksNormalize_32fc(const Vek32fc* src, Vek32fc* dst, int len, Vek32fc vSub, float vDiv) {
  return vek::Normalize(src, dst, len, vSub, vDiv);
}
VekResult veksNormalize_64fc(const Vek64fc* src, Vek64fc* dst, int len, Vek64fc vSub, double vDiv) {
  return vek::Normalize(src, dst, len, vSub, vDiv);
}
VekResult veksNormalize_32f_I(float* srcDst, int len, float vSub, float vDiv) {
  return vek::Normalize(srcDst, srcDst, len, vSub, vDiv);
}
VekResult veksNormalize_64f_I(double* srcDst, int len, double vSub, double vDiv) {
  return vek::Normalize(srcDst, srcDst, len, vSub, vDiv);
}
VekResult veksNormalize_32fc_I(Vek32fc* srcDst, int len, Vek32fc vSub, float vDiv) {
  return vek::Normalize(srcDst, srcDst, len, vSub, vDiv);
}
VekResult veksNormalize_64fc_I(Vek64fc* srcDst, int len, Vek64fc vSub, double vDiv) {
  return vek::Normalize(srcDst, srcDst, len, vSub, vDiv);
}

VekResult veksNormalize_16s_Sfs(const int16_t* src, int16_t* dst, int len, int16_t vSub, int vDiv, int scaleFactor) {
  return vek::Normalize(src, dst, len, vSub, vDiv, scaleFactor);
}
VekResult veksNormalize_16sc_Sfs(const Vek16sc* src, Vek16sc* dst, int len, Vek16sc vSub, int vDiv, int scaleFactor) {
  return vek::Normalize(src, dst, len, vSub, vDiv, scaleFactor);
}
VekResult veksNormalize_16s_ISfs(int16_t* srcDst, int len, int16_t vSub, int vDiv, int scaleFactor) {
  return vek::Normalize(srcDst, srcDst, len, vSub, vDiv, scaleFactor);
}
VekResult veksNormalize_16sc_ISfs(Vek16sc* srcDst, int len, Vek16sc vSub, int vDiv, int scaleFactor) {
  return vek::Normalize(srcDst, srcDst, len, vSub, vDiv, scaleFactor);
}

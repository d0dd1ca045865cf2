// Conversions to and from IEEE half precision: a sign bit, 5 bits of exponent and 10 of fraction.
#include "core/convert_half.h"

#include "core/checks.h"
#include "core/convert_scaling.h"
#include "simd/loop.h"
#include "simd/memory.h"
#include "simd/scale.h"
#include "vekcore.h"
#include "veks/convert.h"

namespace vek {
namespace {

using namespace simd;
using Halves = Vec<Vek16f, 8>;
using Floats = Vec<float>;
using Words = Vec<int32_t>;

constexpr int kFractionBits = 10, kBias = 15;
constexpr int kSign = 0x8000, kMagnitude = 0x7fff, kInfinity = 0x7c00, kSmallestNormal = 1 << kFractionBits;

// A float has this many more bits of fraction, and a bias that is this much higher.
constexpr int kExtraBits = 13, kExtraBias = 112;
constexpr int kFloatFractionBits = kFractionBits + kExtraBits;
constexpr int32_t kFloatInfinity = 0x7f800000;

// Calls loop(Rounding<mode>{}) with one of the two modes that half precision has.
template <class Loop>
VEK_INLINE void WithHalfRounding(bool nearest, Loop loop) {
  if (nearest) return loop(Rounding<vekRoundingNearestEven>{});
  loop(Rounding<vekRoundingTowardZero>{});
}

// dst = toHalves(Rounding<mode>{}, src as floats).
template <class Src, class ToHalves>
VEK_INLINE void MapToHalves(const Src* src, Vek16f* dst, ptrdiff_t len, bool nearest, ToHalves toHalves) {
  WithHalfRounding(nearest, [=](auto rounding) {
    MapEach<kLanes<Halves>>(
        dst, len, [=](auto x) VEK_INLINE_LAMBDA { return toHalves(rounding, Convert<float>(x)); }, src);
  });
}

// dst = scaled(src), rounded and saturated. scaled gives no NaN, and nothing from 2^31 up. run(Rounding<mode>{}, work)
// runs the loop in an environment that rounds as the mode does.
template <class Scaled, class Run>
VEK_INLINE void MapToIntegers(const Vek16f* src, int16_t* dst, ptrdiff_t len, bool nearest, Scaled scaled, Run run) {
  WithHalfRounding(nearest, [=]<VekRoundingMode kMode>(Rounding<kMode> rounding) {
    const auto round = [=](Halves h) VEK_INLINE_LAMBDA {
      return Narrow<int16_t>(kMode == vekRoundingNearestEven ? RoundToInt32(scaled(h)) : TruncateToInt32(scaled(h)));
    };
    run(rounding, [=] { MapEach<kLanes<Halves>, 2>(dst, len, round, src); });
  });
}

VEK_INLINE Floats WidenF16c(Halves h) { return _mm256_cvtph_ps(Raw(h)); }

constexpr auto kNarrowF16c = []<VekRoundingMode kMode>(Rounding<kMode>, Floats x) VEK_INLINE_LAMBDA {
  constexpr int kDirection = kMode == vekRoundingNearestEven ? _MM_FROUND_TO_NEAREST_INT : _MM_FROUND_TO_ZERO;
  return As<Halves>(_mm256_cvtps_ph(x, kDirection));
};

// Drops the fraction bits that a half lacks. A carry runs into the exponent, as it should.
template <VekRoundingMode kMode>
VEK_INLINE Words DropExtraBits(Words magnitude) {
  if constexpr (kMode == vekRoundingTowardZero) return magnitude >> kExtraBits & kMagnitude;
  return Min(ShiftRightRounded(magnitude, kExtraBits), Splat<Words>(kMagnitude));
}

VEK_INLINE Halves WithSignOf(Floats x, Words magnitude) {
  return Narrow<Vek16f>(magnitude | (AsSigned(x) >> 16 & kSign));
}
VEK_INLINE Floats WithSignOf(Words half, Words magnitude) { return As<Floats>(magnitude | (half & kSign) << 16); }

// Needs the rounding field at kMode.
constexpr auto kNarrowSoft = []<VekRoundingMode kMode>(Rounding<kMode>, Floats x) VEK_INLINE_LAMBDA {
  // 2^16 becomes infinity. Toward zero, a finite value must stop just short of it.
  Words limit = AsSigned(Splat<Floats>(0x1p16f));
  if constexpr (kMode == vekRoundingTowardZero) limit += AsSigned(Abs(x)) < kFloatInfinity;
  const Floats a = Min(As<Floats>(limit), Abs(x));
  const Words normal = DropExtraBits<kMode>(AsSigned(a * NormalPowerOfTwo<float>(-kExtraBias)));
  // That product would round a subnormal twice. Floats beside 0.5 are 2^-24 apart, so this sum rounds it once.
  const Words subnormal = AsSigned(a + 0.5f) - AsSigned(0.5f);
  return WithSignOf(x, a < 0x1p-14f ? subnormal : normal);
};

// x·2^-scaleFactor by arithmetic on the exponent, or a value that rounds and saturates as that does.
VEK_INLINE Floats ScaleSoft(Halves halves, int scaleFactor) {
  constexpr int kAllBelowOneHalf = 17;
  const Words h = Convert<int32_t>(halves), magnitude = h & kMagnitude;
  const int32_t rebias = (kExtraBias - std::min(scaleFactor, kAllBelowOneHalf)) << kFloatFractionBits;
  // Only the lowest scale factor lifts a subnormal over one half, and none lifts it to 1.
  const int32_t overOneHalf = scaleFactor == kLowestHalfScale ? AsSigned(0.75f) : 0;
  const Words subnormal = (magnitude > kSmallestNormal / 2) & overOneHalf;
  const Words special = (magnitude == kInfinity) & AsSigned(0x1p16f);
  const Words finite = magnitude < kSmallestNormal ? subnormal : (magnitude << kExtraBits) + rebias;
  return WithSignOf(h, magnitude < kInfinity ? finite : special);
}

// For scale factors below kLowestHalfScale.
int16_t ScaleExactly(Vek16f h, bool nearest, int scaleFactor) {
  const int magnitude = h & kMagnitude;
  if (magnitude > kInfinity) return 0;
  const int exponent = std::max(magnitude >> kFractionBits, 1);
  int32_t digits = magnitude - (exponent - 1) * kSmallestNormal;
  const int64_t shift = int64_t{exponent} - kBias - kFractionBits - scaleFactor;
  if (shift >= 0) {
    digits <<= std::min<int64_t>(shift, kLaneBits<int16_t>);
  } else {
    digits = nearest ? ShiftRightRounded(digits, -shift) : digits >> -shift;
  }
  return Saturate<int16_t>(h & kSign ? -digits : digits);
}

template <class... Arguments>
VekResult ConvertOnBestPath(Arguments... arguments) {
  ownGetFeature(VEK_FEATURE_F16C) ? ConvertF16c(arguments...) : ConvertSoft(arguments...);
  return vekResultOk;
}

VekResult CheckRounded(const void* src, void* dst, int len, VekRoundingMode mode) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  return mode == vekRoundingHalfAwayFromZero ? vekResultUnsupportedRounding : vekResultOk;
}

VekResult HalfToFloat(const Vek16f* src, float* dst, int len) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  return ConvertOnBestPath(src, dst, len);
}

template <class Src>
VekResult ToHalf(const Src* src, Vek16f* dst, int len, VekRoundingMode mode) {
  if (VekResult error = CheckRounded(src, dst, len, mode)) return error;
  return ConvertOnBestPath(src, dst, len, mode == vekRoundingNearestEven);
}

VekResult HalfToInteger(const Vek16f* src, int16_t* dst, int len, VekRoundingMode mode, int scaleFactor) {
  if (VekResult error = CheckRounded(src, dst, len, mode)) return error;
  const bool nearest = mode == vekRoundingNearestEven;
  if (scaleFactor >= kLowestHalfScale) return ConvertOnBestPath(src, dst, len, nearest, scaleFactor);
  for (int n = 0; n < len; ++n) Store(dst + n, ScaleExactly(Load<Vek16f>(src + n), nearest, scaleFactor));
  return vekResultOk;
}

}  // namespace

void ConvertF16c(const Vek16f* src, float* dst, ptrdiff_t len) {
  MapEach(
      dst, len, [](Halves h) VEK_INLINE_LAMBDA { return WidenF16c(h); }, src);
}

void ConvertF16c(const float* src, Vek16f* dst, ptrdiff_t len, bool nearest) {
  MapToHalves(src, dst, len, nearest, kNarrowF16c);
}

void ConvertF16c(const int16_t* src, Vek16f* dst, ptrdiff_t len, bool nearest) {
  MapToHalves(src, dst, len, nearest, kNarrowF16c);
}

void ConvertF16c(const Vek16f* src, int16_t* dst, ptrdiff_t len, bool nearest, int scaleFactor) {
  // Every finite half scales to 0 long before this, and a factor that is never 0 leaves an infinity infinite.
  constexpr int kHighestScale = 100;
  const float factor = NormalPowerOfTwo<float>(-std::min(scaleFactor, kHighestScale));
  const auto scaled = [=](Halves h) VEK_INLINE_LAMBDA {
    // Pinned, so that the test for a NaN is made on the floats: clang 16 moves it back onto the halves, which it has
    // no vector compare for, and converts and compares each lane alone, ten times the work.
    const Floats x = Pin(WidenF16c(h));
    return Min((x == x ? x : Floats{}) * factor, Splat<Floats>(INT16_MAX));
  };
  // The rounding field returns, and the invalid-operation flag; the other flags raised stay.
  MapToIntegers(src, dst, len, nearest, scaled, []<VekRoundingMode kMode>(Rounding<kMode>, const auto& work) {
    RunConversion<kMode, Restore::kControlAndInvalid>(work);
  });
}

void ConvertSoft(const Vek16f* src, float* dst, ptrdiff_t len) {
  const auto widen = [](Halves halves) VEK_INLINE_LAMBDA {
    const Words h = Convert<int32_t>(halves), magnitude = h & kMagnitude;
    const Words special = (magnitude >= kInfinity) & kFloatInfinity;
    return WithSignOf(h, magnitude << kExtraBits | special) * NormalPowerOfTwo<float>(kExtraBias);
  };
  MapEach(dst, len, widen, src);
}

void ConvertSoft(const float* src, Vek16f* dst, ptrdiff_t len, bool nearest) {
  RunGuarded<Restore::kWholeWordIfChanged>(nearest ? mxcsr::kNearest : mxcsr::kTowardZero,
                                           mxcsr::kRounding | mxcsr::kFlushToZero,
                                           [=] { MapToHalves(src, dst, len, nearest, kNarrowSoft); });
}

void ConvertSoft(const int16_t* src, Vek16f* dst, ptrdiff_t len, bool nearest) {
  MapToHalves(src, dst, len, nearest, []<VekRoundingMode kMode>(Rounding<kMode>, Floats x) VEK_INLINE_LAMBDA {
    const Words rebiased = Max(AsSigned(Abs(x)) - (kExtraBias << kFloatFractionBits), Words{});
    return WithSignOf(x, DropExtraBits<kMode>(rebiased));
  });
}

void ConvertSoft(const Vek16f* src, int16_t* dst, ptrdiff_t len, bool nearest, int scaleFactor) {
  // Integer arithmetic leaves nothing to trap. Rounding to nearest sets the field, and then puts the caller's word
  // back whole if it had to; truncation leaves the register alone.
  const auto scaled = [=](Halves h) VEK_INLINE_LAMBDA { return ScaleSoft(h, scaleFactor); };
  MapToIntegers(src, dst, len, nearest, scaled, []<VekRoundingMode kMode>(Rounding<kMode>, const auto& work) {
    if constexpr (kMode == vekRoundingNearestEven) {
      RunGuarded<Restore::kWholeWordIfChanged>(mxcsr::kNearest, mxcsr::kRounding, work);
    } else {
      work();
    }
  });
}

}  // namespace vek

VekResult veksConvert_16f32f(const Vek16f* src, float* dst, int len) { return vek::HalfToFloat(src, dst, len); }

VekResult veksConvert_32f16f(const float* src, Vek16f* dst, int len, VekRoundingMode rndMode) {
  return vek::ToHalf(src, dst, len, rndMode);
}
VekResult veksConvert_16s16f(const int16_t* src, Vek16f* dst, int len, VekRoundingMode rndMode) {
  return vek::ToHalf(src, dst, len, rndMode);
}

VekResult veksConvert_16f16s_Sfs(const Vek16f* src, int16_t* dst, int len, VekRoundingMode rndMode, int scaleFactor) {
  return vek::HalfToInteger(src, dst, len, rndMode, scaleFactor);
}

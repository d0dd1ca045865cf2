// Conversions from floating point to integers: scale, round, saturate.
#include <cfloat>

#include "core/checks.h"
#include "core/convert.h"
#include "core/convert_scaling.h"
#include "simd/convert.h"
#include "simd/loop.h"
#include "veks/convert.h"

namespace vek {
namespace {

using namespace simd;

// The scale factors whose power of two is a float, and those to which a double factor is clamped.
constexpr int kLowestFloatScale = -127, kHighestNormalFloatScale = 126, kHighestFloatScale = 149;
constexpr int kLowestDoubleScale = -1008, kHighestDoubleScale = 1022;

// 2^-scaleFactor rounded toward zero, whatever the environment.
float TruncatedFactor(int scaleFactor) {
  if (scaleFactor < kLowestFloatScale) return FLT_MAX;
  if (scaleFactor <= kHighestNormalFloatScale) return NormalPowerOfTwo<float>(-scaleFactor);
  return scaleFactor > kHighestFloatScale ? 0 : As<float>(1 << (kHighestFloatScale - scaleFactor));
}

// Whether the float factor of scaleFactor is subnormal and the caller's denormals-are-zero reads it as zero.
bool ReadsFactorAsZero(int scaleFactor) {
  const bool subnormal = scaleFactor > kHighestNormalFloatScale && scaleFactor <= kHighestFloatScale;
  return subnormal && CallerReadsDenormalsAsZero();
}

// Half away from zero from float to 8 bits or to 16u forms its factor by halving, which differs only where
// flush-to-zero catches it. It also keeps the flags that the call raised, unless the invalid-operation flag is one;
// every other conversion drops them all when it had to change the register or raised that flag.
template <class Src, class Dst, VekRoundingMode kMode>
constexpr bool kByHalving = std::same_as<Src, float> && kMode == vekRoundingHalfAwayFromZero &&
                            (sizeof(Dst) == 1 || std::same_as<Dst, uint16_t>);

template <class Src, class Dst, VekRoundingMode kMode>
VEK_INLINE Src FactorOf(int scaleFactor) {
  if constexpr (std::same_as<Src, float>) {
    return kByHalving<Src, Dst, kMode> ? ConvertScaleFactor<float>(scaleFactor) : TruncatedFactor(scaleFactor);
  } else {
    return NormalPowerOfTwo<double>(-std::clamp(scaleFactor, kLowestDoubleScale, kHighestDoubleScale));
  }
}

// To int32 lanes that need only be saturated to Dst. What is too low, or still a NaN, converts to INT32_MIN.
template <class Dst, VekRoundingMode kMode, Floating V>
VEK_INLINE auto RoundLanes(V y) {
  constexpr bool kHalfAway = kMode == vekRoundingHalfAwayFromZero, kFromFloat = std::same_as<Lane<V>, float>;
  const auto convert = [](V v) VEK_INLINE_LAMBDA {
    return kMode == vekRoundingNearestEven ? RoundToInt32(v) : TruncateToInt32(v);
  };
  // The sum is rounded toward zero, so it reaches the next integer only if the exact sum does.
  if constexpr (kHalfAway) y += Or(Splat<V>(0.5), SignBit(y));
  if constexpr (kFromFloat && sizeof(Dst) == 4) {
    // INT32_MAX is no float to clamp to, but it is the complement of what too high a value converts to.
    return convert(y) ^ (AsSigned(y) >= As<int32_t>(0x1p31f));
  } else {
    constexpr bool kNanIsHighest = kHalfAway && (!kFromFloat || sizeof(Dst) == 1);
    const V highest = Splat<V>(kHighest<Dst>);
    return convert(kNanIsHighest ? Min(y, highest) : Min(highest, y));
  }
}

// One register of Dst from the vectors of x, each taken to int32 lanes by round.
template <class Dst, class Block, class Round>
VEK_INLINE Vec<Dst> RoundBlock(Block x, Round round) {
  if constexpr (Vector<Block>) {
    return round(x);
  } else {
    std::array<Vec<int32_t>, sizeof(int32_t) / sizeof(Dst)> rounded;
    Unroll<rounded.size()>([&](auto i) VEK_INLINE_LAMBDA {
      if constexpr (sizeof x == sizeof rounded) {
        rounded[i] = round(x[i]);
      } else {
        rounded[i] = Join(round(x[2 * i]), round(x[2 * i + 1]));
      }
    });
    if constexpr (sizeof(Dst) == 4) {
      return rounded[0];
    } else {
      return Narrow<Dst>(rounded);
    }
  }
}

// Converts under the guard, with the scale that withScale(convert) hands to convert.
template <VekRoundingMode kMode, class Src, class Dst, class WithScale>
VEK_INLINE void RoundScaled(const Src* src, Dst* dst, ptrdiff_t len, WithScale withScale) {
  constexpr int kUnroll = std::max<int>(4 * sizeof(Dst) / sizeof(Src), 1);  // Four registers of src to a step.
  constexpr Restore kPolicy =
      kByHalving<Src, Dst, kMode> ? Restore::kControlUnlessInvalid : Restore::kWholeWordIfChangedOrInvalid;
  RunConversion<kMode, kPolicy>([=]() VEK_INLINE_LAMBDA {
    withScale([=](auto scale) VEK_INLINE_LAMBDA {
      const auto round = [=](Vec<Src> x) VEK_INLINE_LAMBDA { return RoundLanes<Dst, kMode>(scale(x)); };
      MapEach<kWidth<Dst>, kUnroll>(
          dst, len, [=](auto x) VEK_INLINE_LAMBDA { return RoundBlock<Dst>(x, round); }, src);
    });
  });
}

// x·2^-126 is exact wherever it is normal, and then so is the second step wherever its product is; a product that
// either step leaves below the normal range converts to 0, as the exact one does.
template <VekRoundingMode kMode, class Dst>
[[gnu::cold, gnu::noinline]] void RoundInTwoSteps(const float* src, Dst* dst, ptrdiff_t len, int scaleFactor) {
  const float first = NormalPowerOfTwo<float>(-kHighestNormalFloatScale);
  const float second = NormalPowerOfTwo<float>(kHighestNormalFloatScale - scaleFactor);
  RoundScaled<kMode>(src, dst, len, [=](auto convert) VEK_INLINE_LAMBDA {
    convert([=](Vec<float> x) VEK_INLINE_LAMBDA { return x * first * second; });
  });
}

template <VekRoundingMode kMode, class Src, class Dst>
void RoundToInteger(const Src* src, Dst* dst, ptrdiff_t len, int scaleFactor) {
  if constexpr (std::same_as<Src, float>) {
    if (ReadsFactorAsZero(scaleFactor)) [[unlikely]]
      return RoundInTwoSteps<kMode>(src, dst, len, scaleFactor);
  }
  RoundScaled<kMode>(src, dst, len, [=](auto convert) VEK_INLINE_LAMBDA {
    WithFactor(FactorOf<Src, Dst, kMode>(scaleFactor), convert);
  });
}

}  // namespace

template <class Src, class Dst>
void ConvertToInteger(const Src* src, Dst* dst, ptrdiff_t count, VekRoundingMode mode, int scaleFactor) {
  WithRounding(mode, [=](auto rounding) { RoundToInteger<rounding.value>(src, dst, count, scaleFactor); });
}

// The conversions that the rest of the library uses.
template void ConvertToInteger(const float*, uint8_t*, ptrdiff_t, VekRoundingMode, int);
template void ConvertToInteger(const float*, uint16_t*, ptrdiff_t, VekRoundingMode, int);
template void ConvertToInteger(const float*, int16_t*, ptrdiff_t, VekRoundingMode, int);
template void ConvertToInteger(const double*, int32_t*, ptrdiff_t, VekRoundingMode, int);

namespace {

template <class Src, class Dst>
VekResult ToInteger(const Src* src, Dst* dst, int len, VekRoundingMode mode, int scaleFactor) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  ConvertToInteger(src, dst, len, mode, scaleFactor);
  return vekResultOk;
}

// Rounds without the rounding field. There is no packed conversion to 64 bits, so that step takes a lane at a time.
template <VekRoundingMode kMode>
VEK_INLINE Vec<int64_t> RoundToInt64(Vec<double> y) {
  using V = Vec<double>;
  constexpr int kDirection = kMode == vekRoundingNearestEven ? _MM_FROUND_TO_NEAREST_INT : _MM_FROUND_TO_ZERO;
  V whole = _mm256_round_pd(y, kDirection);
  if constexpr (kMode == vekRoundingHalfAwayFromZero) whole += Abs(y - whole) >= 0.5 ? CopySign(Splat<V>(1), y) : V{};
  const auto lane = [=](int i) VEK_INLINE_LAMBDA { return _mm_cvttsd_si64(_mm_set_sd(whole[i])); };
  return MakeVec<Vec<int64_t>>(lane) ^ As<Vec<int64_t>>(y >= 0x1p63);
}

VekResult ToInt64(const double* src, int64_t* dst, int len, VekRoundingMode mode, int scaleFactor) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  if (mode < vekRoundingTowardZero || mode > vekRoundingHalfAwayFromZero) return vekResultBadRoundingMode;
  RunGuarded<Restore::kWholeWordIfChangedOrInvalid>(mxcsr::kInvalidMask, mxcsr::kInvalidMask, [=] {
    // The doubling that passes the range rounds to the greatest finite value in some modes; the factor is infinite.
    const double factor = scaleFactor <= -std::numeric_limits<double>::max_exponent
                              ? std::numeric_limits<double>::infinity()
                              : ConvertScaleFactor<double>(scaleFactor);
    WithFactor(factor, [=](auto scale) {
      WithRounding(mode, [=]<VekRoundingMode kMode>(Rounding<kMode>) {
        MapEach<0, 2>(
            dst, len, [=](Vec<double> x) VEK_INLINE_LAMBDA { return RoundToInt64<kMode>(scale(x)); }, src);
      });
    });
  });
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksConvert_32f8s_Sfs(const float* src, int8_t* dst, int len, VekRoundingMode rndMode, int scaleFactor) {
  return vek::ToInteger(src, dst, len, rndMode, scaleFactor);
}
VekResult veksConvert_32f8u_Sfs(const float* src, uint8_t* dst, int len, VekRoundingMode rndMode, int scaleFactor) {
  return vek::ToInteger(src, dst, len, rndMode, scaleFactor);
}
VekResult veksConvert_32f16s_Sfs(const float* src, int16_t* dst, int len, VekRoundingMode rndMode, int scaleFactor) {
  return vek::ToInteger(src, dst, len, rndMode, scaleFactor);
}
VekResult veksConvert_32f16u_Sfs(const float* src, uint16_t* dst, int len, VekRoundingMode rndMode, int scaleFactor) {
  return vek::ToInteger(src, dst, len, rndMode, scaleFactor);
}
VekResult veksConvert_32f32s_Sfs(const float* src, int32_t* dst, int len, VekRoundingMode rndMode, int scaleFactor) {
  return vek::ToInteger(src, dst, len, rndMode, scaleFactor);
}
VekResult veksConvert_64f8s_Sfs(const double* src, int8_t* dst, int len, VekRoundingMode rndMode, int scaleFactor) {
  return vek::ToInteger(src, dst, len, rndMode, scaleFactor);
}
VekResult veksConvert_64f8u_Sfs(const double* src, uint8_t* dst, int len, VekRoundingMode rndMode, int scaleFactor) {
  return vek::ToInteger(src, dst, len, rndMode, scaleFactor);
}
VekResult veksConvert_64f16s_Sfs(const double* src, int16_t* dst, int len, VekRoundingMode rndMode, int scaleFactor) {
  return vek::ToInteger(src, dst, len, rndMode, scaleFactor);
}
VekResult veksConvert_64f16u_Sfs(const double* src, uint16_t* dst, int len, VekRoundingMode rndMode, int scaleFactor) {
  return vek::ToInteger(src, dst, len, rndMode, scaleFactor);
}
VekResult veksConvert_64f32s_Sfs(const double* src, int32_t* dst, int len, VekRoundingMode rndMode, int scaleFactor) {
  return vek::ToInteger(src, dst, len, rndMode, scaleFactor);
}

VekResult veksConvert_64f64s_Sfs(const double* src, int64_t* dst, int len, VekRoundingMode rndMode, int scaleFactor) {
  return vek::ToInt64(src, dst, len, rndMode, scaleFactor);
}

// The single-precision logarithm behind the scaled integer forms, and a table-driven one in double precision.
#include <numbers>

#include "core/convert_scaling.h"
#include "math/kernels.h"
#include "math/ln_table.h"
#include "simd/loop.h"
#include "simd/scale.h"

namespace vek {
namespace {

using namespace simd;
using Floats = Vec<float>;
using Doubles = Vec<double>;

// (m - 1)/(m + 1). In a group, lanes four apart share the reciprocal of their denominators' product.
template <bool kGrouped>
VEK_INLINE Floats AtanhArgument(Floats m) {
  if constexpr (!kGrouped) return (m - 1) / (m + 1);
  const Floats own = m + 1, other = ExchangeLanes<4>(own);
  return ((m - 1) * other) * (1 / (own * other));
}

// scale·ln x = scale·(2·atanh(t) + e·ln 2), where x = m·2^e and m is within a factor √2 of 1. Nothing is fused.
template <bool kGrouped>
VEK_INLINE Vec<int32_t> ScaledLn(Vec<int32_t> x, float scale) {
  constexpr int32_t kFraction = 0x007fffff, kRootTwoFraction = 0x3504f2, kHalf = 0x3f000000, kOne = 0x3f800000;
  constexpr float kA = As<float>(0x3e7353da), kB = As<float>(0x3e920cca), kC = As<float>(0x3ecccd95),
                  kD = As<float>(0x3f2aaaaa), kLimit = As<float>(0x4effffff);
  const auto bits = AsSigned(Convert<float>(x)), fraction = bits & kFraction,
             belowRootTwo = fraction < kRootTwoFraction;
  const Floats e = Convert<float>((bits >> 23) - (kHalf >> 23) + belowRootTwo);
  const Floats t = AtanhArgument<kGrouped>(As<Floats>(belowRootTwo ? fraction | kOne : fraction | kHalf)), t2 = t * t;
  const Floats series = (((kA * t2 + kB) * t2 + kC) * t2 + kD) * t2 + 2;
  const Floats ln = series * (t * scale) + e * (scale * std::numbers::ln2_v<float>);
  return x > 0 ? RoundToInt32(Clamp(ln, -kLimit, kLimit)) : Splat<Vec<int32_t>>(INT32_MIN);
}

template <bool kGrouped, class T>
void MapScaledLn(const T* src, T* dst, ptrdiff_t len, float scale) {
  const auto ln = [=](Vec<T, 8> x) VEK_INLINE_LAMBDA {
    if constexpr (sizeof(T) == 4) return ScaledLn<kGrouped>(x, scale);
    if constexpr (sizeof(T) == 2) return Narrow<T>(ScaledLn<kGrouped>(Convert<int32_t>(x), scale));
  };
  // A group's results depend on one another, and it is always whole.
  if constexpr (kGrouped) {
    Map<8, 1>(dst, len, ln, src);
  } else {
    MapEach<8, 1>(dst, len, ln, src);
  }
}

// ln(x·2^-bias), for a positive normal x.
VEK_INLINE Doubles TableLn(Doubles x, Doubles bias) {
  constexpr double kC2 = As<double>(0xbfe000000000001b), kC3 = As<double>(0x3fd55555555555a9),
                   kC4 = As<double>(0xbfcfffffff201e11), kC5 = As<double>(0x3fc9999998867a5e),
                   kC6 = As<double>(0xbfc555c54dd57d7c), kC7 = As<double>(0x3fc24998090dc54a);
  constexpr uint64_t kFraction = (uint64_t{1} << 52) - 1, kLowBits = (1 << 21) - 1;
  constexpr LnKernel64Row kLn2 = LnKernel64Table.back();
  const auto bits = AsUnsigned(x), row = ((bits >> 41 & 0x7ff) + 16) >> 5;
  const auto column = [&](double LnKernel64Row::*field) VEK_INLINE_LAMBDA {
    return MakeVec<Doubles>([&](int lane) VEK_INLINE_LAMBDA { return LnKernel64Table[row[lane]].*field; });
  };
  const Doubles e = Convert<double>(Convert<int32_t>(bits >> 52) - 1023) - bias, r = column(&LnKernel64Row::reciprocal);
  const Doubles m = As<Doubles>((bits & kFraction) | As<uint64_t>(1.0)), mHi = As<Doubles>(AsUnsigned(m) & ~kLowBits);
  const Doubles uHi = mHi * r - 1, uLo = (m - mHi) * r, u = uLo + uHi, u2 = u * u;
  const Doubles hi = column(&LnKernel64Row::hi) + e * kLn2.hi, lo = column(&LnKernel64Row::lo) + e * kLn2.lo;
  const Doubles series = u2 * (u * ((kC7 * u2 + kC5) * u2 + kC3) + ((kC6 * u2 + kC4) * u2 + kC2));
  return hi == 0 ? (series + lo) + u : ((series + lo) + uLo) + (hi + uHi);
}

}  // namespace

template <class T>
void LnSfsKernel(const T* src, T* dst, ptrdiff_t len, int shift) {
  constexpr int kAlignment = 16, kGroup = 8, kShortestGrouped = 32;
  const float scale = NormalPowerOfTwo<float>(shift);
  const bool grouped = len >= kShortestGrouped && IsAligned(dst, sizeof(T)) &&
                       Misalignment(src, kAlignment) == Misalignment(dst, kAlignment);
  const auto direct = [=](ptrdiff_t i, ptrdiff_t count) { MapScaledLn<false>(src + i, dst + i, count, scale); };
  const auto groups = [=](ptrdiff_t i, ptrdiff_t count) { MapScaledLn<true>(src + i, dst + i, count, scale); };
  ForHeadGroupsTail(len, grouped ? HeadToAlignment(dst, kAlignment) : len, kGroup, direct, groups);
}
template void LnSfsKernel(const int16_t*, int16_t*, ptrdiff_t, int);
template void LnSfsKernel(const int32_t*, int32_t*, ptrdiff_t, int);

LnCode LnKernelUnused_64f(const double* src, double* dst, ptrdiff_t len) {
  using Limits = std::numeric_limits<double>;
  LnCode code = kLnAllPositive;
  const auto ln = [&](Doubles x) VEK_INLINE_LAMBDA {
    const Vec<int64_t> bits = AsSigned(x), passes = (x != x) | (x == Limits::infinity()),
                       undefined = (bits <= 0) & ~passes;
    if (code == kLnAllPositive && Any(undefined))
      code = bits[std::countr_zero(MaskBits(undefined))] == 0 ? kLnMetZero : kLnMetNegative;
    // The bits of a subnormal are its value in units of 2^-1074. Only a positive subnormal's are joined to those of
    // 2^52: another number's may join into a signalling NaN's, such as 1.25's, and the subtraction would raise invalid.
    const auto subnormal = bits < As<int64_t>(Limits::min());
    const Doubles units = Or((bits > 0) & subnormal ? x : Doubles{}, Splat<Doubles>(0x1p52)) - 0x1p52;
    const Doubles normal = (undefined | passes) ? Splat<Doubles>(1) : subnormal ? units : x;
    const Doubles result = TableLn(normal, subnormal ? Splat<Doubles>(1074) : Doubles{});
    const Doubles special = bits == 0 ? Splat<Doubles>(-Limits::infinity()) : Splat<Doubles>(-Limits::quiet_NaN());
    return passes ? x : undefined ? special : result;
  };
  Map<0, 1>(dst, len, ln, src);
  return code;
}

}  // namespace vek

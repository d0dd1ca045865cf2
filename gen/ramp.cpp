// The linear ramp offset + slope·i.
//
// The values are accumulated, not multiplied out, on four groups of 16 bytes of lanes, after a head that ends at a
// multiple of 16 bytes. The groups, the head and the order of the sums are all part of the result.
#include "core/checks.h"
#include "core/fill.h"
#include "core/fp_env.h"
#include "core/normal_range.h"
#include "gen/sample.h"
#include "simd/loop.h"
#include "veks/generate.h"

namespace vek::gen {
namespace {

using simd::kHighest;
using simd::kLowest;
using simd::Vec;

constexpr int kGroupBytes = 16;

// The processor converts only to signed integers, so the wider unsigned types run half their range lower.
template <class T>
constexpr bool kBiased = std::is_unsigned_v<T> && sizeof(T) > 1;

template <class V>
VEK_INLINE V Floor(V values) {
  if constexpr (std::same_as<simd::Lane<V>, float>) {
    return _mm256_round_ps(values, _MM_FROUND_FLOOR);
  } else {
    return _mm256_round_pd(values, _MM_FROUND_FLOOR);
  }
}

// A register of values as elements: integers are rounded in the current mode, or down where kDown says so, and
// saturated.
template <class T, bool kDown>
VEK_INLINE auto ToElements(Vec<Real<T>> values) {
  if constexpr (std::floating_point<T>) {
    return values;
  } else {
    using Converted = std::conditional_t<kBiased<T>, std::make_signed_t<T>, T>;
    if constexpr (kDown) values = Floor(values);
    const auto rounded = simd::RoundToInt32(simd::Clamp(values, kLowest<Converted>, kHighest<Converted>));
    constexpr Converted kBiasBit = kLowest<Converted> * kBiased<T>;
    if constexpr (sizeof(T) == sizeof(int32_t)) return rounded ^ kBiasBit;
    if constexpr (sizeof(T) < sizeof(int32_t)) return simd::Narrow<Converted>(rounded) ^ kBiasBit;
  }
}

template <bool kDown, class T>
VEK_INLINE void StoreOne(T* dst, Real<T> value) {
  simd::Store(dst, static_cast<T>(ToElements<T, kDown>(simd::Splat<Vec<Real<T>>>(value))[0]));
}

// Writes the head, and returns the multiples of the slope that the lanes start from after it.
template <bool kDown, class T, class F>
VEK_INLINE auto SlopeHead(T* dst, ptrdiff_t count, F offset, F slope) {
  using Group = Vec<F, kGroupBytes / sizeof(F)>;
  Group lanes = simd::Iota<Group>() * slope;
  for (ptrdiff_t i = 0; i < count; ++i) {
    StoreOne<kDown>(dst + i, lanes[0] + offset);
    lanes = std::same_as<T, double> ? (simd::Iota<Group>() + static_cast<F>(i + 1)) * slope : lanes + slope;
  }
  return lanes;
}

template <bool kDown = false, class T, class F>
VEK_INLINE void SlopeKernel(T* dst, ptrdiff_t len, F offset, F slope) {
  constexpr int kGroup = kGroupBytes / sizeof(F), kRound = 4 * kGroup;
  if constexpr (kBiased<T>) offset += kLowest<std::make_signed_t<T>>;

  ptrdiff_t i = std::min(len, simd::HeadToAlignment<simd::Unaligned::kAllHead>(dst, kGroupBytes));
  const auto first = SlopeHead<kDown>(dst, i, offset, slope);
  F value = first[0] + offset;
  if (i + kRound <= len) {
    const auto second = first + kGroup * slope, third = second + kGroup * slope, fourth = third + kGroup * slope;
    Vec<F> low = simd::Join(first, second) + offset, high = simd::Join(third, fourth) + offset;
    for (; i + kRound <= len; i += kRound, low += kRound * slope, high += kRound * slope) {
      simd::Store(dst + i, ToElements<T, kDown>(low));
      simd::Store(dst + i + kRound / 2, ToElements<T, kDown>(high));
    }
    value = low[0];
  }
  for (; i < len; ++i, value += slope) StoreOne<kDown>(dst + i, value);
}

// One more than the index at which the ramp reaches a bound: an estimate, in single precision for every type. A
// slope steeper than 2^126 has a reciprocal below the normal range of single precision, which keeps few of its bits or
// none and would put both bounds at the first element, and one below 2^-128 a reciprocal beyond it, which a directed
// rounding leaves at the largest float: there the quotient itself serves.
template <class F>
float IndexPast(F bound, F offset, F slope) {
  const float inverse = static_cast<float>(1 / slope);
  if (!MagnitudeIn(inverse, std::numeric_limits<float>::min(), std::numeric_limits<float>::max())) [[unlikely]]
    return static_cast<float>((bound - offset) / slope + 1);
  return simd::MulAdd(F{inverse}, bound - offset, F{1});
}

// Fills the stretches at either end that lie beyond the type's range, and runs the kernel between them.
template <bool kDown, class T, class F>
void SaturatedSlope(T* dst, ptrdiff_t len, F offset, F slope) {
  constexpr float kIndexLimit = 0x1p31f;
  const T headBound = slope > 0 ? kLowest<T> : kHighest<T>, tailBound = slope > 0 ? kHighest<T> : kLowest<T>;

  if (const float estimate = IndexPast<F>(tailBound, offset, slope); estimate >= 1 && estimate < kIndexLimit) {
    const ptrdiff_t tail = std::min<ptrdiff_t>(estimate, len);
    Fill(tailBound, dst + tail, len - tail);
    len = tail;
  }

  // An estimate at the limit itself, like a NaN, means no head.
  if (const float estimate = IndexPast<F>(headBound, offset, slope); estimate >= 1 && estimate != kIndexLimit) {
    const ptrdiff_t head = std::min<ptrdiff_t>(std::min(estimate, kIndexLimit), len);
    Fill(headBound, dst, head);
    offset = simd::MulAdd(slope, static_cast<F>(head), offset);
    dst += head, len -= head;
  }
  if (len > 0) SlopeKernel<kDown>(dst, len, offset, slope);
}

// The k for which a floating ramp runs at 2^-k of its size, where a multiple of its slope that the lanes form, up to
// 32 past its length, could overflow while the ramp's values come back into range; 0 or less elsewhere. The lanes then
// hold their values times 2^-k exactly, and 2^k brings back every bit that did not overflow.
template <std::floating_point F>
int SteepExponent(ptrdiff_t len, F slope) {
  return ExponentOf(slope) + 2 + static_cast<int>(std::bit_width(static_cast<size_t>(len) + 32)) -
         std::numeric_limits<F>::max_exponent;
}

// No length reaches 2^32, so only a slope from 2^(emax - 35) up can need the scale.
template <std::floating_point F>
VEK_INLINE bool MayBeSteep(F slope) {
  return MagnitudeBits(slope) >= MagnitudeBits(NormalPowerOfTwo<F>(std::numeric_limits<F>::max_exponent - 35));
}

template <std::floating_point F>
[[gnu::noinline, gnu::cold]] void SteepSlope(F* dst, ptrdiff_t len, F offset, F slope) {
  using Limits = std::numeric_limits<F>;
  const int k = SteepExponent(len, slope);
  if (k <= 0) return SlopeKernel(dst, len, offset, slope);
  const F scale = NormalPowerOfTwo<F>(-k);
  // An offset that the scale would take below the normal range lies far below the last bit of every multiple of so
  // steep a slope but the first, 0: its sign alone moves those sums, which a least normal of that sign moves alike,
  // and the first is the offset itself.
  const bool tiny = BiasedExponent(offset) <= k + Limits::digits;
  const F scaled = !tiny ? offset * scale : offset == 0 ? offset : std::copysign(Limits::min(), offset);
  SlopeKernel(dst, len, scaled, slope * scale);
  const F back = NormalPowerOfTwo<F>(k);
  simd::Map(
      dst, len, [=](auto x) { return x * back; }, dst);
  if (tiny) dst[0] = simd::Pin(F{0}) * slope + offset;
}

// The caller's rounding toward zero rounds an unsigned element down, but the conversion would round a biased value
// below 0 up: there a biased type's values are rounded down first.
template <class T, class F>
void SaturatedSlopeIn(bool towardZero, T* dst, ptrdiff_t len, F offset, F slope) {
  if constexpr (kBiased<T>) {
    if (towardZero) [[unlikely]] {
      SaturatedSlope<true>(dst, len, offset, slope);
      return;
    }
  }
  SaturatedSlope<false>(dst, len, offset, slope);
}

template <class T>
VekResult Slope(T* dst, int len, Real<T> offset, Real<T> slope) {
  if (VekResult error = CheckVectors(len, dst)) return error;
  if constexpr (std::floating_point<T>) {
    if (MayBeSteep(slope)) [[unlikely]]
      SteepSlope(dst, len, offset, slope);
    else
      SlopeKernel(dst, len, offset, slope);
  } else if (slope == 0) {
    Fill(RoundHalfAway<T>(offset), dst, len);
  } else if constexpr (std::same_as<T, uint32_t>) {
    const uint32_t saved = GetMxcsr();
    RunFenced([=] { SaturatedSlopeIn(RoundingOf(saved) == mxcsr::kTowardZero, dst, len, offset, slope); });
    if ((GetMxcsr() ^ saved) & mxcsr::kInvalidFlag) RestoreMxcsr(saved);
  } else {
    SaturatedSlopeIn(kBiased<T> && CallerRoundsTowardZero(), dst, len, offset, slope);
  }
  return vekResultOk;
}

}  // namespace
}  // namespace vek::gen

VekResult veksVectorSlope_8u(uint8_t* dst, int len, float offset, float slope) {
  return vek::gen::Slope(dst, len, offset, slope);
}
VekResult veksVectorSlope_16u(uint16_t* dst, int len, float offset, float slope) {
  return vek::gen::Slope(dst, len, offset, slope);
}
VekResult veksVectorSlope_16s(int16_t* dst, int len, float offset, float slope) {
  return vek::gen::Slope(dst, len, offset, slope);
}
VekResult veksVectorSlope_32s(int32_t* dst, int len, double offset, double slope) {
  return vek::gen::Slope(dst, len, offset, slope);
}
VekResult veksVectorSlope_32u(uint32_t* dst, int len, double offset, double slope) {
  return vek::gen::Slope(dst, len, offset, slope);
}
VekResult veksVectorSlope_32f(float* dst, int len, float offset, float slope) {
  return vek::gen::Slope(dst, len, offset, slope);
}
VekResult veksVectorSlope_64f(double* dst, int len, double offset, double slope) {
  return vek::gen::Slope(dst, len, offset, slope);
}

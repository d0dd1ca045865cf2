// What the two resamplers share: the checks of their prototype's parameters, the rounding of taps and of outputs to
// 16 bits, and the placing of areas in records that lie at any address.
#pragma once

#include <cstdint>

#include "arith/mul_float.h"
#include "core/checks.h"
#include "core/record_layout.h"
#include "simd/convert.h"
#include "simd/loop.h"
#include "simd/memory.h"
#include "veks/types.h"

namespace vek::resample {

// The 16s records' flags: which taps the table holds. The 32f records take the same values from the hint.
inline constexpr uint32_t kFloatTaps = 1, kShortTaps = 2;

inline bool FloatTapsFor(VekHint hint) { return hint == vekHintPrecision; }
inline uint32_t FlagsFor(VekHint hint) { return FloatTapsFor(hint) ? kFloatTaps : kShortTaps; }

// rollf in (0, 1] and alpha in [1, 713], where I0(alpha) is still below 1e308. A NaN lies in neither.
inline bool TakesFilter(float rollf, float alpha) {
  if (IsNanArgument(rollf) || IsNanArgument(alpha)) return false;
  const float r = AfterChecks(rollf), a = AfterChecks(alpha);
  return r > 0 && r <= 1 && a >= 1 && a <= 713;
}

// Rounds half away from zero and keeps the low 16 bits of the result, so that 32768 wraps to -32768. A NaN gives 0.
VEK_INLINE int16_t RoundHalfAwayWrapping(double value) {
  return static_cast<int16_t>(simd::TruncateToInt32(value > 0 ? value + 0.5 : value - 0.5));
}

// The 16-bit output of a sum: saturated, otherwise rounded half away from zero.
VEK_INLINE int16_t SaturateToShort(double y) {
  if (y > 32767) return 32767;
  if (y < -32768) return -32768;
  return RoundHalfAwayWrapping(y);
}
VEK_INLINE void StoreOutput(int16_t* dst, double y) { simd::Store(dst, SaturateToShort(y)); }
VEK_INLINE void StoreOutput(float* dst, double y) { simd::Store(dst, static_cast<float>(y)); }

// Multiplies count doubles by factor, and rounds them to 16-bit taps as RoundHalfAwayWrapping does.
inline void ScaleTaps(double* values, int64_t count, double factor) { MulCInPlace(factor, values, count); }
inline void RoundToShorts(const double* values, int64_t count, int16_t* shorts) {
  using V = simd::Vec<double>;
  simd::MapEach(
      shorts, count,
      [](V v) VEK_INLINE_LAMBDA {
        const V biased = v + (v > 0 ? simd::Splat<V>(0.5) : simd::Splat<V>(-0.5));
        return simd::Convert<int16_t>(simd::TruncateToInt32(biased));
      },
      values);
}

}  // namespace vek::resample

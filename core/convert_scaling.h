// What the conversions share: the factor 2^-scaleFactor, and loops chosen once by the factor and the rounding mode.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/fp_env.h"
#include "core/normal_range.h"
#include "simd/vec.h"
#include "veks/types.h"

namespace vek {

// 1, halved or doubled |scaleFactor| times under the current rounding. Only the steps beyond the normal range can
// round, and after a few of those the value no longer changes.
template <std::floating_point T>
T ConvertScaleFactor(int scaleFactor) {
  using Limits = std::numeric_limits<T>;
  int done = std::clamp(scaleFactor, 1 - Limits::max_exponent, 1 - Limits::min_exponent);
  T factor = NormalPowerOfTwo<T>(-done);
  for (; done != scaleFactor; done += scaleFactor > 0 ? 1 : -1) {
    const T next = factor * T(scaleFactor > 0 ? 0.5 : 2);
    if (next == factor) break;
    factor = next;
  }
  return factor;
}

// Calls loop(scale), where scale multiplies a vector by factor. Zeros and infinities pass even a factor that is
// infinite or acts as zero, where the product would be a NaN.
template <std::floating_point T, class Loop>
VEK_INLINE void WithFactor(T factor, Loop loop) {
  using V = simd::Vec<T>;
  if (factor == 1) return loop([](V x) VEK_INLINE_LAMBDA { return x; });
  if (std::isnormal(factor)) return loop([=](V x) VEK_INLINE_LAMBDA { return x * factor; });
  loop([=](V x) VEK_INLINE_LAMBDA {
    const auto passes = (x == 0) | (simd::Abs(x) == std::numeric_limits<T>::infinity());
    return x * (passes ? simd::Splat<V>(1) : simd::Splat<V>(factor));
  });
}

template <VekRoundingMode kMode>
using Rounding = std::integral_constant<VekRoundingMode, kMode>;

// Calls loop(Rounding<mode>{}). A mode without a name rounds half away from zero.
template <class Loop>
VEK_INLINE void WithRounding(VekRoundingMode mode, Loop loop) {
  if (mode == vekRoundingNearestEven) return loop(Rounding<vekRoundingNearestEven>{});
  if (mode == vekRoundingTowardZero) return loop(Rounding<vekRoundingTowardZero>{});
  loop(Rounding<vekRoundingHalfAwayFromZero>{});
}

// Runs a conversion to integers, so that no element traps or leaves the invalid-operation flag raised; kPolicy says
// which other flags that the conversion raised may stay. Truncation needs no rounding field; half away needs a sum
// that is truncated.
template <VekRoundingMode kMode, Restore kPolicy, class Work>
VEK_INLINE void RunConversion(const Work& work) {
  constexpr uint32_t kField = kMode == vekRoundingTowardZero ? 0 : mxcsr::kRounding;
  constexpr uint32_t kValue = kMode == vekRoundingHalfAwayFromZero ? mxcsr::kTowardZero : mxcsr::kNearest;
  RunGuarded<kPolicy>(kValue | mxcsr::kInvalidMask, kField | mxcsr::kInvalidMask, work);
}

}  // namespace vek

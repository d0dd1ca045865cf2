// √s·2^-scaleFactor of integers s up to 2^31, rounded exactly, in any rounding mode.
//
// An estimate within half a unit, truncated, is the result or one less; one comparison in integers settles which.
// Each class of scale factor gives lanes that need only be saturated to the result type.
#pragma once

#include "core/convert_scaling.h"
#include "math/complex_lanes.h"
#include "math/root_estimate.h"

namespace vek {

using Radicands = simd::Vec<uint32_t>;
using IntegerRoots = simd::Vec<int32_t>;

// Without the Newton step the estimate is within half a unit for results up to 1365.
template <bool kRefined>
VEK_INLINE simd::Vec<float> EstimateRoot(Radicands s, float scale) {
  const auto x = PowerToFloat(s), y = RsqrtOfWhole(x);
  return kRefined ? NewtonRoot(x, y, scale) : x * y * scale;
}

template <bool kRefined>
struct RootScaledDown {
  int count;

  VEK_INLINE IntegerRoots operator()(Radicands s) const {
    const auto q = simd::AsUnsigned(simd::TruncateToInt32(EstimateRoot<kRefined>(s, NormalPowerOfTwo<float>(-count))));
    const Radicands halfway = simd::ShiftLeft(2 * q + 1, count - 1);
    return simd::AsSigned(q) - (simd::AsSigned(s + (q & 1) - halfway * halfway) > 0);
  }
};

// No tie can occur. Both terms of the remainder may wrap, but it is small itself unless r has been limited.
template <class Dst, bool kRefined>
struct RootScaledUp {
  int count;

  VEK_INLINE IntegerRoots operator()(Radicands s) const {
    const auto estimate = EstimateRoot<kRefined>(s, NormalPowerOfTwo<float>(count));
    const IntegerRoots r =
        simd::TruncateToInt32(simd::Min(estimate, simd::Splat<simd::Vec<float>>(simd::kHighest<Dst>)));
    return r - (simd::AsSigned(simd::ShiftLeft(s, 2 * count) - simd::AsUnsigned(r) * simd::AsUnsigned(r)) > r);
  }
};

// The scale factors that leave only two results: 0, and `value` above the threshold.
struct RootStep {
  uint32_t threshold;
  int32_t value;

  VEK_INLINE IntegerRoots operator()(Radicands s) const { return (s > threshold) & value; }
};

// Calls loop(root) with the class of scaleFactor, which may be any int. Every root is below 2^kRootBits.
template <class Dst, int kRootBits, class Loop>
VEK_INLINE void WithRootScale(int scaleFactor, Loop loop) {
  constexpr int kUnrefinedBits = 10;
  if (scaleFactor >= kRootBits || scaleFactor <= -std::numeric_limits<Dst>::digits) {
    if (scaleFactor < 0) return loop(RootStep{0, simd::kHighest<Dst>});
    return loop(RootStep{1u << 2 * (kRootBits - 1), scaleFactor == kRootBits});
  }
  if (scaleFactor > 0) return loop(RootScaledDown<(kRootBits > kUnrefinedBits)>{scaleFactor});
  if constexpr (kRootBits <= kUnrefinedBits)
    if (kRootBits - scaleFactor <= kUnrefinedBits) return loop(RootScaledUp<Dst, false>{-scaleFactor});
  loop(RootScaledUp<Dst, true>{-scaleFactor});
}

}  // namespace vek

// What the divisions and inverses that share one division among several doubles need, beyond the normal range
// itself, to tell where a directed rounding or a flush has taken the shared value out of it.
#pragma once

#include <limits>

#include "core/checks.h"
#include "core/normal_range.h"
#include "simd/vec.h"

namespace vek {

// The lanes where x·y lay at 2^1024 or beyond, though a directed rounding held `product` at the greatest finite
// magnitude. Its exact error, formed by one fused operation, then reaches a unit in the last place of that magnitude,
// and that of a product that the rounding moved by less than a unit, which is exact, does not. The other lanes form
// 0·0 - 0, which raises no flag, even where x or y is infinite.
VEK_INLINE simd::Vec<int64_t> HeldAtLargest(simd::Vec<double> x, simd::Vec<double> y, simd::Vec<double> product) {
  using Doubles = simd::Vec<double>;
  constexpr auto kBelowUnit = static_cast<int64_t>(MagnitudeBits(0x1p971) - 1);
  const auto atLargest = MagnitudeBitsOf(product) == MagnitudeBits(std::numeric_limits<double>::max());
  const Doubles zero = simd::Splat<Doubles>(0),
                error = simd::MulSub(atLargest ? x : zero, atLargest ? y : zero, atLargest ? product : zero);
  return atLargest & (simd::AsSigned(MagnitudeBitsOf(error)) > kBelowUnit);
}

// The quotients q of numerators by squares m, but in the lanes that have `lost` the reciprocal of m, where the parts
// are divided by m.
VEK_INLINE simd::Vec<double> DividedWhereLost(simd::Vec<double> numerator, simd::Vec<double> m, simd::Vec<double> q,
                                              simd::Vec<int64_t> lost) {
  if (!simd::Any(lost)) [[likely]]
    return q;
  return lost ? numerator / AfterChecks(lost ? m : simd::Splat<simd::Vec<double>>(1)) : q;
}

}  // namespace vek

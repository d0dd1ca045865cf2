// Magnitudes of doubles tested as integers, which raises no flag, for the divisions and inverses that share one
// division among several elements and must tell when the shared value has left the normal range.
#pragma once

#include <limits>

#include "core/checks.h"
#include "simd/vec.h"

namespace vek {

constexpr uint64_t Bits(double x) { return simd::As<uint64_t>(x); }

VEK_INLINE simd::Vec<uint64_t> Magnitudes(simd::Vec<double> v) { return simd::AsUnsigned(simd::Abs(v)); }

// The lanes whose magnitudes, given as unsigned bits, lie in [low, high). It takes one compare of the bits, moved so
// that the range begins at the lowest signed value and every magnitude outside it lands above the range's end.
template <auto kLow, auto kHigh, class V>
VEK_INLINE auto InRange(V magnitudes) {
  using Lane = simd::Lane<V>;
  constexpr Lane kSign = Lane{1} << (8 * sizeof(Lane) - 1);
  const auto moved = simd::AsSigned(magnitudes + (kSign - kLow));
  return moved < simd::Splat<decltype(moved)>(static_cast<simd::Lane<decltype(moved)>>(kSign + (kHigh - kLow)));
}

// Whether every lane lies in [2^-511, 2^511), where any two make a normal product in every rounding mode.
VEK_INLINE bool AllInSafeRange(simd::Vec<double> v) {
  return simd::All(InRange<Bits(0x1p-511), Bits(0x1p511)>(Magnitudes(v)));
}

// Whether every lane of both lies in [2^-255, 2^255), where any four make a product, and each of its reciprocals, that
// are normal in every rounding mode and under either flush.
VEK_INLINE bool AllInRangeOfFours(simd::Vec<double> a, simd::Vec<double> b) {
  constexpr uint64_t kLow = Bits(0x1p-255), kHigh = Bits(0x1p255);
  return simd::All(InRange<kLow, kHigh>(Magnitudes(a)) & InRange<kLow, kHigh>(Magnitudes(b)));
}

// The lanes where x·y lay at 2^1024 or beyond, though a directed rounding held `product` at the greatest finite
// magnitude. Its exact error, formed by one fused operation, then reaches a unit in the last place of that magnitude,
// and that of a product that the rounding moved by less than a unit, which is exact, does not. The other lanes form
// 0·0 - 0, which raises no flag, even where x or y is infinite.
VEK_INLINE simd::Vec<int64_t> HeldAtLargest(simd::Vec<double> x, simd::Vec<double> y, simd::Vec<double> product) {
  using Doubles = simd::Vec<double>;
  constexpr auto kBelowUnit = static_cast<int64_t>(Bits(0x1p971) - 1);
  const auto atLargest = Magnitudes(product) == Bits(std::numeric_limits<double>::max());
  const Doubles zero = simd::Splat<Doubles>(0),
                error = simd::MulSub(atLargest ? x : zero, atLargest ? y : zero, atLargest ? product : zero);
  return atLargest & (simd::AsSigned(Magnitudes(error)) > kBelowUnit);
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

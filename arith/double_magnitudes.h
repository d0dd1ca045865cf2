// Magnitudes of doubles tested as integers, which raises no flag, for the divisions that share one division among
// several elements and must tell when the shared value has left the normal range.
#pragma once

#include <limits>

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

// The lanes where x·y lay at 2^1024 or beyond, though a directed rounding held `product` at the greatest finite
// magnitude. Its exact error, formed by one fused operation, then reaches a unit in the last place of that magnitude,
// and that of a product that the rounding moved by less than a unit, which is exact, does not. The other lanes form
// 0·y - 0, which raises no flag.
VEK_INLINE simd::Vec<int64_t> HeldAtLargest(simd::Vec<double> x, simd::Vec<double> y, simd::Vec<double> product) {
  using Doubles = simd::Vec<double>;
  constexpr auto kBelowUnit = static_cast<int64_t>(Bits(0x1p971) - 1);
  const auto atLargest = Magnitudes(product) == Bits(std::numeric_limits<double>::max());
  const Doubles zero = simd::Splat<Doubles>(0),
                error = simd::MulSub(atLargest ? x : zero, y, atLargest ? product : zero);
  return atLargest & (simd::AsSigned(Magnitudes(error)) > kBelowUnit);
}

}  // namespace vek

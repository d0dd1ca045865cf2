// The normal range, told by bits: where a step that divides or multiplies stays normal in the caller's mode, and the
// caller's mode itself. A magnitude's bits order as the magnitude does and put NaNs above infinity, and an integer
// compare of them raises no flag, where a compare of the values would raise denormal for a subnormal and invalid for a
// signalling NaN.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <limits>

#include "core/checks.h"
#include "core/fp_env.h"
#include "simd/vec.h"

namespace vek {

// 2^exponent, which must be a normal number.
template <std::floating_point T>
constexpr T NormalPowerOfTwo(int exponent) {
  using Limits = std::numeric_limits<T>;
  return simd::As<T>(static_cast<simd::Signed<T>>(exponent + Limits::max_exponent - 1) << (Limits::digits - 1));
}

// The biased exponent field of x: 0 for zeros and subnormals, the largest field for infinities and NaNs.
template <std::floating_point F>
constexpr int BiasedExponent(F x) {
  return static_cast<int>(MagnitudeBits(x) >> (std::numeric_limits<F>::digits - 1));
}

// The exponent e of a normal x, which lies in [2^e, 2^(e+1)).
template <std::floating_point F>
constexpr int ExponentOf(F x) {
  return BiasedExponent(x) - (std::numeric_limits<F>::max_exponent - 1);
}

// Whether low <= |x| < high, in one unsigned compare of the bits: a magnitude below low wraps around to beyond the
// range's width.
template <std::floating_point F>
constexpr bool MagnitudeIn(F x, F low, F high) {
  return MagnitudeBits(x) - MagnitudeBits(low) < MagnitudeBits(high) - MagnitudeBits(low);
}

// Whether low <= x < high, for a positive low: a negative x, -0 among them, fails with the rest.
template <std::floating_point F>
constexpr bool ValueIn(F x, F low, F high) {
  using Bits = decltype(MagnitudeBits(x));
  return std::bit_cast<Bits>(x) - std::bit_cast<Bits>(low) < std::bit_cast<Bits>(high) - std::bit_cast<Bits>(low);
}

// The magnitudes of a vector's lanes as unsigned integers.
template <simd::Floating V>
VEK_INLINE simd::Unsigned<V> MagnitudeBitsOf(V v) {
  return simd::AsUnsigned(simd::Abs(v));
}

// The lanes whose magnitudes, given as unsigned bits, lie in [low, high), in one signed compare of the bits, moved so
// that the range begins at the lowest signed value and every magnitude outside it lands above the range's end. The
// bounds are constants where it is inlined.
template <simd::Vector U>
VEK_INLINE auto MagnitudeBitsBetween(U magnitudes, simd::Lane<U> low, simd::Lane<U> high) {
  using Lane = simd::Lane<U>;
  using S = simd::Signed<U>;
  constexpr Lane kSign = Lane{1} << (8 * sizeof(Lane) - 1);
  const auto end = static_cast<simd::Lane<S>>(static_cast<Lane>(kSign + (high - low)));
  return simd::AsSigned(magnitudes + static_cast<Lane>(kSign - low)) < simd::Splat<S>(end);
}

template <auto kLow, auto kHigh, simd::Vector U>
VEK_INLINE auto MagnitudeBitsIn(U magnitudes) {
  using Lane = simd::Lane<U>;
  return MagnitudeBitsBetween(magnitudes, Lane(kLow), Lane(kHigh));
}

// The lanes of v whose magnitudes lie in [low, high).
template <simd::Floating V>
VEK_INLINE auto MagnitudesIn(V v, simd::Lane<V> low, simd::Lane<V> high) {
  return MagnitudeBitsBetween(MagnitudeBitsOf(v), MagnitudeBits(low), MagnitudeBits(high));
}

// The magnitudes [kLow, kHigh) of which any kFactors multiply to a normal number, and so does the reciprocal of that
// product, in every rounding mode and under either flush: 2^±⌊(emax - 1)/kFactors⌋. Any two doubles in
// [2^-511, 2^511), any four in [2^-255, 2^255).
template <std::floating_point F, int kFactors>
struct ProductRange {
  static constexpr int kOctaves = (std::numeric_limits<F>::max_exponent - 1) / kFactors;
  static constexpr F kLow = NormalPowerOfTwo<F>(-kOctaves), kHigh = NormalPowerOfTwo<F>(kOctaves);
};

// Whether every lane of every vector lies in ProductRange<kFactors>.
template <int kFactors, simd::Floating V, std::same_as<V>... More>
VEK_INLINE bool AllInProductRange(V v, More... more) {
  using Range = ProductRange<simd::Lane<V>, kFactors>;
  return simd::All((MagnitudesIn(v, Range::kLow, Range::kHigh) & ... & MagnitudesIn(more, Range::kLow, Range::kHigh)));
}

// The caller's mode, for the few lanes that it leads astray: its rounding field (of a word read before, or read now),
// whether it flushes subnormal results or reads subnormal inputs as zero, whether it reads them as zero, and whether it
// rounds other than to nearest.
constexpr uint32_t RoundingOf(uint32_t word) { return word & mxcsr::kRounding; }
inline uint32_t CallerRounding() { return RoundingOf(GetMxcsr()); }
inline constexpr uint32_t kFlushes = mxcsr::kFlushToZero | mxcsr::kDenormalsAreZero;
inline bool CallerFlushes() { return GetMxcsr() & kFlushes; }
inline bool CallerReadsDenormalsAsZero() { return GetMxcsr() & mxcsr::kDenormalsAreZero; }
inline bool CallerRoundsDirected() { return CallerRounding() != mxcsr::kNearest; }

// Whether the caller rounds toward zero, told by ±1.5 rounded in its mode with the inexact flag held back: that mode
// alone takes both to ±1. It raises no flag and costs a few vector steps, where a read of the register is a store that
// the next load must wait for: that read took VectorSlope_16u of 7 to 100 elements up to a sixth longer.
inline bool CallerRoundsTowardZero() {
  using Group = simd::Vec<float, 4>;
  const Group halves = simd::Pin<simd::PinPlace::kWhereWritten>(Group{1.5f, -1.5f, 1.5f, -1.5f});
  const Group rounded = _mm_round_ps(halves, _MM_FROUND_CUR_DIRECTION | _MM_FROUND_NO_EXC);
  return simd::All(rounded == Group{1, -1, 1, -1});
}

}  // namespace vek

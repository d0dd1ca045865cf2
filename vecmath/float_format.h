// Taking floating-point numbers apart and putting them together, by integer arithmetic on their bits. V is a vector or
// a scalar.
#pragma once

#include <limits>

#include "vecmath/error_class.h"
#include "vecmath/lanes.h"

namespace vek::vecmath {

using simd::Signed, simd::Unsigned;

template <class V>
inline constexpr int kFractionBits = std::numeric_limits<Lane<V>>::digits - 1;
template <class V>
inline constexpr int kExponentBias = std::numeric_limits<Lane<V>>::max_exponent - 1;
template <class V>
inline constexpr Lane<Unsigned<V>> kFractionMask = (Lane<Unsigned<V>>{1} << kFractionBits<V>)-1;
template <class T>
inline constexpr T kSmallestNormal = std::numeric_limits<T>::min();

// Added to a number, this rounds it to an integer and leaves that in the low bits, in two's complement.
template <class V>
inline constexpr Lane<V> kShifter = 1.5 * (kFractionMask<V> + 1);

// The exponent field of a number whose sign bit is clear.
template <class V>
VEK_INLINE Unsigned<V> BiasedExponent(V x) {
  return AsUnsigned(x) >> kFractionBits<V>;
}

// The fraction of x under the exponent of `unit`: by default, a number from 1 to 2.
template <class V>
VEK_INLINE V Significand(V x, Lane<V> unit = 1) {
  return As<V>((AsUnsigned(x) & kFractionMask<V>) | AsUnsigned(unit));
}

// The leading kBits bits of the fraction.
template <int kBits, class V>
VEK_INLINE Unsigned<V> LeadingBits(V x) {
  return AsUnsigned(x) >> (kFractionBits<V> - kBits) & ((1 << kBits) - 1);
}

// x·2^n, if that is a normal number. Only the low bits of n count, so a negative one may have wrapped.
template <class V>
VEK_INLINE V AddToExponent(V x, Unsigned<V> n) {
  return As<V>(AsUnsigned(x) + (n << kFractionBits<V>));
}
template <class T>
VEK_INLINE T PowerOfTwo(int n) {
  return AddToExponent(T{1}, n);
}

// n - offset, for an n below 2^51.
VEK_INLINE Doubles ToDoubles(Unsigned<Doubles> n, int offset) {
  return As<Doubles>(n + AsUnsigned(kShifter<double>)) - (kShifter<double> + offset);
}

// The lanes that do not lie from low up to just below high, both positive. That takes in negatives and NaNs.
template <simd::Vector V>
VEK_INLINE Signed<V> Outside(V x, Lane<V> low, Lane<V> high) {
  constexpr auto kTopBit = AsUnsigned(Lane<V>{-0.0});
  return AsSigned(AsUnsigned(x) + (kTopBit - AsUnsigned(low))) >
         AsSigned(AsUnsigned(high) - AsUnsigned(low) - 1 + kTopBit);
}
template <simd::Vector V>
VEK_INLINE Signed<V> NotPositiveNormal(V x) {
  return Outside(x, kSmallestNormal<Lane<V>>, kInfinity<Lane<V>>);
}

// The lanes whose magnitude is `limit` or more, and the NaNs.
template <simd::Vector V>
VEK_INLINE Signed<V> Reaches(V x, Lane<V> limit) {
  return AsSigned(Abs(x)) > AsSigned(limit) - 1;
}

// A positive finite number as significand·2^exponent. The significand is from 1 to 2, even that of a subnormal.
struct Unpacked {
  double significand;
  int exponent;
};
inline Unpacked Unpack(double x) {
  constexpr int kLift = 60;
  const int lift = x < kSmallestNormal<double> ? kLift : 0;
  x *= PowerOfTwo<double>(lift);
  return {Significand(x), static_cast<int>(BiasedExponent(x)) - kExponentBias<double> - lift};
}

// The j for which 1 + j/steps is nearest to a significand: 0 to steps, a power of two.
inline int NearestStep(double significand, int steps) {
  return static_cast<int32_t>(AsUnsigned((significand - 1) * steps + kShifter<double>));
}

// The two ways out of a callout.
template <class T>
VecMathErrorClass Give(T& result, std::type_identity_t<T> value, VecMathErrorClass error = VecMathErrorNone) {
  result = value;
  return error;
}
template <class T>
VecMathErrorClass GiveDomainError(T& result) {
  return Give(result, kDomainNan<T>, VecMathErrorDomain);
}

}  // namespace vek::vecmath

// (a + b)·2^-scaleFactor and (a - b)·2^-scaleFactor in integer lanes of any width, rounded and saturated as if the
// extra bit of the exact result were there.
#pragma once

#include <algorithm>
#include <functional>
#include <limits>

#include "simd/convert.h"
#include "simd/scale.h"

namespace vek {

using Plus = std::plus<>;
using Minus = std::minus<>;

namespace scaled_sum {

using namespace simd;

template <class Op>
inline constexpr bool kAdds = std::same_as<Op, Plus>;

template <class Op, class V>
VEK_INLINE V Saturated(V a, V b) {
  return kAdds<Op> ? AddSaturated(a, b) : SubSaturated(a, b);
}

// floor((a Op b)/2), from the bits that differ and those that carry or borrow.
template <class Op, class V>
VEK_INLINE V FloorOfHalf(V a, V b) {
  const Unsigned<V> differing = AsUnsigned((a ^ b) >> 1);
  return As<V>(kAdds<Op> ? differing + AsUnsigned(a & b) : differing - AsUnsigned(~a & b));
}

// An odd sum lies halfway, and goes up if the floor is odd.
template <class V>
VEK_INLINE V HalfOfSum(V a, V b) {
  const V floor = FloorOfHalf<Plus>(a, b);
  return floor + ((a ^ b) & floor & 1);
}

// Rounds floor + fraction/2^kLaneBits. The fraction goes up above a bound of kHalf - (floor & 1), negative - 1 or
// kHalf - 1 + negative, by mode. AVX2 compares signed lanes only, so both sides have their top bits flipped, the
// bound's as written out here: left to flip kHalf - (floor & 1) itself, g++ 12 took two more instructions a vector than
// clang, and its scaled 32-bit differences 1.15 to 1.3 times clang's time on an AMD EPYC of family 26.
template <VekRoundingMode kMode, class V>
VEK_INLINE V Rounded(V floor, Unsigned<V> fraction) {
  using U = Unsigned<V>;
  constexpr Lane<U> kHalf = Lane<U>{1} << (kLaneBits<V> - 1);
  const U negative = std::is_signed_v<Lane<V>> ? AsUnsigned(floor) >> (kLaneBits<V> - 1) : U{};
  U flippedBound = U{} - (AsUnsigned(floor) & 1);
  if constexpr (kMode == vekRoundingTowardZero) flippedBound = kHalf - 1 + negative;
  if constexpr (kMode == vekRoundingHalfAwayFromZero) flippedBound = negative - 1;
  return floor - As<V>(AsSigned(fraction ^ kHalf) > AsSigned(flippedBound));
}

// For lanes too wide to widen: the whole part comes from the halved result and the fraction from the wrapped one.
// 0 < count <= kLaneBits.
template <class Op, VekRoundingMode kMode, class V>
VEK_INLINE V ShiftedRight(V a, V b, int count) {
  const V floor = ShiftRight(FloorOfHalf<Op>(a, b), count - 1);
  Unsigned<V> fraction = ShiftLeft(Op{}(AsUnsigned(a), AsUnsigned(b)), kLaneBits<V> - count);
  // Half the largest difference would round up out of range. (An and-not, where g++ 12 negated a != mask first.)
  if constexpr (!kAdds<Op>) fraction &= ~AsUnsigned(floor == kHighest<Lane<V>>);
  return Rounded<kMode>(floor, fraction);
}

// The same of a sum, for a count of kLaneBits + 1. The sum's lowest bit can only break a tie.
template <VekRoundingMode kMode, class V>
VEK_INLINE V SumShiftedOut(V a, V b) {
  const V half = FloorOfHalf<Plus>(a, b);
  return Rounded<kMode>(As<V>(half < V{}), AsUnsigned(half | ((a ^ b) & 1)));
}

template <class Op, class V>
VEK_INLINE V WidenedAndShiftedRight(V a, V b, int count) {
  const ScaleDown<kLaneBits<V> + 1> scale{count};
  const auto x = Unpack(a), y = Unpack(b);
  return Pack<Lane<V>>(scale(Op{}(x[0], y[0])), scale(Op{}(x[1], y[1])));
}

}  // namespace scaled_sum

// Calls loop(op) with the op(a, b) on vectors of T that serves scaleFactor, or zeros() if every result is 0, and
// returns what that returns. Modes other than nearest even are for lanes of 32 bits or more.
template <class Op, class T, VekRoundingMode kMode = vekRoundingNearestEven, class Loop, class Zeros>
VEK_INLINE auto WithScaledSum(int scaleFactor, Loop loop, Zeros zeros) {
  using namespace scaled_sum;
  using V = Vec<T>;
  constexpr int kBits = kLaneBits<T>;
  // One bit further, an unsigned sum can still exceed one half, and the lowest signed sum equals it.
  constexpr bool kReachesFurther = kAdds<Op> && (std::is_unsigned_v<T> || kMode == vekRoundingHalfAwayFromZero);

  if (scaleFactor == 0) return loop([](V a, V b) { return Saturated<Op>(a, b); });

  if (scaleFactor < 0) {
    // What has saturated stays so. A signed result shifted by kBits - 1 is down to its sign already.
    if constexpr (std::is_unsigned_v<T>)
      if (scaleFactor <= -kBits) return loop([](V a, V b) { return As<V>(Saturated<Op>(a, b) != 0); });
    const int count = -std::max(scaleFactor, 1 - kBits);
    return loop([count](V a, V b) { return ShiftLeftSaturated(Saturated<Op>(a, b), count); });
  }

  if (scaleFactor > kBits + kReachesFurther) return zeros();
  if constexpr (kAdds<Op> && kMode == vekRoundingNearestEven)
    if (scaleFactor == 1) return loop([](V a, V b) { return HalfOfSum(a, b); });

  if constexpr (kBits < 32) {
    return loop([scaleFactor](V a, V b) { return WidenedAndShiftedRight<Op>(a, b, scaleFactor); });
  } else {
    if constexpr (kReachesFurther)
      if (scaleFactor > kBits) return loop([](V a, V b) { return SumShiftedOut<kMode>(a, b); });
    return loop([scaleFactor](V a, V b) { return ShiftedRight<Op, kMode>(a, b, scaleFactor); });
  }
}

}  // namespace vek

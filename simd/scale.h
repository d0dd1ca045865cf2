// Scaled integer results: multiply the exact value by 2^-scaleFactor, round half to even, saturate.
#pragma once

#include <algorithm>

#include "simd/convert.h"
#include "simd/vec.h"
#include "veks/types.h"

namespace vek::simd {

template <class V>
inline constexpr int kLaneBits = 8 * sizeof(Lane<V>);

// v << count, wrapping, and v >> count, for 0 <= count < kLaneBits. There is no byte shift: unsigned bytes move in
// pairs, and a mask drops the bits that crossed over.
template <Vector V>
VEK_INLINE V ShiftLeft(V v, int count) {
  if constexpr (kLaneBits<V> == 8) return As<V>(As<Vec<uint16_t, kLanes<V> / 2>>(v) << count) & Splat<V>(0xff << count);
  return As<V>(AsUnsigned(v) << count);
}
template <Vector V>
VEK_INLINE V ShiftRight(V v, int count) {
  if constexpr (std::same_as<Lane<V>, uint8_t>)
    return As<V>(As<Vec<uint16_t, kLanes<V> / 2>>(v) >> count) & Splat<V>(0xff >> count);
  return v >> count;
}

// a + b and a - b, saturated to the lanes' type.
template <Vector V>
VEK_INLINE V AddSaturated(V a, V b) {
  using T = Lane<V>;
  if constexpr (std::same_as<T, uint8_t>) {
    return As<V>(_mm256_adds_epu8(Raw(a), Raw(b)));
  } else if constexpr (std::same_as<T, uint16_t>) {
    return As<V>(_mm256_adds_epu16(Raw(a), Raw(b)));
  } else if constexpr (std::same_as<T, int16_t>) {
    return As<V>(_mm256_adds_epi16(Raw(a), Raw(b)));
  } else if constexpr (std::is_unsigned_v<T>) {
    return a + Min(b, ~a);
  } else {
    // The sum has wrapped if its sign differs from that of both operands.
    const V sum = As<V>(AsUnsigned(a) + AsUnsigned(b));
    return ((sum ^ a) & (sum ^ b)) < 0 ? As<V>(a < 0) ^ kHighest<T> : sum;
  }
}
template <Vector V>
VEK_INLINE V SubSaturated(V a, V b) {
  using T = Lane<V>;
  if constexpr (std::same_as<T, uint8_t>) {
    return As<V>(_mm256_subs_epu8(Raw(a), Raw(b)));
  } else if constexpr (std::same_as<T, uint16_t>) {
    return As<V>(_mm256_subs_epu16(Raw(a), Raw(b)));
  } else if constexpr (std::same_as<T, int16_t>) {
    return As<V>(_mm256_subs_epi16(Raw(a), Raw(b)));
  } else if constexpr (std::is_unsigned_v<T>) {
    return a - Min(a, b);
  } else {
    const V difference = As<V>(AsUnsigned(a) - AsUnsigned(b));
    return ((a ^ b) & (a ^ difference)) < 0 ? As<V>(a < 0) ^ kHighest<T> : difference;
  }
}

// v·2^-count, rounded, for any v and 0 < count < kLaneBits. V is a vector, or a scalar of 32 or 64 bits.
template <VekRoundingMode kMode = vekRoundingNearestEven, Integer V>
VEK_INLINE V ShiftRightRounded(V v, int count) {
  using U = Unsigned<V>;
  const Lane<U> half = Lane<U>{1} << (count - 1), mask = 2 * half - 1;
  const V floor = v >> count;
  const U negative = std::is_signed_v<Lane<V>> ? AsUnsigned(v) >> (kLaneBits<V> - 1) : U{};
  // The bias joins only the bits shifted out, where the sum cannot leave its lane.
  U bias = Splat<U>(half - 1) + (AsUnsigned(floor) & 1);
  if constexpr (kMode == vekRoundingTowardZero) bias = -negative & mask;
  if constexpr (kMode == vekRoundingHalfAwayFromZero) bias = half - negative;
  return floor + As<V>(((AsUnsigned(v) & mask) + bias) >> count);
}

// v·2^count, saturated to the lanes' type, for 0 <= count < kLaneBits.
template <Vector V>
VEK_INLINE V ShiftLeftSaturated(V v, int count) {
  using T = Lane<V>;
  const T low = kLowest<T> >> count, high = kHighest<T> >> count;
  // low shifts to the lowest value exactly; high falls short of the highest by the bits shifted in.
  return v > high ? Splat<V>(kHighest<T>) : ShiftLeft(Max(v, Splat<V>(low)), count);
}

// The classes of a scale factor. Each takes lanes of exact results, wider than Dst, to values that need only be
// saturated to Dst (by Pack or Narrow). No exact result has a magnitude above 2^kMagnitudeBits.

struct ScaleToZero {
  template <Vector V>
  VEK_INLINE V operator()(V) const {
    return V{};
  }
};

template <int kMagnitudeBits>
struct ScaleDown {
  int count;

  template <Vector V>
  VEK_INLINE V operator()(V exact) const {
    static_assert(kMagnitudeBits < kLaneBits<V>);
    if constexpr (kMagnitudeBits < std::numeric_limits<Lane<V>>::digits) {
      // There is a spare bit, so the bias can be added to the whole value.
      const Lane<V> bias = (Lane<V>{1} << (count - 1)) - 1;
      return (exact + bias + As<V>(AsUnsigned(exact) >> count & 1)) >> count;
    } else {
      return ShiftRightRounded(exact, count);
    }
  }
};

struct ScaleByOne {
  template <Vector V>
  VEK_INLINE V operator()(V exact) const {
    return exact;
  }
};

template <class Dst>
struct ScaleUp {
  int count;  // At most the width of Dst: by then all but zero saturates.

  template <Vector V>
  VEK_INLINE V operator()(V exact) const {
    using T = Lane<V>;
    static_assert(sizeof(T) > sizeof(Dst) && std::is_signed_v<T>);
    // One step beyond what fits Dst still saturates, and cannot leave the lane.
    const V near = Clamp(exact, (T{kLowest<Dst>} >> count) - 1, (T{kHighest<Dst>} >> count) + 1);
    return As<V>(AsUnsigned(near) << count);
  }
};

// Calls loop(scale) with the class of scaleFactor, which may be any int, so that each class gets a loop of its own.
template <class Dst, int kMagnitudeBits, class Loop>
VEK_INLINE void WithScale(int scaleFactor, Loop loop) {
  if (scaleFactor > kMagnitudeBits) return loop(ScaleToZero{});
  if (scaleFactor > 0) return loop(ScaleDown<kMagnitudeBits>{scaleFactor});
  if (scaleFactor == 0) return loop(ScaleByOne{});
  return loop(ScaleUp<Dst>{-std::max(scaleFactor, -kLaneBits<Dst>)});
}

}  // namespace vek::simd

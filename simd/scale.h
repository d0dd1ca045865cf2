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
//
// g++ shifts every lane of a vector by the one count, held in an xmm register. clang 16 spreads the count over the
// lanes in a loop and shifts each lane by its own (vpsravd), and does so even from the intrinsic where it knows the
// count in range: so the scaled 16-bit differences took clang's build twice g++'s time on a Zen 1. Under clang, lanes
// of 16 to 64 bits in 16 or 32 bytes therefore go by the intrinsics, with the count passed through an empty asm that
// hides its range, and the arithmetic shift of 64-bit lanes, which AVX2 lacks, by the logical one and the sign bit
// shifted as far. A shift by a constant is better written with the operator, which takes it as an immediate.
template <class V>
inline constexpr bool kShiftsByRegister =
    kBuiltByClang && Vector<V> && (sizeof(V) == 16 || sizeof(V) == 32) && kLaneBits<V> >= 16;

VEK_INLINE __m128i ShiftCount(int count) {
  __m128i n = _mm_cvtsi32_si128(count);
  asm("" : "+x"(n));
  return n;
}

template <Integer V>
VEK_INLINE V ShiftLeft(V v, int count) {
  constexpr int kBits = kLaneBits<V>;
  if constexpr (kBits == 8 && Vector<V>) {
    return As<V>(ShiftLeft(As<Vec<uint16_t, kLanes<V> / 2>>(v), count)) & Splat<V>(0xff << count);
  } else if constexpr (kShiftsByRegister<V> && sizeof(V) == 32) {
    const __m128i n = ShiftCount(count);
    if constexpr (kBits == 16) return As<V>(_mm256_sll_epi16(Raw(v), n));
    if constexpr (kBits == 32) return As<V>(_mm256_sll_epi32(Raw(v), n));
    if constexpr (kBits == 64) return As<V>(_mm256_sll_epi64(Raw(v), n));
  } else if constexpr (kShiftsByRegister<V>) {
    const __m128i n = ShiftCount(count);
    if constexpr (kBits == 16) return As<V>(_mm_sll_epi16(Raw(v), n));
    if constexpr (kBits == 32) return As<V>(_mm_sll_epi32(Raw(v), n));
    if constexpr (kBits == 64) return As<V>(_mm_sll_epi64(Raw(v), n));
  } else {
    return As<V>(AsUnsigned(v) << count);
  }
}
template <Integer V>
VEK_INLINE V ShiftRight(V v, int count) {
  constexpr int kBits = kLaneBits<V>;
  constexpr bool kSigned = std::is_signed_v<Lane<V>>;
  if constexpr (kBits == 8 && !kSigned && Vector<V>) {
    return As<V>(ShiftRight(As<Vec<uint16_t, kLanes<V> / 2>>(v), count)) & Splat<V>(0xff >> count);
  } else if constexpr (!kShiftsByRegister<V>) {
    return v >> count;
  } else if constexpr (kBits == 64 && kSigned) {
    // The sign bit, shifted as the lanes are, marks where the sign's copies go: (v >>> count ^ m) - m.
    const Unsigned<V> m = ShiftRight(Splat<Unsigned<V>>(uint64_t{1} << 63), count);
    return As<V>((ShiftRight(AsUnsigned(v), count) ^ m) - m);
  } else if constexpr (sizeof(V) == 32) {
    const __m128i n = ShiftCount(count);
    if constexpr (kBits == 16) return As<V>(kSigned ? _mm256_sra_epi16(Raw(v), n) : _mm256_srl_epi16(Raw(v), n));
    if constexpr (kBits == 32) return As<V>(kSigned ? _mm256_sra_epi32(Raw(v), n) : _mm256_srl_epi32(Raw(v), n));
    if constexpr (kBits == 64) return As<V>(_mm256_srl_epi64(Raw(v), n));
  } else {
    const __m128i n = ShiftCount(count);
    if constexpr (kBits == 16) return As<V>(kSigned ? _mm_sra_epi16(Raw(v), n) : _mm_srl_epi16(Raw(v), n));
    if constexpr (kBits == 32) return As<V>(kSigned ? _mm_sra_epi32(Raw(v), n) : _mm_srl_epi32(Raw(v), n));
    if constexpr (kBits == 64) return As<V>(_mm_srl_epi64(Raw(v), n));
  }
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
  const V floor = ShiftRight(v, count);
  const U negative = std::is_signed_v<Lane<V>> ? AsUnsigned(v) >> (kLaneBits<V> - 1) : U{};
  // The bias joins only the bits shifted out, where the sum cannot leave its lane.
  U bias = Splat<U>(half - 1) + (AsUnsigned(floor) & 1);
  if constexpr (kMode == vekRoundingTowardZero) bias = -negative & mask;
  if constexpr (kMode == vekRoundingHalfAwayFromZero) bias = half - negative;
  return floor + As<V>(ShiftRight((AsUnsigned(v) & mask) + bias, count));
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
      return ShiftRight(exact + bias + As<V>(ShiftRight(AsUnsigned(exact), count) & 1), count);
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
    return ShiftLeft(near, count);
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

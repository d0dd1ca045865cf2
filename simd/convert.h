// Changing the type of lanes: widening, saturating narrowing, and conversion to and from floating point.
#pragma once

#include <algorithm>
#include <array>
#include <limits>

#include "simd/shuffle.h"
#include "simd/vec.h"

namespace vek::simd {

template <class T>
inline constexpr T kLowest = std::numeric_limits<T>::lowest();
template <class T>
inline constexpr T kHighest = std::numeric_limits<T>::max();

// The integer type of the same signedness and twice the size.
template <std::integral T>
using Wider =
    std::conditional_t<std::is_signed_v<T>, IntOfSize<2 * sizeof(T)>, std::make_unsigned_t<IntOfSize<2 * sizeof(T)>>>;

// The value of T nearest to an integer.
template <std::integral T, class Exact>
VEK_INLINE constexpr T Saturate(Exact value) {
  return static_cast<T>(std::clamp<__int128>(value, kLowest<T>, kHighest<T>));
}

// Extends each lane of a short integer vector to To, filling one register.
template <std::integral To, Vector V>
VEK_INLINE Vec<To> Extend(V v) {
  static_assert(kLanes<V> == kWidth<To>);
  Vec<long long, 2> bits{};
  if constexpr (sizeof(V) == 16) {
    bits = Raw(v);
  } else {
    bits = As<decltype(bits)>(Vec<IntOfSize<sizeof(V)>, 16 / sizeof(V)>{As<IntOfSize<sizeof(V)>>(v)});
  }
  constexpr bool kSigned = std::is_signed_v<Lane<V>>;
  constexpr auto kSizes = [](size_t from, size_t to) { return sizeof(Lane<V>) == from && sizeof(To) == to; };
  if constexpr (kSizes(1, 2)) return As<Vec<To>>(kSigned ? _mm256_cvtepi8_epi16(bits) : _mm256_cvtepu8_epi16(bits));
  if constexpr (kSizes(1, 4)) return As<Vec<To>>(kSigned ? _mm256_cvtepi8_epi32(bits) : _mm256_cvtepu8_epi32(bits));
  if constexpr (kSizes(1, 8)) return As<Vec<To>>(kSigned ? _mm256_cvtepi8_epi64(bits) : _mm256_cvtepu8_epi64(bits));
  if constexpr (kSizes(2, 4)) return As<Vec<To>>(kSigned ? _mm256_cvtepi16_epi32(bits) : _mm256_cvtepu16_epi32(bits));
  if constexpr (kSizes(2, 8)) return As<Vec<To>>(kSigned ? _mm256_cvtepi16_epi64(bits) : _mm256_cvtepu16_epi64(bits));
  if constexpr (kSizes(4, 8)) return As<Vec<To>>(kSigned ? _mm256_cvtepi32_epi64(bits) : _mm256_cvtepu32_epi64(bits));
}

// Extends four lanes of 8 or 16 bits to 32, within 16 bytes: widened through a full register instead, by g++ 12, they
// take a shuffle and a move across its halves more.
template <Vector V>
  requires(kLanes<V> == 4 && sizeof(Lane<V>) <= 2)
VEK_INLINE Vec<int32_t, 4> ExtendToWords(V v) {
  using Bits = IntOfSize<sizeof(V)>;
  const auto bits = Raw(Vec<Bits, 16 / sizeof(Bits)>{As<Bits>(v)});
  constexpr bool kSigned = std::is_signed_v<Lane<V>>;
  if constexpr (sizeof(Lane<V>) == 1)
    return As<Vec<int32_t, 4>>(kSigned ? _mm_cvtepi8_epi32(bits) : _mm_cvtepu8_epi32(bits));
  if constexpr (sizeof(Lane<V>) == 2)
    return As<Vec<int32_t, 4>>(kSigned ? _mm_cvtepi16_epi32(bits) : _mm_cvtepu16_epi32(bits));
}

// static_cast<To> of each lane. g++ widens to a full register in two halves, so those cases are spelled out.
template <class To, Vector V>
VEK_INLINE Vec<To, kLanes<V>> Convert(V v) {
  using From = Lane<V>;
  constexpr bool kWidensToRegister = sizeof(To) > sizeof(From) && kLanes<V> == kWidth<To>;
  if constexpr (kWidensToRegister && std::integral<From> && std::integral<To>) {
    return Extend<To>(v);
  } else if constexpr (std::integral<From> && sizeof(From) < 4 && std::floating_point<To>) {
    if constexpr (kLanes<V> == 8) return Convert<To>(Extend<int32_t>(v));
    if constexpr (kLanes<V> == 4) return Convert<To>(ExtendToWords(v));
    if constexpr (kLanes<V> != 8 && kLanes<V> != 4) return Convert<To>(LowHalf(Extend<int32_t>(Join(v, v))));
  } else if constexpr (kWidensToRegister && std::same_as<From, int32_t>) {
    return _mm256_cvtepi32_pd(Raw(v));
  } else if constexpr (kWidensToRegister && std::same_as<From, float> && std::same_as<To, double>) {
    return _mm256_cvtps_pd(v);
  } else {
    return __builtin_convertvector(v, Vec<To, kLanes<V>>);
  }
}

// To the nearest integers under the current rounding mode, or toward zero. A NaN or a value out of range gives
// INT32_MIN.
VEK_INLINE Vec<int32_t, 4> RoundToInt32(Vec<float, 4> v) { return As<Vec<int32_t, 4>>(_mm_cvtps_epi32(v)); }
VEK_INLINE Vec<int32_t, 8> RoundToInt32(Vec<float, 8> v) { return As<Vec<int32_t, 8>>(_mm256_cvtps_epi32(v)); }
VEK_INLINE Vec<int32_t, 4> RoundToInt32(Vec<double, 4> v) { return As<Vec<int32_t, 4>>(_mm256_cvtpd_epi32(v)); }
VEK_INLINE Vec<int32_t, 4> TruncateToInt32(Vec<float, 4> v) { return As<Vec<int32_t, 4>>(_mm_cvttps_epi32(v)); }
VEK_INLINE Vec<int32_t, 8> TruncateToInt32(Vec<float, 8> v) { return As<Vec<int32_t, 8>>(_mm256_cvttps_epi32(v)); }
VEK_INLINE Vec<int32_t, 4> TruncateToInt32(Vec<double, 4> v) { return As<Vec<int32_t, 4>>(_mm256_cvttpd_epi32(v)); }
VEK_INLINE int32_t TruncateToInt32(double v) { return _mm_cvttsd_si32(_mm_set_sd(v)); }

// Widens v into two vectors of signed lanes of twice the size. The lanes stay in their 16-byte halves, which is out
// of order but the order that Pack undoes, so the round trip needs no move between halves.
template <Vector V>
VEK_INLINE auto Unpack(V v) {
  using Wide = Vec<IntOfSize<2 * sizeof(Lane<V>)>, kLanes<V> / 2>;
  const V extension = std::is_signed_v<Lane<V>> ? As<V>(AsSigned(v) < 0) : V{};
  return std::array{As<Wide>(UnpackLow(v, extension)), As<Wide>(UnpackHigh(v, extension))};
}

// Saturates two vectors of signed lanes to T, of half the size: the inverse of Unpack.
template <std::integral T, Vector V>
VEK_INLINE Vec<T, 2 * kLanes<V>> Pack(V a, V b) {
  static_assert(std::same_as<Lane<V>, IntOfSize<2 * sizeof(T)>>);
  using Packed = Vec<T, 2 * kLanes<V>>;
  constexpr bool kSigned = std::is_signed_v<T>;
  const auto x = Raw(a), y = Raw(b);
  if constexpr (sizeof(V) == 16 && sizeof(T) == 1) {
    return As<Packed>(kSigned ? _mm_packs_epi16(x, y) : _mm_packus_epi16(x, y));
  } else if constexpr (sizeof(V) == 16 && sizeof(T) == 2) {
    return As<Packed>(kSigned ? _mm_packs_epi32(x, y) : _mm_packus_epi32(x, y));
  } else if constexpr (sizeof(T) == 1) {
    return As<Packed>(kSigned ? _mm256_packs_epi16(x, y) : _mm256_packus_epi16(x, y));
  } else if constexpr (sizeof(T) == 2) {
    return As<Packed>(kSigned ? _mm256_packs_epi32(x, y) : _mm256_packus_epi32(x, y));
  } else {
    const auto clamped = [](V v) VEK_INLINE_LAMBDA { return As<Vec<float>>(Clamp(v, kLowest<T>, kHighest<T>)); };
    return As<Packed>(_mm256_shuffle_ps(clamped(a), clamped(b), _MM_SHUFFLE(2, 0, 2, 0)));
  }
}

// Saturates signed lanes to the narrower T, in order: those of one vector, or of the 2 or 4 that fill a register.
template <std::integral T, Vector V>
VEK_INLINE Vec<T, kLanes<V>> Narrow(V v) {
  if constexpr (sizeof(T) == sizeof(Lane<V>) / 4) {
    return Narrow<T>(Narrow<IntOfSize<2 * sizeof(T)>>(v));
  } else if constexpr (sizeof(T) == 4) {
    return Convert<T>(Clamp(v, kLowest<T>, kHighest<T>));
  } else if constexpr (sizeof(V) == 32) {
    return Pack<T>(LowHalf(v), HighHalf(v));
  } else if constexpr (sizeof(V) == 16) {
    return LowHalf(Pack<T>(v, v));
  } else {
    return LowHalf(Narrow<T>(Join(v, v)));
  }
}
template <std::integral T, Vector V>
VEK_INLINE Vec<T> Narrow(std::array<V, 2> v) {
  return As<Vec<T>>(_mm256_permute4x64_epi64(Raw(Pack<T>(v[0], v[1])), _MM_SHUFFLE(3, 1, 2, 0)));
}
template <std::integral T>
VEK_INLINE Vec<T> Narrow(std::array<Vec<int32_t>, 4> v) {
  const Vec<T> packed = Pack<T>(Pack<int16_t>(v[0], v[1]), Pack<int16_t>(v[2], v[3]));
  return As<Vec<T>>(_mm256_permutevar8x32_epi32(Raw(packed), _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)));
}

}  // namespace vek::simd

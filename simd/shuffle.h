// Moving lanes about. A register is two halves of 16 bytes, and moves within a half are the cheap ones.
#pragma once

#include <array>
#include <functional>

#include "simd/vec.h"

namespace vek::simd {

// kCount lanes, of which lane i is lane kSource(i) of a and b laid end to end.
template <int kCount, auto kSource, Vector V>
VEK_INLINE Vec<Lane<V>, kCount> Shuffle(V a, V b) {
  return [&]<int... kIndex>(std::integer_sequence<int, kIndex...>) VEK_INLINE_LAMBDA {
    return __builtin_shufflevector(a, b, kSource(kIndex)...);
  }(std::make_integer_sequence<int, kCount>{});
}

// The lane patterns of the shuffles below, for vectors of N lanes moved in units of kUnit.
namespace pattern {
template <int kFirst>
constexpr int From(int i) {
  return kFirst + i;
}
template <int kMask>
constexpr int Exchanged(int i) {
  return i ^ kMask;
}
template <int N, int kUnit, int kFirst>
constexpr int Zipped(int i) {
  return kFirst + i / (2 * kUnit) * kUnit + i % kUnit + i / kUnit % 2 * N;
}
template <int N, int kUnit, int kHalf, int kHigh>
constexpr int Unpacked(int i) {
  return i / kHalf * kHalf + Zipped<N, kUnit, kHigh * kHalf / 2>(i % kHalf);
}
template <int kUnit, int kOdd>
constexpr int Alternate(int i) {
  return (i / kUnit * 2 + kOdd) * kUnit + i % kUnit;
}
// Half kHigh of a, then half kHigh of b.
template <int N, int kHigh>
constexpr int HalvesOf(int i) {
  return i / (N / 2) * N + kHigh * N / 2 + i % (N / 2);
}
// Alternate within each half of kHalf lanes: the front half's units first, then the back's.
template <int N, int kHalf, int kUnit, int kOdd>
constexpr int AlternateInHalves(int i) {
  const int half = i / kHalf * kHalf, j = i % kHalf, fromBack = j / (kHalf / 2);
  return fromBack * N + half + Alternate<kUnit, kOdd>(j % (kHalf / 2));
}
}  // namespace pattern

template <Vector V>
VEK_INLINE auto LowHalf(V v) {
  return Shuffle<kLanes<V> / 2, pattern::From<0>>(v, v);
}
template <Vector V>
VEK_INLINE auto HighHalf(V v) {
  return Shuffle<kLanes<V> / 2, pattern::From<kLanes<V> / 2>>(v, v);
}
template <Vector V>
VEK_INLINE auto Join(V low, V high) {
  using Joined = Vec<Lane<V>, 2 * kLanes<V>>;
  if constexpr (sizeof(V) < 16) {
    return Shuffle<kLanes<Joined>, pattern::From<0>>(low, high);
  } else if constexpr (Floating<V>) {
    // The intrinsic takes its upper half straight from memory; the generic shuffle does not.
    return As<Joined>(_mm256_set_m128(As<Vec<float, 4>>(high), As<Vec<float, 4>>(low)));
  } else {
    return As<Joined>(_mm256_set_m128i(Raw(high), Raw(low)));
  }
}

// Lane i changes places with lane i ^ kMask.
template <int kMask, Vector V>
VEK_INLINE V ExchangeLanes(V v) {
  return Shuffle<kLanes<V>, pattern::Exchanged<kMask>>(v, v);
}

// The shuffles from here on move units of kUnit lanes: 2 keeps complex numbers whole.
template <int kUnit = 1, Vector V>
VEK_INLINE V Reverse(V v) {
  // One shuffle: g++ 12 permutes 4-byte units by a vector of indices, where a reversal within each half and then of
  // the halves by constants takes two. On an AMD EPYC of family 26 the one took 0.74 of the time of the two in
  // ConjFlip_16sc over 1000 elements and 0.87 in WinBartlett_32f over 4096, and clang 16 Flip_32f 0.8 at 48. On one of
  // family 25 the permutation is as fast as the two only from a register, not with a load folded in; the flips load
  // apart.
  return ExchangeLanes<kLanes<V> - kUnit>(v);
}

// a0 b0 a1 b1 ..., from the low or the high part of each 16-byte half: one instruction.
template <int kUnit = 1, Vector V>
VEK_INLINE V UnpackLow(V a, V b) {
  constexpr int kHalf = sizeof(V) == 32 ? kLanes<V> / 2 : kLanes<V>;
  return Shuffle<kLanes<V>, pattern::Unpacked<kLanes<V>, kUnit, kHalf, 0>>(a, b);
}
template <int kUnit = 1, Vector V>
VEK_INLINE V UnpackHigh(V a, V b) {
  constexpr int kHalf = sizeof(V) == 32 ? kLanes<V> / 2 : kLanes<V>;
  return Shuffle<kLanes<V>, pattern::Unpacked<kLanes<V>, kUnit, kHalf, 1>>(a, b);
}

// a0 b0 a1 b1 ... over the whole of a and b, in two vectors.
template <int kUnit = 1, Vector V>
VEK_INLINE std::array<V, 2> Interleave(V a, V b) {
  constexpr int N = kLanes<V>;
  // Left to itself, g++ takes six shuffles for these where four will do.
  if constexpr (N == 4 && kUnit == 1 && sizeof(V) == 32) return Interleave<2>(UnpackLow(a, b), UnpackHigh(a, b));
  return {Shuffle<N, pattern::Zipped<N, kUnit, 0>>(a, b), Shuffle<N, pattern::Zipped<N, kUnit, N / 2>>(a, b)};
}

// The inverse: the even units of low and high, and the odd ones.
//
// In 32 bytes, units of 4 bytes or more: the low halves of low and high are joined first, and their high halves, so
// that the moves of single units stay within a half. A join takes its upper half straight from memory, where a move
// of single lanes across halves costs one to three times more than one within a half, depending on the processor.
// Units of 1 and 2 bytes g++ gathers by shifts and packs within halves already, and one move across them. For the
// even ones of single 2-byte lanes that is stated here, where clang 16 took two shuffles of words for each vector and
// a long array twice the time; its odd ones it gathers well by itself.
template <int kUnit = 1, Vector V>
VEK_INLINE std::array<V, 2> Deinterleave(V low, V high) {
  constexpr int N = kLanes<V>;
  if constexpr (sizeof(V) == 32 && sizeof(Lane<V>) == 2 && kUnit == 1) {
    // Each 4-byte word holds an even lane below an odd one. Cleared to 0 to 65535, the even ones pack exactly.
    const __m256i low16 = _mm256_set1_epi32(0xffff);
    const __m256i even = _mm256_packus_epi32(_mm256_and_si256(Raw(low), low16), _mm256_and_si256(Raw(high), low16));
    return {As<V>(_mm256_permute4x64_epi64(even, 0xd8)), Shuffle<N, pattern::Alternate<kUnit, 1>>(low, high)};
  }
  if constexpr (sizeof(V) == 32 && sizeof(Lane<V>) * kUnit >= 4 && kUnit < N / 2) {
    const V front = Shuffle<N, pattern::HalvesOf<N, 0>>(low, high),
            back = Shuffle<N, pattern::HalvesOf<N, 1>>(low, high);
    return {Shuffle<N, pattern::AlternateInHalves<N, N / 2, kUnit, 0>>(front, back),
            Shuffle<N, pattern::AlternateInHalves<N, N / 2, kUnit, 1>>(front, back)};
  }
  return {Shuffle<N, pattern::Alternate<kUnit, 0>>(low, high), Shuffle<N, pattern::Alternate<kUnit, 1>>(low, high)};
}

// Transposes, within each 16-byte half, the square of units that the rows form.
template <Vector V>
VEK_INLINE std::array<V, 2> TransposeHalves(std::array<V, 2> rows) {
  constexpr int kUnit = 8 / sizeof(Lane<V>);
  return {UnpackLow<kUnit>(rows[0], rows[1]), UnpackHigh<kUnit>(rows[0], rows[1])};
}
template <Vector V>
VEK_INLINE std::array<V, 4> TransposeHalves(std::array<V, 4> rows) {
  constexpr int kUnit = 4 / sizeof(Lane<V>);
  auto low = TransposeHalves<V>(std::array{UnpackLow<kUnit>(rows[0], rows[1]), UnpackLow<kUnit>(rows[2], rows[3])});
  auto high = TransposeHalves<V>(std::array{UnpackHigh<kUnit>(rows[0], rows[1]), UnpackHigh<kUnit>(rows[2], rows[3])});
  return {low[0], low[1], high[0], high[1]};
}

// Transposes kRows vectors, each taken as kRows units of 4, 8 or 16 bytes.
template <Vector V, size_t kRows>
VEK_INLINE std::array<V, kRows> Transpose(std::array<V, kRows> rows) {
  if constexpr (sizeof(V) == 16) {
    return TransposeHalves(rows);
  } else {
    constexpr int kHalf = kRows / 2;
    std::array<V, kHalf> top, bottom;
    Unroll<kHalf>([&](auto i) VEK_INLINE_LAMBDA { top[i] = rows[i], bottom[i] = rows[kHalf + i]; });
    if constexpr (kHalf > 1) top = TransposeHalves(top), bottom = TransposeHalves(bottom);
    Unroll<kHalf>([&](auto i) VEK_INLINE_LAMBDA {
      auto columns = Interleave<kLanes<V> / 2>(top[i], bottom[i]);
      rows[i] = columns[0], rows[kHalf + i] = columns[1];
    });
    return rows;
  }
}

// Combines the low half with the high half until one unit is left: (v0 + v2) + (v1 + v3).
template <int kUnit = 1, Vector V, class Combine>
VEK_INLINE auto FoldHalves(V v, Combine combine) {
  if constexpr (kLanes<V> == kUnit) {
    return v;
  } else if constexpr (kLanes<V> == 2) {
    return static_cast<Lane<V>>(combine(Lane<V>{v[0]}, Lane<V>{v[1]}));
  } else {
    return FoldHalves<kUnit>(combine(LowHalf(v), HighHalf(v)), combine);
  }
}

// The sum of the lanes, halves first: (v0 + v2) + (v1 + v3).
template <Vector V>
VEK_INLINE Lane<V> SumOfHalves(V v) {
  return FoldHalves(v, std::plus<>());
}

}  // namespace vek::simd

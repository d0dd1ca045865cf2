// The largest and the smallest element of a vector, in the lanes that fix which NaN or which zero a float form reports.
//
// Integer extremes are exact, so one loop serves them all. A float form combines with the processor's max or min, a
// taken first, which gives b on a tie or a NaN: the lane an element meets, and the order of the folds, decide what
// comes out when NaNs or zeros of both signs are present, and are part of each form's contract.
#pragma once

#include "stats/extreme_steps.h"
#include "stats/reduction.h"

namespace vek {

// Every lane starts as element 0. A head up to the 32-byte boundary goes into row A, padded with the worst value;
// then groups of 16, the first 8 into A and the next 8 into B; C = (A, B); then 8 more into C, and a padded last few.
// C is folded halves first.
template <Pick kPick, Extreme... kWhich>
VEK_INLINE std::array<float, sizeof...(kWhich)> SixteenLaneExtremes(const float* src, ptrdiff_t len) {
  using namespace simd;
  using V = Vec<float>;
  constexpr int kCount = sizeof...(kWhich);
  std::array<V, kCount> a, b;
  a.fill(Splat<V>(Load<float>(src)));
  b = a;
  const auto place = [](std::array<V, kCount>& rows, V x) VEK_INLINE_LAMBDA {
    int r = 0;
    ((rows[r] = Combine<kWhich, kPick>(rows[r], x), ++r), ...);
  };
  const auto placePadded = [](std::array<V, kCount>& rows, const float* from, ptrdiff_t count) VEK_INLINE_LAMBDA {
    int r = 0;
    ((rows[r] = Combine<kWhich, kPick>(rows[r], LoadPartial<V>(from, count, spare::Fill{Worst<kWhich, float>()})), ++r),
     ...);
  };

  ptrdiff_t i = 0;
  if (IsAligned(src, sizeof(float))) {
    const ptrdiff_t head = HeadToAlignment(src);
    if (head > 0 && head <= len) placePadded(a, src, head), i = head;
  }
  const auto group = [&](ptrdiff_t at) VEK_INLINE_LAMBDA {
    place(a, Load<V>(src + at));
    place(b, Load<V>(src + at + 8));
  };
  // Two groups a turn, still one after the other, so that the loop costs short arrays no more where it straddles two
  // 64-byte lines of code, as it did at 64 and 100 elements.
  for (; len - i >= 32; i += 32) group(i), group(i + 16);
  if (len - i >= 16) group(i), i += 16;
  std::array<V, kCount> c;
  int r = 0;
  ((c[r] = Combine<kWhich, kPick>(a[r], b[r]), ++r), ...);
  if (len - i >= 8) place(c, Load<V>(src + i)), i += 8;
  if (i < len) placePadded(c, src + i, len - i);
  r = 0;
  return {CombineLanes<kWhich, kPick>(c[r++])...};
}

// The 64f value forms. A pair of lanes starts as element 0; placement starts at element 1 when the address is 8 or
// more past a multiple of 16, else at 0. Groups of 8 go in pairs into four copies of the pair, which then fold as
// ((R0, R1), (R2, R3)); the last few go two by two, and a single one into lane 0. The result is (R1, R0).
template <Pick kPick, Extreme kWhich>
VEK_INLINE double EightLaneExtreme(const double* src, ptrdiff_t len) {
  using namespace simd;
  using Pair = Vec<double, 2>;
  using Quad = Vec<double, 4>;
  const auto combine = [](auto a, auto b) VEK_INLINE_LAMBDA { return Combine<kWhich, kPick>(a, b); };
  Pair r = Splat<Pair>(Load<double>(src));
  ptrdiff_t i = HeadToAlignment<Unaligned::kRoundDown>(src, 16);
  if (len - i >= 8) {
    // Rows 0 and 1 side by side, and rows 2 and 3.
    Quad low = Splat<Quad>(Load<double>(src)), high = low;
    for (; i + 8 <= len; i += 8) {
      low = combine(low, Load<Quad>(src + i));
      high = combine(high, Load<Quad>(src + i + 4));
    }
    r = combine(combine(LowHalf(low), HighHalf(low)), combine(LowHalf(high), HighHalf(high)));
  }
  if (len - i >= 4) r = combine(combine(r, Load<Pair>(src + i)), Load<Pair>(src + i + 2)), i += 4;
  if (len - i >= 2) r = combine(r, Load<Pair>(src + i)), i += 2;
  if (i < len) r[0] = combine(double{r[0]}, Load<double>(src + i));
  return combine(double{r[1]}, double{r[0]});
}

// kLanes lanes start as element 0 and take groups of 2·kLanes from element 0, in two steps; the rest go one by one
// into lane 0. Then the high half is combined with the low half, the high half first, down to one lane. This is the
// layout of the 32f forms in four lanes and of the 64f ones in two.
template <int kLanes, Pick kPick, Extreme... kWhich, class T>
VEK_INLINE std::array<T, sizeof...(kWhich)> FewLaneExtremes(const T* src, ptrdiff_t len) {
  using namespace simd;
  using V = Vec<T, kLanes>;
  constexpr int kCount = sizeof...(kWhich);
  std::array<V, kCount> rows;
  rows.fill(Splat<V>(Load<T>(src)));
  int r;
  ptrdiff_t i = 0;
  for (; i + 2 * kLanes <= len; i += 2 * kLanes) {
    const V x = Load<V>(src + i), y = Load<V>(src + i + kLanes);
    r = 0;
    ((rows[r] = Combine<kWhich, kPick>(Combine<kWhich, kPick>(rows[r], x), y), ++r), ...);
  }
  // The last elements go into lane 0 through scalars: clang, given the lane itself, merged each step's result back
  // into the vector, and the blend lengthened the chain from one element to the next (1.2 times g++'s time at 7).
  if (i < len) {
    std::array<T, kCount> lane0;
    for (int k = 0; k < kCount; ++k) lane0[k] = rows[k][0];
    for (; i < len; ++i) {
      r = 0;
      ((lane0[r] = Combine<kWhich, kPick>(lane0[r], Load<T>(src + i)), ++r), ...);
    }
    for (int k = 0; k < kCount; ++k) rows[k][0] = lane0[k];
  }
  const auto fold = [](auto v, auto which) VEK_INLINE_LAMBDA {
    constexpr Extreme kOne = decltype(which)::value;
    if constexpr (kLanes == 4) {
      const Vec<T, 2> d = Combine<kOne, kPick>(HighHalf(v), LowHalf(v));
      return Combine<kOne, kPick>(T{d[1]}, T{d[0]});
    } else {
      return Combine<kOne, kPick>(T{v[1]}, T{v[0]});
    }
  };
  r = 0;
  return {fold(rows[r++], std::integral_constant<Extreme, kWhich>{})...};
}

// The value forms of every type: the smallest or the largest element.
template <Extreme kWhich, Pick kPick = Pick::kProcessor, class T>
VEK_INLINE T ExtremeValue(const T* src, ptrdiff_t len) {
  if constexpr (std::same_as<T, float>) return SixteenLaneExtremes<kPick, kWhich>(src, len)[0];
  if constexpr (std::same_as<T, double>) return EightLaneExtreme<kPick, kWhich>(src, len);
  if constexpr (std::integral<T>) return IntegerExtremes<kWhich>(src, len)[0];
}

// Both, as the combined value forms compute them: {smallest, largest}.
template <Pick kPick = Pick::kProcessor, class T>
VEK_INLINE std::array<T, 2> MinAndMax(const T* src, ptrdiff_t len) {
  if constexpr (std::same_as<T, float>) return SixteenLaneExtremes<kPick, Extreme::kMin, Extreme::kMax>(src, len);
  if constexpr (std::same_as<T, double>) return FewLaneExtremes<2, kPick, Extreme::kMin, Extreme::kMax>(src, len);
  if constexpr (std::integral<T>) return IntegerExtremes<Extreme::kMin, Extreme::kMax>(src, len);
}

// The same as the exports give them: the chosen element's own bits in every mode. The blend of bits costs the hot
// loops a third more, so it runs only where the processor's steps give a zero under DAZ.
template <Extreme kWhich, class T>
[[gnu::cold, gnu::noinline]] T ExtremeUnderDaz(const T* src, ptrdiff_t len, T extreme) {
  return CallerReadsDenormalsAsZero() ? ExtremeValue<kWhich, Pick::kBits>(src, len) : extreme;
}
template <Extreme kWhich, class T>
VEK_INLINE T ExtremeElement(const T* src, ptrdiff_t len) {
  const T extreme = ExtremeValue<kWhich>(src, len);
  if constexpr (std::floating_point<T>)
    if (AnyZero(std::array{extreme})) [[unlikely]]
      return ExtremeUnderDaz<kWhich>(src, len, extreme);
  return extreme;
}
template <class T>
[[gnu::cold, gnu::noinline]] std::array<T, 2> MinAndMaxUnderDaz(const T* src, ptrdiff_t len,
                                                                std::array<T, 2> extremes) {
  return CallerReadsDenormalsAsZero() ? MinAndMax<Pick::kBits>(src, len) : extremes;
}
template <class T>
VEK_INLINE std::array<T, 2> MinAndMaxElements(const T* src, ptrdiff_t len) {
  const std::array<T, 2> extremes = MinAndMax(src, len);
  if constexpr (std::floating_point<T>)
    if (AnyZero(extremes)) [[unlikely]]
      return MinAndMaxUnderDaz(src, len, extremes);
  return extremes;
}

}  // namespace vek

// Medians of 3, 5, 7 and 9 samples by networks of Min and Max, a register of outputs at a time.
//
// For floats the order of each Min's and Max's operands decides what a NaN or a mix of zeros gives, so it is fixed.
// Each gives one operand's bits: under the caller's DAZ, where the processor's min and max give a subnormal as a zero,
// the networks select by a compare and a blend instead (kPick).
#pragma once

#include <array>

#include "simd/delay.h"
#include "simd/loop.h"

namespace vek::sort {

inline constexpr int kLargestNetwork = 9;

// The length of a network's history: the kLargestNetwork - 1 samples that the largest window reaches back to, in whole
// registers, so that they can be stored and loaded as registers.
template <class T>
inline constexpr int kHistoryLength = (kLargestNetwork - 2) / simd::kWidth<T> * simd::kWidth<T> + simd::kWidth<T>;

namespace network {

using simd::Pick;

// The steps of one kind of network: its Min and Max, and the medians built of them.
template <class V, Pick kPick>
struct Steps {
  VEK_INLINE static V Min(V a, V b) { return simd::MinBy<kPick>(a, b); }
  VEK_INLINE static V Max(V a, V b) { return simd::MaxBy<kPick>(a, b); }

  struct Pair {
    V low, high;
    VEK_INLINE static Pair Of(V a, V b) { return {Min(a, b), Max(a, b)}; }
  };

  struct Triple {
    V low, middle, high;

    template <bool kThirdFirst>
    VEK_INLINE static Triple Of(Pair pair, V third) {
      auto lower = kThirdFirst ? Pair::Of(third, pair.low) : Pair::Of(pair.low, third);
      auto upper = Pair::Of(pair.high, lower.high);
      return {lower.low, upper.low, upper.high};
    }
  };

  VEK_INLINE static V MedianOf3(Pair pair, V single) { return Min(Max(single, pair.low), pair.high); }

  VEK_INLINE static V MedianOf5(Pair p, Pair q, V single) {
    auto mixed = Pair::Of(Max(p.low, q.low), single);
    return Min(mixed.high, Max(mixed.low, Min(p.high, q.high)));
  }

  // The smallest of the lows and the largest of the highs cannot be the median.
  VEK_INLINE static V MedianOf7(Pair p, Pair q, Pair r, V single) {
    auto lows = Pair::Of(p.low, q.low), highs = Pair::Of(q.high, p.high);
    auto upperLows = Pair::Of(lows.high, Max(r.low, lows.low));
    auto lowerHighs = Pair::Of(highs.low, Min(r.high, highs.high));
    return MedianOf3(Pair::Of(Min(upperLows.high, lowerHighs.high), single), Max(upperLows.low, lowerHighs.low));
  }

  VEK_INLINE static V MedianOf9(Triple a, Triple b, Triple c) {
    auto middles = Pair::Of(a.middle, b.middle);
    const V middle = Min(Max(middles.low, c.middle), middles.high);
    return MedianOf3(Pair::Of(Max(Max(a.low, b.low), c.low), Min(Min(a.high, b.high), c.high)), middle);
  }
};

// The window's places, the oldest being 0, as they are grouped into pairs and a single sample, or into triples.
template <class T, int kMask>
constexpr std::array<int, kMask> Grouping() {
  constexpr bool kIs32s = std::same_as<T, int32_t>;
  if constexpr (kMask == 3) return {0, 2, 1};
  if constexpr (kMask == 5) return kIs32s ? std::array{2, 3, 1, 4, 0} : std::array{1, 2, 0, 4, 3};
  if constexpr (kMask == 7) {
    if (std::same_as<T, float>) return {1, 4, 0, 2, 3, 5, 6};
    return std::same_as<T, double> ? std::array{0, 1, 4, 5, 2, 3, 6} : std::array{0, 6, 1, 2, 3, 4, 5};
  }
  if constexpr (kMask == 9) {
    if (std::floating_point<T>) return {2, 1, 3, 6, 5, 7, 0, 4, 8};
    return kIs32s ? std::array{0, 1, 2, 3, 5, 6, 4, 7, 8} : std::array{0, 1, 2, 3, 4, 5, 6, 7, 8};
  }
}

// Takes the signal a register at a time, and remembers the samples that the next windows reach back to.
template <class T, int kMask, Pick kPick>
class Running {
 public:
  using V = simd::Vec<T>;
  using S = Steps<V, kPick>;
  using Pair = typename S::Pair;
  using Triple = typename S::Triple;

  // history holds the kMask - 1 samples before the first, and is kHistoryLength<T> long. Its registers are loaded whole
  // and moved into place among zeros: a copy of the samples in pieces, loaded as two registers, waited for every
  // piece to be written, and took g++'s build of a call of 7 samples of mask 3 half its time.
  VEK_INLINE explicit Running(const T* history) {
    constexpr int kLanes = simd::kWidth<T>, kHistory = kMask - 1;
    const V first = simd::Load<V>(history);
    if constexpr (kHistory <= kLanes) {
      older_ = V{}, old_ = simd::Delayed<kLanes - kHistory>(V{}, first);
    } else {
      const V second = simd::Load<V>(history + kLanes);
      older_ = simd::Delayed<2 * kLanes - kHistory>(V{}, first);
      old_ = simd::Delayed<2 * kLanes - kHistory>(first, second);
    }
    if constexpr (kSlides) firstGroup_ = Group<0>(V{});
  }

  VEK_INLINE V Next(V x) {
    const V median = Median(x);
    older_ = old_, old_ = x;
    return median;
  }

 private:
  // With four lanes, the second group of one register's windows is the first group of the next one's.
  static constexpr bool kSlides = std::same_as<T, double> && kMask >= 7;

  template <int kIndex>
  VEK_INLINE V Sample(V x) const {
    constexpr int kAge = kMask - 1 - Grouping<T, kMask>()[kIndex];
    if constexpr (kAge <= simd::kWidth<T>) return simd::Delayed<kAge>(old_, x);
    if constexpr (kAge > simd::kWidth<T>) return simd::Delayed<kAge - simd::kWidth<T>>(older_, old_);
  }

  template <int kGroup>
  VEK_INLINE auto Group(V x) const {
    constexpr int kFirst = kGroup * (kMask == 9 ? 3 : 2);
    auto pair = Pair::Of(Sample<kFirst>(x), Sample<kFirst + 1>(x));
    if constexpr (kMask < 9) return pair;
    if constexpr (kMask == 9) return Triple::template Of<(kGroup < 2)>(pair, Sample<kFirst + 2>(x));
  }

  VEK_INLINE V Median(V x) {
    auto first = kSlides ? firstGroup_ : Group<0>(x);
    if constexpr (kMask == 3) {
      return S::MedianOf3(first, Sample<2>(x));
    } else {
      auto second = firstGroup_ = Group<1>(x);
      if constexpr (kMask == 5) return S::MedianOf5(first, second, Sample<4>(x));
      if constexpr (kMask == 7) return S::MedianOf7(first, second, Group<2>(x), Sample<6>(x));
      if constexpr (kMask == 9) return S::MedianOf9(first, second, Group<2>(x));
    }
  }

  V older_, old_;
  std::conditional_t<kMask == 9, Triple, Pair> firstGroup_{};
};

}  // namespace network

// dst[n] is the median of the kMask samples that end with src[n], history the kHistoryLength<T> samples whose first
// kMask - 1 come before src[0]. dst may be src.
template <int kMask, class T, simd::Pick kPick = simd::Pick::kProcessor>
void MedianNetwork(const T* src, T* dst, ptrdiff_t len, const T* history) {
  network::Running<T, kMask, kPick> running(history);
  const auto next = [&](simd::Vec<T> x) VEK_INLINE_LAMBDA { return running.Next(x); };
  simd::Map<0, 2>(dst, len, next, src);
}

}  // namespace vek::sort

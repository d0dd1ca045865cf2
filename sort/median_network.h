// Medians of 3, 5, 7 and 9 samples by networks of Min and Max, a register of outputs at a time.
//
// For floats the order of each Min's and Max's operands decides what a NaN or a mix of zeros gives, so it is fixed.
#pragma once

#include <array>

#include "simd/delay.h"
#include "simd/loop.h"

namespace vek::sort {

inline constexpr int kLargestNetwork = 9;

namespace network {

using simd::Max, simd::Min;

template <class V>
struct Pair {
  V low, high;
  VEK_INLINE static Pair Of(V a, V b) { return {Min(a, b), Max(a, b)}; }
};

template <class V>
struct Triple {
  V low, middle, high;

  template <bool kThirdFirst>
  VEK_INLINE static Triple Of(Pair<V> pair, V third) {
    auto lower = kThirdFirst ? Pair<V>::Of(third, pair.low) : Pair<V>::Of(pair.low, third);
    auto upper = Pair<V>::Of(pair.high, lower.high);
    return {lower.low, upper.low, upper.high};
  }
};

template <class V>
VEK_INLINE V MedianOf3(Pair<V> pair, V single) {
  return Min(Max(single, pair.low), pair.high);
}

template <class V>
VEK_INLINE V MedianOf5(Pair<V> p, Pair<V> q, V single) {
  auto mixed = Pair<V>::Of(Max(p.low, q.low), single);
  return Min(mixed.high, Max(mixed.low, Min(p.high, q.high)));
}

// The smallest of the lows and the largest of the highs cannot be the median.
template <class V>
VEK_INLINE V MedianOf7(Pair<V> p, Pair<V> q, Pair<V> r, V single) {
  auto lows = Pair<V>::Of(p.low, q.low), highs = Pair<V>::Of(q.high, p.high);
  auto upperLows = Pair<V>::Of(lows.high, Max(r.low, lows.low));
  auto lowerHighs = Pair<V>::Of(highs.low, Min(r.high, highs.high));
  return MedianOf3(Pair<V>::Of(Min(upperLows.high, lowerHighs.high), single), Max(upperLows.low, lowerHighs.low));
}

template <class V>
VEK_INLINE V MedianOf9(Triple<V> a, Triple<V> b, Triple<V> c) {
  auto middles = Pair<V>::Of(a.middle, b.middle);
  const V middle = Min(Max(middles.low, c.middle), middles.high);
  return MedianOf3(Pair<V>::Of(Max(Max(a.low, b.low), c.low), Min(Min(a.high, b.high), c.high)), middle);
}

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
template <class T, int kMask>
class Running {
 public:
  using V = simd::Vec<T>;

  // history is the kMask - 1 samples before the first.
  VEK_INLINE explicit Running(const T* history) {
    std::array<T, 2 * simd::kWidth<T>> before{};
    std::copy_n(history, kMask - 1, before.end() - (kMask - 1));
    older_ = simd::Load<V>(before.data()), old_ = simd::Load<V>(before.data() + simd::kWidth<T>);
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
    auto pair = Pair<V>::Of(Sample<kFirst>(x), Sample<kFirst + 1>(x));
    if constexpr (kMask < 9) return pair;
    if constexpr (kMask == 9) return Triple<V>::template Of<(kGroup < 2)>(pair, Sample<kFirst + 2>(x));
  }

  VEK_INLINE V Median(V x) {
    auto first = kSlides ? firstGroup_ : Group<0>(x);
    if constexpr (kMask == 3) {
      return MedianOf3(first, Sample<2>(x));
    } else {
      auto second = firstGroup_ = Group<1>(x);
      if constexpr (kMask == 5) return MedianOf5(first, second, Sample<4>(x));
      if constexpr (kMask == 7) return MedianOf7(first, second, Group<2>(x), Sample<6>(x));
      if constexpr (kMask == 9) return MedianOf9(first, second, Group<2>(x));
    }
  }

  V older_, old_;
  std::conditional_t<kMask == 9, Triple<V>, Pair<V>> firstGroup_{};
};

}  // namespace network

// dst[n] is the median of the kMask samples that end with src[n]. dst may be src.
template <int kMask, class T>
void MedianNetwork(const T* src, T* dst, ptrdiff_t len, const T* history) {
  network::Running<T, kMask> running(history);
  const auto next = [&](simd::Vec<T> x) VEK_INLINE_LAMBDA { return running.Next(x); };
  simd::Map<0, 2>(dst, len, next, src);
}

}  // namespace vek::sort

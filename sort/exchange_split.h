// The split of integers of 1 and 2 bytes by Hoare's exchanges, which the branch-free quicksort tries on their long
// parts before its vector partition: the n-th element from lo that goes last is exchanged with the n-th from hi that
// goes first. Input made of runs, in the order or against it, often comes out of it with a side in order, which the
// scans see as they go: that side is finished. Input with a few elements out of place, or with every element near its
// place, comes out nearly in order, and insertion finishes the sides. The vector partition moves elements of one side
// to both of its ends, so it leaves no such order behind. In noise, with an exchange for every few elements and no
// order coming out, the exchanges end within a few dozen elements, and the part is left to the vector partition.
//
// The sort takes the pivot from MedianOfSamples, leaves one that begins a run of its copies to the vector partition,
// splits by PartitionByExchanges, and asks Finished of each side whether it is now in order.
#pragma once

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "simd/memory.h"
#include "simd/vec.h"
#include "sort/arrays.h"
#include "sort/order.h"

namespace vek::sort {

// The k-th of the nine samples, k from 0 to 8, of the part of `size` elements from lo that pivots are taken from until
// they turn random: three neighbours at each of its quarters.
VEK_INLINE constexpr ptrdiff_t SampleAt(ptrdiff_t lo, ptrdiff_t size, int k) {
  return lo + size * (k / 3 + 1) / 4 + k % 3 - 1;
}

template <Order kOrder, class T>
class ExchangeSplit : InOrder<kOrder> {
  static_assert(std::integral<T> && sizeof(T) < 4);
  using InOrder<kOrder>::Before, InOrder<kOrder>::CompareExchange;

  // The tuning, in the order in which it comes into play. An element out of order is one that stands before a later
  // one; the elements placed are those that the two scans have passed.
  //
  // The scans pass a register of elements at once, up to the first that goes to the other side, unless that one lies
  // within kNear of the scan: the next place would then wait for the comparison. A smaller kNear makes more places
  // wait where elements go to both sides by turns, a larger one takes more elements one at a time, a branch each.
  // Passed at once wherever the first for the other side lay, such input took twice as long to sort; 4 was not timed
  // against other values.
  //
  // The exchanges come at the rate of noise (MostBelowNoise) once there are more than one for every kPlacedPerExchange
  // elements placed and kSpareExchanges besides. Noise needs one for every few elements, so at this rate it is given
  // up within a few dozen; runs, and input with a few elements out of place, need far fewer. Fewer elements to an
  // exchange, or more spare ones, let noise run on longer before the vector partition takes it; more elements, or
  // fewer spare exchanges, give up on more input whose order the exchanges would have kept. Neither figure was set by
  // a timing.
  //
  // At that rate the exchanges go on all the same while both sides have at most kFewOutOfOrder elements out of order,
  // as in input against the order, which leaves both in order; or while at most one in kFewPerElement of the elements
  // placed is out of order and at most kFewOutOfOrder stand before the element a register earlier (FarOutOfOrder,
  // counted again each time the exchanges double): then each element lies near its place. Larger bounds keep more
  // input by exchanges and let it come out further from order, for insertion to finish or a split to take again.
  // Neither 2 nor 32 was set by a timing.
  //
  // A side with at most kFewToInsert elements out of order is finished by insertion if that moves at most
  // kMostInsertionMoves elements. A side of exchanges that went on at the rate of noise (`dense`) is finished by
  // insertion, moving at most half of its elements, if it passes the two tests by which those went on: at most one
  // in kFewPerElement out of order, at most kFewOutOfOrder a register apart. A side that is not finished is split
  // again. With 1% of the elements out of place, at 10^6 elements in ascending order, kFewToInsert 8 and
  // kMostInsertionMoves 4096 took a third of the time of 2 and 1024.
  //
  // So kFewToInsert, at least kFewOutOfOrder, finishes the sides of exchanges that went on for having few out of
  // order, where insertion moves at most kMostInsertionMoves; kFewPerElement and kFewOutOfOrder bound both the
  // exchanges that go on for elements near their places and the finish of their sides, the finish within each side
  // where the exchanges count over both; and the rate of noise decides both when those tests are made and which sides
  // are dense.
  static constexpr int kNear = 4;
  static constexpr ptrdiff_t kPlacedPerExchange = 16, kSpareExchanges = 8;
  static constexpr ptrdiff_t kFewOutOfOrder = 2, kFewPerElement = 32;
  static constexpr ptrdiff_t kFewToInsert = 8, kMostInsertionMoves = 4096;

  // The most exchanges for `placed` elements below the rate of noise.
  VEK_INLINE static ptrdiff_t MostBelowNoise(ptrdiff_t placed) { return placed / kPlacedPerExchange + kSpareExchanges; }

 public:
  struct Exchanged {
    ptrdiff_t boundary;  // The first place of the elements that go last, or -1 if the exchanges were given up.
    ptrdiff_t leftOutOfOrder, rightOutOfOrder;  // The elements of each side that stand before a later one.
    bool dense;  // Whether the exchanges went on at the rate of noise, as they do where elements lie near their places.
  };

  // The median of the samples that the sort takes its pivots from until they turn random, neighbours at the quarters
  // of the part, moving none of them, so that order in the part survives; and whether it equals the first of them in
  // the order, which foretells a run of its copies.
  VEK_INLINE static T MedianOfSamples(const Unaligned<T>* x, ptrdiff_t lo, ptrdiff_t hi, bool& isFirst) {
    const ptrdiff_t size = hi - lo + 1;
    const auto at = [&](int k) VEK_INLINE_LAMBDA { return x[SampleAt(lo, size, k)].value; };
    T first = at(0);
    const auto median = [&](T a, T b, T c) VEK_INLINE_LAMBDA {
      CompareExchange(a, b), CompareExchange(b, c), CompareExchange(a, b);
      first = Before(a, first) ? a : first;
      return b;
    };
    const T pivot = median(median(at(0), at(1), at(2)), median(at(3), at(4), at(5)), median(at(6), at(7), at(8)));
    isFirst = !Before(first, pivot);
    return pivot;
  }

  // Splits [lo, hi] around the pivot by exchanges, or gives them up, with a boundary of -1, having moved only
  // elements within the part. Out of line, so that the registers of its loop do not depend on the rest of the sort:
  // inlined, the loop came out 0.8 to 0.9 times as fast once the sort had grown by the finishes below.
  [[gnu::noinline]] static Exchanged PartitionByExchanges(Unaligned<T>* x, ptrdiff_t lo, ptrdiff_t hi, T pivotValue) {
    // The scans compare whole registers of the elements as they are, not widened.
    using N = simd::Vec<T>;
    constexpr int kWidth = simd::kLanes<N>;
    const N pivot = simd::Splat<N>(pivotValue);
    // [lo, i) go first, before the pivot, and (j, hi] go last; each side counts the elements that stand before a later
    // one, so far.
    ptrdiff_t i = lo, j = hi, exchanges = 0, leftOutOfOrder = 0, rightOutOfOrder = 0;
    const auto leftPlaced = [&] { leftOutOfOrder += i > lo && Before(x[i].value, x[i - 1].value); };
    const auto rightPlaced = [&] { rightOutOfOrder += j < hi && Before(x[j + 1].value, x[j].value); };
    while (true) {
      // A vector at a time, up to the first element for the other side in it; without room for one, one element.
      while (i <= j) {
        if (i > lo && j - i >= kWidth) {
          const N v = simd::Load<N>(x + i);
          const uint32_t last = simd::MaskBits(~Before(v, pivot));
          if ((last & Below(kNear)) == 0) {
            const uint32_t outOfOrder = simd::MaskBits(Before(v, simd::Load<N>(x + i - 1)));
            const int placed = last ? std::countr_zero(last) : kWidth;
            leftOutOfOrder += std::popcount(outOfOrder & Below(placed));
            i += placed;
            if (last) break;
            continue;
          }
        }
        if (!Before(x[i].value, pivotValue)) break;
        leftPlaced();
        ++i;
      }
      while (j > i) {
        if (j < hi && j - i >= kWidth) {
          const N v = simd::Load<N>(x + j - kWidth + 1);
          const uint32_t first = simd::MaskBits(Before(v, pivot));
          if ((first & ~Below(kWidth - kNear)) == 0) {
            const uint32_t outOfOrder = simd::MaskBits(Before(simd::Load<N>(x + j - kWidth + 2), v));
            const int kept = first ? std::bit_width(first) : 0;
            rightOutOfOrder += std::popcount(outOfOrder & ~Below(kept));
            j -= kWidth - kept;
            if (first) break;
            continue;
          }
        }
        if (Before(x[j].value, pivotValue)) break;
        rightPlaced();
        --j;
      }
      if (i >= j) break;
      // Given up at the rate of noise, unless what order the sides have so far says that it pays to go on.
      const ptrdiff_t placed = i - lo + hi - j;
      const bool leftFew = leftOutOfOrder <= kFewOutOfOrder, rightFew = rightOutOfOrder <= kFewOutOfOrder;
      if (!(leftFew && rightFew) && exchanges > MostBelowNoise(placed)) {
        if (leftOutOfOrder + rightOutOfOrder > placed / kFewPerElement) return {-1, 0, 0, false};
        // Counted again each time the exchanges double, the far ones cost as many steps as exchanges at most.
        if (std::has_single_bit(uint64_t(exchanges)) &&
            FarOutOfOrder(x, lo, i - 1) + FarOutOfOrder(x, j + 1, hi) > kFewOutOfOrder)
          return {-1, 0, 0, false};
      }
      std::swap(x[i], x[j]);
      ++exchanges;
      leftPlaced(), rightPlaced();
      ++i, --j;
    }
    // The element at i when the scans meet goes last; it was not yet compared with the one after it.
    if (i == j && j < hi) rightOutOfOrder += Before(x[j + 1].value, x[j].value);
    return {i, leftOutOfOrder, rightOutOfOrder, exchanges > MostBelowNoise(hi - lo + 1)};
  }

  // Whether the side [lo, hi] of a split, with outOfOrder elements that stand before a later one, is now in order;
  // `dense` if the exchanges went on at the rate of noise.
  VEK_INLINE static bool Finished(Unaligned<T>* x, ptrdiff_t lo, ptrdiff_t hi, ptrdiff_t outOfOrder, bool dense) {
    const ptrdiff_t size = hi - lo + 1;
    if (outOfOrder <= kFewToInsert) return outOfOrder == 0 || SortByFewInsertions(x, lo, hi, kMostInsertionMoves);
    return dense && outOfOrder <= size / kFewPerElement && FarOutOfOrder(x, lo, hi) <= kFewOutOfOrder &&
           SortByFewInsertions(x, lo, hi, size / 2);
  }

 private:
  // The bits below bit n, n up to 32.
  VEK_INLINE static uint32_t Below(int n) { return n < 32 ? (1u << n) - 1 : ~0u; }

  // The elements of [lo, hi] that come before the one a register earlier, counted a register at a time: with none,
  // each element lies within half a register of its place. Counted as the scans went, they took registers from the
  // loop of exchanges, which then kept its pivot in memory, and sorts that went on exchanging took 1.2 to 1.4 times
  // as long; counted here, after the loop, they leave the pivot its register.
  VEK_INLINE static ptrdiff_t FarOutOfOrder(const Unaligned<T>* x, ptrdiff_t lo, ptrdiff_t hi) {
    using N = simd::Vec<T>;
    constexpr int kWidth = simd::kLanes<N>;
    ptrdiff_t count = 0;
    for (ptrdiff_t later = lo + kWidth; later + kWidth - 1 <= hi; later += kWidth)
      count += std::popcount(simd::MaskBits(Before(simd::Load<N>(x + later), simd::Load<N>(x + later - kWidth))));
    return count;
  }

  // Sorts [lo, hi], whose elements are in order but for a few, by insertion, unless that moves more than `budget`
  // elements: then it returns false, having only moved elements within the part. An element moves past all those that
  // it must pass at once, one that goes after those that follow it as well as one that goes before those in front:
  // moved a place at a time, each element that one going later passed was loaded by a register just after it was
  // stored, and the insertions took half the time of a sort with 1% of its elements out of place. Out of line: it runs
  // once a side, and its calls of memmove stay out of the loops of the sort.
  [[gnu::noinline]] static bool SortByFewInsertions(Unaligned<T>* x, ptrdiff_t lo, ptrdiff_t hi, ptrdiff_t budget) {
    using N = simd::Vec<T>;
    constexpr int kWidth = simd::kLanes<N>;
    ptrdiff_t i = lo + 1;
    while (true) {
      while (hi - i >= kWidth - 1 && !simd::Any(Before(simd::Load<N>(x + i), simd::Load<N>(x + i - 1)))) i += kWidth;
      while (i <= hi && !Before(x[i].value, x[i - 1].value)) ++i;
      if (i > hi) return true;
      const T v = x[i].value;
      if (i - 1 > lo && !Before(v, x[i - 2].value)) {
        // The element before v is the one out of place: it goes after v and after those that follow v and precede it.
        const T w = x[i - 1].value;
        const N wide = simd::Splat<N>(w);
        ptrdiff_t end = i + 1;
        while (hi - end >= kWidth - 1 && simd::All(Before(simd::Load<N>(x + end), wide))) end += kWidth;
        while (end <= hi && Before(x[end].value, w)) ++end;
        if ((budget -= end - i) < 0) return false;
        std::memmove(x + i - 1, x + i, (end - i) * sizeof(T));
        x[end - 1].value = w;
      } else {
        // v goes in front of those in [lo, i), which are in order, that it comes before.
        const ptrdiff_t first =
            std::upper_bound(x + lo, x + i - 1, v, [](T a, Unaligned<T> b) { return Before(a, b.value); }) - x;
        if ((budget -= i - first) < 0) return false;
        std::memmove(x + first + 1, x + first, (i - first) * sizeof(T));
        x[first].value = v;
        ++i;
      }
    }
  }
};

}  // namespace vek::sort

// A quicksort with no branch on the data, for the sorts whose result cannot depend on the method: those in which
// elements that are equal in the order are equal in every bit.
//
// Input in the order or in the reverse one takes one pass. Integers of 1 and 2 bytes split by Hoare's exchanges
// (sort/exchange_split.h) while those keep the order that there is: they leave input made of a few runs with a side in
// order, keep input with a few elements out of place, or with every element near its place, nearly in order for
// insertion to finish, and give up within a few dozen elements in noise. Otherwise a part is split around a median of
// samples in one pass. Elements of 4 or 8 bytes go a vector at a time, each stored with the lanes that go first in
// front to both ends of the room left, and parts of up to 64 of them (32 of 8 bytes) are finished by a bitonic network
// in vectors; integers of 1 and 2 bytes are split the same way in lanes of 4 bytes, and parts of up to kWidenedOnStack
// of them are copied to 4-byte ones on the stack and sorted as those. Other elements are exchanged with the first of
// the later ones, which moves on by the outcome of the comparison, and parts of up to 16 are finished by a network of
// minimums and maximums or conditional moves. A part whose pivot equals the element before it begins with a run of that
// value, which one pass sets aside, so that many equal elements cost no more than distinct ones. Bad splits make the
// pivots of long parts random, and a part split badly too often is heapsorted, which bounds the time by n log n.
// Everything lives in registers, a stack of 64 parts and the widened copy.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <limits>
#include <utility>

#include "core/normal_range.h"
#include "simd/convert.h"
#include "simd/loop.h"
#include "simd/shuffle.h"
#include "simd/vec.h"
#include "sort/arrays.h"
#include "sort/exchange_split.h"
#include "sort/order.h"

namespace vek::sort {

// The most integers of 1 or 2 bytes that a sort widens at once, 2 KiB on the stack; the README's paragraph on the
// stack gives how deep those sorts go.
inline constexpr ptrdiff_t kWidenedOnStack = 512;

template <Order kOrder, class T>
class BranchlessQuicksort : InOrder<kOrder> {
  using InOrder<kOrder>::Before, InOrder<kOrder>::CompareExchange;

 public:
  VEK_INLINE static void Sort(Unaligned<T>* x, ptrdiff_t len) {
    if (InOrderOrReversed(x, len)) return;
    // The smaller part goes first, so that each level of the stack at least halves the size.
    Part pending[64];
    int depth = 0;
    Part part = {0, len - 1, static_cast<int>(std::bit_width(size_t(len))), kTriesExchanges};
    // Zero until a split comes out badly; then the seed of the places that the pivots are drawn from.
    uint64_t random = 0;
    while (true) {
      const auto [lo, hi, badSplitsLeft, byExchanges] = part;
      const ptrdiff_t size = hi - lo + 1;
      if (size <= kLargestSmallPart || badSplitsLeft == 0) {
        if (size <= kLargestSmallPart) {
          SortSmallPart(x, len, lo, size);
        } else {
          Heapsort(x + lo, size);
        }
        if (depth == 0) return;
        part = pending[--depth];
        continue;
      }
      if constexpr (kTriesExchanges) {
        if (byExchanges && SplitByExchanges(x, part, pending, depth)) {
          if (part.lo <= part.hi) continue;
          if (depth == 0) return;
          part = pending[--depth];
          continue;
        }
      }
      const T pivot = ChoosePivot(x, lo, hi, random);
      // The element before a part comes before all of it, so if it equals the pivot, so do all that may precede it.
      if (lo > 0 && !Before(x[lo - 1].value, pivot)) {
        part = {Partition<true>(x, lo, hi, pivot) + 1, hi, badSplitsLeft, false};
        continue;
      }
      const ptrdiff_t split = Partition<false>(x, lo, hi, pivot);
      // A split that leaves less than an eighth on one side is bad: the input may be made against the pivot rule,
      // and from the first such split of a long part the pivots of long parts are drawn from random places. Only bad
      // splits spend the budget that bounds the time by n log n, so patterns that the sample sees through cost no
      // more than noise.
      const bool bad = std::min(split - lo, hi - split) < size / 8;
      if (bad && random == 0 && size >= kRandomFrom) random = Seed(x, size);
      const Part left = {lo, split - 1, badSplitsLeft - bad, false},
                 right = {split + 1, hi, badSplitsLeft - bad, false};
      const bool leftFirst = split - lo < hi - split;
      pending[depth++] = leftFirst ? right : left;
      part = leftFirst ? left : right;
    }
  }

 private:
  // Vectors of elements of 4 or 8 bytes are split by one permutation of 32-bit words, and sort the small parts.
  // Integers of 1 and 2 bytes take lanes of 4, widened as they are loaded and narrowed as they are stored.
  static constexpr bool kWidened = std::integral<T> && sizeof(T) < 4;
  static constexpr bool kVectorised = std::is_arithmetic_v<T> && (kWidened || sizeof(T) == 4 || sizeof(T) == 8);
  using Lane = std::conditional_t<kWidened, int32_t, std::conditional_t<kVectorised, T, float>>;
  using V = simd::Vec<Lane>;
  static constexpr int kLanes = simd::kLanes<V>;

  VEK_INLINE static V LoadLanes(const Unaligned<T>* from) {
    if constexpr (kWidened) return simd::Convert<int32_t>(simd::Load<simd::Vec<T, kLanes>>(from));
    if constexpr (!kWidened) return simd::Load<V>(from);
  }
  VEK_INLINE static void StoreLanes(Unaligned<T>* to, V v) {
    if constexpr (kWidened) simd::Store(to, simd::Narrow<T>(v));
    if constexpr (!kWidened) simd::Store(to, v);
  }

  // Integers of 1 and 2 bytes split their long parts by exchanges first, which keep what order there is.
  static constexpr bool kTriesExchanges = kWidened;

  struct Part {
    ptrdiff_t lo, hi;
    int badSplitsLeft;
    bool byExchanges;
  };

  // The parts that are sorted without a split: up to kSmallVectors vectors, or by a network of elements.
  static constexpr int kLargestNetwork = 16;
  static constexpr int kSmallVectors = kLanes == 4 ? 16 : 8;
  static constexpr ptrdiff_t kLargestSmallPart = kWidened      ? kWidenedOnStack
                                                 : kVectorised ? kSmallVectors * kLanes
                                                               : kLargestNetwork;

  // An element that comes after all others, or with them.
  static constexpr T kLast = [] {
    using Limits = std::numeric_limits<T>;
    constexpr bool kAscending = kOrder == Order::kAscending;
    if constexpr (std::floating_point<T>) return kAscending ? Limits::infinity() : -Limits::infinity();
    return kAscending ? Limits::max() : Limits::lowest();
  }();

  // The comparators of Batcher's odd-even merge sort of kLargestNetwork elements. Those that touch no position at or
  // above n sort n elements: they make the network that sorts the n elements followed by elements that come last.
  struct Comparator {
    int first, second;
  };
  static constexpr int kComparators = 63;
  static constexpr std::array<Comparator, kComparators> kNetwork = [] {
    std::array<Comparator, kComparators> network{};
    int count = 0;
    constexpr int n = kLargestNetwork;
    for (int p = 1; p < n; p *= 2)
      for (int k = p; k >= 1; k /= 2)
        for (int j = k % p; j + k < n; j += 2 * k)
          for (int i = 0; i < std::min(k, n - j - k); ++i)
            if ((i + j) / (2 * p) == (i + j + k) / (2 * p)) network[count++] = {i + j, i + j + k};
    return network;
  }();

  template <int n>
  VEK_INLINE static void SortByNetwork(Unaligned<T>* x) {
    T v[n];
    simd::Unroll<n>([&](auto i) VEK_INLINE_LAMBDA { v[i] = x[i].value; });
    simd::Unroll<kComparators>([&](auto c) VEK_INLINE_LAMBDA {
      constexpr Comparator comparator = kNetwork[c];
      // Named in full: from within this lambda g++ 12 does not find the CompareExchange that the base brings in.
      if constexpr (comparator.second < n) InOrder<kOrder>::CompareExchange(v[comparator.first], v[comparator.second]);
    });
    simd::Unroll<n>([&](auto i) VEK_INLINE_LAMBDA { x[i].value = v[i]; });
  }

  static void SortByNetwork(Unaligned<T>* x, ptrdiff_t size) {
    static_assert(kLargestNetwork == 16);
    simd::WithConstant<2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16>(
        simd::kOrNothing, size, [x](auto n) VEK_INLINE_LAMBDA { SortByNetwork<n>(x); });
  }

  // Sorts [lo, lo + size), size at most kLargestSmallPart, in an array of len elements. Vectors sort a whole window
  // of the array that holds the part: the elements before the part come before all of it and those after it after,
  // and the same holds between the other parts in the window, so sorting it moves no element out of its part.
  VEK_INLINE static void SortSmallPart(Unaligned<T>* x, ptrdiff_t len, ptrdiff_t lo, ptrdiff_t size) {
    if constexpr (kWidened) {
      // Widened and narrowed a vector at a time where the part holds one: element by element, clang 16 took 1.4 to
      // 1.6 times as long as g++ 12 for 23 of them.
      int32_t wide[kWidenedOnStack];
      const ptrdiff_t whole = size - size % kLanes;
      for (ptrdiff_t i = 0; i < whole; i += kLanes) simd::Store(wide + i, LoadLanes(x + lo + i));
      for (ptrdiff_t i = whole; i < size; ++i) wide[i] = x[lo + i].value;
      BranchlessQuicksort<kOrder, int32_t>::Sort(UnalignedArray<int32_t>(wide), size);
      for (ptrdiff_t i = 0; i < whole; i += kLanes) StoreLanes(x + lo + i, simd::Load<V>(wide + i));
      for (ptrdiff_t i = whole; i < size; ++i) x[lo + i].value = static_cast<T>(wide[i]);
    } else if constexpr (kVectorised) {
      const auto sortIn = [&]<int kVectors>(std::integral_constant<int, kVectors>) VEK_INLINE_LAMBDA {
        constexpr int kCount = kVectors * kLanes;
        if (len >= kCount) [[likely]] {
          Unaligned<T>* const window = x + std::min(lo, len - kCount);
          std::array<V, kVectors> v;
          simd::Unroll<kVectors>([&](auto k) VEK_INLINE_LAMBDA { v[k] = LoadLanes(window + k * kLanes); });
          SortVectors(v);
          simd::Unroll<kVectors>([&](auto k) VEK_INLINE_LAMBDA { StoreLanes(window + k * kLanes, v[k]); });
        } else {
          SortShortArray<kVectors>(x + lo, size);
        }
      };
      // The fewest vectors that hold the part, a power of two.
      const int vectors = static_cast<int>(std::bit_ceil(static_cast<unsigned>(size + kLanes - 1) / kLanes));
      simd::WithConstant<1, 2, 4, 8, 16>(simd::kOrNothing, vectors, [&](auto n) VEK_INLINE_LAMBDA {
        if constexpr (n <= kSmallVectors) sortIn(n);
      });
    } else {
      SortByNetwork(x + lo, size);
    }
  }

  // Sorts the size elements at x, an array shorter than kVectors vectors, in vectors that elements which come last
  // fill up. Masked loads and stores of pieces move them: copied element by element, g++ 12 moved them as strings,
  // whose start made 23 elements of 8 bytes take 1.35 times as long. Kept out of the caller, where clang 16 joins
  // this sort of the vectors and the window's into one.
  template <int kVectors>
  [[gnu::noinline]] static void SortShortArray(Unaligned<T>* x, ptrdiff_t size) {
    // The pieces below read and write the elements at any address.
    T* const first = std::bit_cast<T*>(x);
    std::array<V, kVectors> v;
    simd::Unroll<kVectors>([&](auto k) VEK_INLINE_LAMBDA {
      v[k] = simd::LoadPartial<V>(first + k * kLanes, size - k * kLanes, simd::spare::Fill{kLast});
    });
    SortVectors(v);
    simd::Unroll<kVectors>([&](auto k)
                               VEK_INLINE_LAMBDA { simd::StorePartial(first + k * kLanes, v[k], size - k * kLanes); });
  }

  // Batcher's bitonic sort of the lanes of kVectors vectors, in order from the first lane of the first vector. Layer
  // (k, j) orders element i with element i ^ j, the earlier of the two first where i & k is 0.
  template <size_t kVectors>
  VEK_INLINE static void SortVectors(std::array<V, kVectors>& v) {
    constexpr int kStages = std::bit_width(kVectors * kLanes) - 1;
    simd::Unroll<kStages>([&](auto stage) VEK_INLINE_LAMBDA {
      simd::Unroll<stage + 1>([&](auto step) VEK_INLINE_LAMBDA {
        constexpr int kBlock = 2 << stage, kDistance = (1 << stage) >> step;
        Layer<kBlock, kDistance>(v);
      });
    });
  }

  template <class W>
  VEK_INLINE static W Earlier(W a, W b) {
    return kOrder == Order::kAscending ? simd::Min(a, b) : simd::Max(a, b);
  }
  template <class W>
  VEK_INLINE static W Later(W a, W b) {
    return kOrder == Order::kAscending ? simd::Max(a, b) : simd::Min(a, b);
  }

  // 8-byte integers have no minimum instruction, so that Earlier and Later are each a compare and a blend. Within a
  // vector one compare and one blend order the lanes instead: with the two and a blend of their results, which
  // left clang 16 more vectors to keep on the stack, the sorts of 64 of them took 1.3 to 1.6 times as long in
  // clang's build, and 1.2 to 1.4 times in g++'s.
  static constexpr bool kSelectsByCompare = std::integral<Lane> && sizeof(Lane) == 8;

  template <int k, int j, size_t kVectors>
  VEK_INLINE static void Layer(std::array<V, kVectors>& v) {
    using S = simd::Signed<V>;
    if constexpr (j >= kLanes) {
      constexpr int kApart = j / kLanes;
      simd::Unroll<kVectors>([&](auto p) VEK_INLINE_LAMBDA {
        if constexpr ((p & kApart) == 0) {
          const V a = v[p], b = v[p + kApart];
          constexpr bool kUp = (p * kLanes & k) == 0;
          v[p] = kUp ? Earlier(a, b) : Later(a, b);
          v[p + kApart] = kUp ? Later(a, b) : Earlier(a, b);
        }
      });
    } else {
      simd::Unroll<kVectors>([&](auto p) VEK_INLINE_LAMBDA {
        constexpr int kFirst = p * kLanes;
        constexpr S kTakesEarlier = simd::MakeVec<S>([](int lane) {
          const int i = kFirst + lane;
          return ((i & j) == 0) == ((i & k) == 0) ? -1 : 0;
        });
        const V partner = simd::Shuffle<kLanes, simd::pattern::Exchanged<j>>(v[p], v[p]);
        if constexpr (kSelectsByCompare) {
          // A lane takes its partner where the two stand against the order that the lane wants; equal partners are
          // the same bits.
#ifdef __clang__
          v[p] = (Before(partner, v[p]) ^ ~kTakesEarlier) ? partner : v[p];
#else
          // g++ turns the flip of a compare by a constant into a blend of two constants, both then kept in registers,
          // unless the flip is pinned; the blend then goes by the sign alone. Against the build before either form,
          // g++'s sorts of 64 elements came out 0.98 to 1.24 times as fast unpinned, 1.23 to 1.38 pinned; pinned,
          // clang's took up to 1.2 times as long as unpinned.
          const S flip = simd::Pin(~kTakesEarlier);
          v[p] = simd::As<V>(_mm256_blendv_pd(simd::As<__m256d>(v[p]), simd::As<__m256d>(partner),
                                              simd::As<__m256d>(Before(partner, v[p]) ^ flip)));
#endif
        } else {
          v[p] = kTakesEarlier ? Earlier(v[p], partner) : Later(v[p], partner);
        }
      });
    }
  }

  // Orders x[a], x[b] and x[c].
  VEK_INLINE static void Order3(Unaligned<T>* x, ptrdiff_t a, ptrdiff_t b, ptrdiff_t c) {
    T u = x[a].value, v = x[b].value, w = x[c].value;
    CompareExchange(u, v), CompareExchange(v, w), CompareExchange(u, v);
    x[a].value = u, x[b].value = v, x[c].value = w;
  }

  // Parts from this size on are long enough for random samples to pay: below it, drawing them costs more than the
  // worst splits that they avert, which the budget bounds.
  static constexpr ptrdiff_t kRandomFrom = 4096;

  // A median of three, or in long parts the median of three medians of three neighbours, moved to hi. The samples
  // stand at the quarters of the part, away from its ends, where a split leaves the elements that it set aside, which
  // are extremes in sorted input. Once random is set, those of long parts are drawn one from each ninth instead, so
  // that no input made against the rule defeats it twice.
  VEK_INLINE static T ChoosePivot(Unaligned<T>* x, ptrdiff_t lo, ptrdiff_t hi, uint64_t& random) {
    const ptrdiff_t size = hi - lo + 1;
    constexpr int kSamples = 9;
    std::array<ptrdiff_t, kSamples> at;
    if (random != 0 && size >= kRandomFrom) {
      const ptrdiff_t ninth = size / kSamples;
      for (int k = 0; k < kSamples; ++k)
        at[k] = lo + k * ninth + static_cast<ptrdiff_t>(Next(random) * uint64_t(ninth) >> 64);
    } else {
      for (int k = 0; k < kSamples; ++k) at[k] = SampleAt(lo, size, k);
    }
    ptrdiff_t median = at[4];
    if (size >= 128) {
      Order3(x, at[0], at[1], at[2]);
      Order3(x, at[3], at[4], at[5]);
      Order3(x, at[6], at[7], at[8]);
      Order3(x, at[1], at[4], at[7]);
    } else {
      Order3(x, at[1], at[4], at[7]);
    }
    std::swap(x[median], x[hi]);
    return x[hi].value;
  }

  // Splits a part by exchanges, unless those leave it to the vector partition: then this returns false. Otherwise it
  // pushes a part or not and leaves in `part` the one to go on with, which may be empty. The sides are split by
  // exchanges again, which keep what order is left: with 1% of the elements out of place, splitting them by the vector
  // partition made the sort take 1.4 to 1.7 times as long. After a bad split they go to the vector partition, whose
  // pivots then turn random.
  VEK_INLINE static bool SplitByExchanges(Unaligned<T>* x, Part& part, Part* pending, int& depth) {
    const auto [lo, hi, badSplitsLeft, byExchanges] = part;
    using Exchanges = ExchangeSplit<kOrder, T>;
    bool isFirst;
    const T pivot = Exchanges::MedianOfSamples(x, lo, hi, isFirst);
    // A pivot that equals the element before the part, or the first of the samples, begins a run of its copies, which
    // the vector partition sets aside in one pass; by exchanges, two values in a pattern took three times as long.
    if (isFirst || (lo > 0 && !Before(x[lo - 1].value, pivot))) return false;
    const typename Exchanges::Exchanged split = Exchanges::PartitionByExchanges(x, lo, hi, pivot);
    if (split.boundary <= lo) return false;
    const ptrdiff_t size = hi - lo + 1, boundary = split.boundary;
    const bool bad = std::min(boundary - lo, hi - boundary + 1) < size / 8;
    const int budget = badSplitsLeft - bad;
    const Part left = {lo,
                       Exchanges::Finished(x, lo, boundary - 1, split.leftOutOfOrder, split.dense) ? lo - 1
                                                                                                   : boundary - 1,
                       budget, !bad},
               right = {boundary,
                        Exchanges::Finished(x, boundary, hi, split.rightOutOfOrder, split.dense) ? boundary - 1 : hi,
                        budget, !bad};
    if (left.lo > left.hi || right.lo > right.hi) {
      part = left.lo > left.hi ? right : left;
    } else {
      const bool leftFirst = left.hi - left.lo < right.hi - right.lo;
      pending[depth++] = leftFirst ? right : left;
      part = leftFirst ? left : right;
    }
    return true;
  }

  // The random pivots' first state, from the array, its length and the time: never zero, which means not random.
  static uint64_t Seed(const void* x, ptrdiff_t size) {
    return (reinterpret_cast<uintptr_t>(x) ^ uint64_t(size) << 32 ^ __builtin_ia32_rdtsc()) | 1;
  }
  // A splitmix64 generator: its state advances by a constant, and each output is a mix of the state.
  VEK_INLINE static unsigned __int128 Next(uint64_t& state) {
    uint64_t z = state += 0x9E3779B97F4A7C15;
    z = (z ^ z >> 30) * 0xBF58476D1CE4E5B9;
    z = (z ^ z >> 27) * 0x94D049BB133111EB;
    return z ^ z >> 31;
  }

  // Whether x is in the order, or in the reverse one, which is then reversed: one pass over sorted input, and a
  // few elements of any other.
  //
  // Four vectors go to a branch, and the last four overlap those before: with a vector to a branch, the same bytes of
  // loop took 1.3 to 1.45 times as long on sorted input where they straddled a 64-byte line as where they did not.
  static bool InOrderOrReversed(Unaligned<T>* x, ptrdiff_t len) {
    const auto ordered = [x, len](auto before) {
      if constexpr (kVectorised) {
        if (len > kLanes) {
          // The lanes of the elements from i + 1 that stand before the one in front of them, in one vector or four.
          const auto descents = [&](ptrdiff_t i)
                                    VEK_INLINE_LAMBDA { return before(LoadLanes(x + i + 1), LoadLanes(x + i)); };
          constexpr int kUnroll = 4, kBlock = kUnroll * kLanes;
          const auto blockDescents = [&](ptrdiff_t i) VEK_INLINE_LAMBDA {
            return (descents(i) | descents(i + kLanes)) | (descents(i + 2 * kLanes) | descents(i + 3 * kLanes));
          };
          // Other input is most often out of order within the first vector, which goes alone.
          if (simd::Any(descents(0))) return false;
          ptrdiff_t i = kLanes;
          if (len > kBlock) {
            for (; i + kBlock < len; i += kBlock)
              if (simd::Any(blockDescents(i))) return false;
            return !simd::Any(blockDescents(len - 1 - kBlock));
          }
          for (; i + kLanes < len; i += kLanes)
            if (simd::Any(descents(i))) return false;
          return !simd::Any(descents(len - 1 - kLanes));
        }
      }
      for (ptrdiff_t i = 0; i + 1 < len; ++i)
        if (before(x[i + 1].value, x[i].value)) return false;
      return true;
    };
    if (ordered([](auto a, auto b) VEK_INLINE_LAMBDA { return Before(a, b); })) return true;
    if (!ordered([](auto a, auto b) VEK_INLINE_LAMBDA { return Before(b, a); })) return false;
    for (ptrdiff_t i = 0, j = len - 1; i < j; ++i, --j) std::swap(x[i], x[j]);
    return true;
  }

  // Splits [lo, hi], whose last element is the pivot, and returns the pivot's place. The elements before it precede
  // the pivot, or with kEqualFirst may also equal it; those after it do not.
  template <bool kEqualFirst>
  VEK_INLINE static ptrdiff_t Partition(Unaligned<T>* x, ptrdiff_t lo, ptrdiff_t hi, T pivot) {
    ptrdiff_t boundary;
    if constexpr (kVectorised) {
      // A part to split holds more than the vectors set aside.
      constexpr int kVectors = 4;
      static_assert(kLargestSmallPart >= 2 * kVectors * kLanes);
      boundary = PartitionVectors<kEqualFirst, kVectors>(x + lo, x + hi, pivot) - x;
    } else {
      boundary = PartitionElements<kEqualFirst>(x, lo, hi, pivot);
    }
    x[hi].value = x[boundary].value;
    x[boundary].value = pivot;
    return boundary;
  }

  template <bool kEqualFirst, class W>
  VEK_INLINE static auto GoesLast(W v, W pivot) {
    if constexpr (kEqualFirst) {
      return Before(pivot, v);
    } else if constexpr (simd::Vector<W>) {
      return ~Before(v, pivot);
    } else {
      return !Before(v, pivot);
    }
  }

  // Each element is exchanged with the first of those that go last, which moves on past it if it goes first.
  template <bool kEqualFirst>
  VEK_INLINE static ptrdiff_t PartitionElements(Unaligned<T>* x, ptrdiff_t lo, ptrdiff_t hi, T pivot) {
    ptrdiff_t boundary = lo;
    for (ptrdiff_t i = lo; i < hi; ++i) {
      const T v = x[i].value;
      x[i].value = x[boundary].value;
      x[boundary].value = v;
      boundary += !GoesLast<kEqualFirst>(v, pivot);
    }
    return boundary;
  }

  // For each mask of the lanes that go last, the 32-bit words of a vector with the other lanes first, in order.
  static constexpr auto kFirstThenLast = [] {
    constexpr int kWords = simd::kRegisterBytes / 4, kWordsPerLane = kWords / kLanes;
    std::array<std::array<uint8_t, kWords>, (1 << kLanes)> table{};
    for (int mask = 0; mask < 1 << kLanes; ++mask) {
      int word = 0;
      for (int last = 0; last < 2; ++last)
        for (int lane = 0; lane < kLanes; ++lane)
          if ((mask >> lane & 1) == last)
            for (int part = 0; part < kWordsPerLane; ++part) table[mask][word++] = lane * kWordsPerLane + part;
    }
    return table;
  }();

  // Returns v with the lanes that go first in front, and counts the others.
  template <bool kEqualFirst>
  VEK_INLINE static V Arrange(V v, V pivot, ptrdiff_t& countLast) {
    const uint32_t mask = simd::MaskBits(GoesLast<kEqualFirst>(v, pivot));
    countLast = std::popcount(mask);
    const __m256i words =
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kFirstThenLast[mask])));
    return simd::As<V>(_mm256_permutevar8x32_epi32(simd::As<__m256i>(v), words));
  }

  // Each vector read is stored twice, whole, to the two ends of the room, which then shrinks by one vector; the room
  // is the places at each end between the last element written and the next to be read. Setting kVectors vectors
  // aside at each end makes it 2 * kBlock, which it is again before each block. Reading a block from the end with
  // less room leaves both ends at least kBlock, enough for the kVectors whole stores that it makes to each; single
  // vectors and elements are read the same way. Once all are read the room is the gap between the ends, 2 * kBlock,
  // which the vectors set aside fill.
  template <bool kEqualFirst, int kVectors>
  VEK_INLINE static Unaligned<T>* PartitionVectors(Unaligned<T>* first, Unaligned<T>* end, T pivotValue) {
    constexpr int kBlock = kVectors * kLanes;
    const V pivot = simd::Splat<V>(Lane{pivotValue});
    std::array<V, 2 * kVectors> aside;
    simd::Unroll<kVectors>([&](auto k) VEK_INLINE_LAMBDA {
      aside[k] = LoadLanes(first + k * kLanes);
      aside[kVectors + k] = LoadLanes(end - kBlock + k * kLanes);
    });
    Unaligned<T>*readFirst = first + kBlock, *readEnd = end - kBlock;
    ptrdiff_t countLast;
    const auto place = [&](V v) VEK_INLINE_LAMBDA {
      const V arranged = Arrange<kEqualFirst>(v, pivot, countLast);
      StoreLanes(first, arranged);
      StoreLanes(end - kLanes, arranged);
      first += kLanes - countLast, end -= countLast;
    };
    const auto readFromFirst = [&](int count) VEK_INLINE_LAMBDA {
      return readFirst - first <= end - readEnd ? (readFirst += count) - count : readEnd -= count;
    };
    while (readEnd - readFirst >= kBlock) {
      const Unaligned<T>* const from = readFromFirst(kBlock);
      std::array<V, kVectors> block;
      simd::Unroll<kVectors>([&](auto k) VEK_INLINE_LAMBDA { block[k] = LoadLanes(from + k * kLanes); });
      simd::Unroll<kVectors>([&](auto k) VEK_INLINE_LAMBDA { place(block[k]); });
    }
    while (readEnd - readFirst >= kLanes) place(LoadLanes(readFromFirst(kLanes)));
    while (readFirst < readEnd) {
      const T v = readFromFirst(1)->value;
      first->value = v, end[-1].value = v;
      const bool last = GoesLast<kEqualFirst>(v, pivotValue);
      first += !last, end -= last;
    }
    simd::Unroll<2 * kVectors - 1>([&](auto k) VEK_INLINE_LAMBDA { place(aside[k]); });
    // The room left is one vector, which now stores the last once.
    StoreLanes(first, Arrange<kEqualFirst>(aside[2 * kVectors - 1], pivot, countLast));
    return first + kLanes - countLast;
  }

  static void Heapsort(Unaligned<T>* x, ptrdiff_t size) {
    const auto siftDown = [x](ptrdiff_t root, ptrdiff_t end) {
      const T v = x[root].value;
      for (ptrdiff_t child; (child = 2 * root + 1) < end; root = child) {
        if (child + 1 < end && Before(x[child].value, x[child + 1].value)) ++child;
        if (!Before(v, x[child].value)) break;
        x[root].value = x[child].value;
      }
      x[root].value = v;
    };
    for (ptrdiff_t i = size / 2; i-- > 0;) siftDown(i, size);
    for (ptrdiff_t end = size - 1; end > 0; --end) {
      std::swap(x[0], x[end]);
      siftDown(0, end);
    }
  }
};

// Sorts into the order, with any method: the result is the same for every correct sort when elements that are equal
// in the order are equal in every bit.
template <Order kOrder, class T>
void SortBranchless(Unaligned<T>* x, ptrdiff_t len) {
  if constexpr (std::unsigned_integral<T> && sizeof(T) == 8) {
    // With the top bit flipped, they are in the order of signed integers, which vectors compare in one instruction.
    using S = std::make_signed_t<T>;
    constexpr T kTop = T{1} << (8 * sizeof(T) - 1);
    for (ptrdiff_t i = 0; i < len; ++i) x[i].value ^= kTop;
    BranchlessQuicksort<kOrder, S>::Sort(UnalignedArray<S>(x), len);
    for (ptrdiff_t i = 0; i < len; ++i) x[i].value ^= kTop;
  } else {
    BranchlessQuicksort<kOrder, T>::Sort(x, len);
  }
}

// Whether elements that compare equal are equal in every bit: always for integers, and for floating point when there
// is no NaN and not both zeros, and no subnormal if the caller's denormals-are-zero is set or refuseSubnormals asks.
// That mode makes a subnormal compare equal to either zero and to every other subnormal, and a minimum or a maximum
// return it as a zero; without subnormals it changes no comparison and no selection. With neither NaNs nor
// subnormals no comparison or selection raises a flag. One pass over the vector, by the bits alone.
template <class T>
bool EqualMeansIdentical(const T* x, ptrdiff_t len, bool refuseSubnormals = false) {
  if constexpr (std::integral<T>) {
    return true;
  } else {
    using S = simd::Signed<simd::Vec<T>>;
    using Bits = simd::Lane<S>;
    constexpr Bits kSign = std::numeric_limits<Bits>::min(),
                   kInfinity = std::bit_cast<Bits>(std::numeric_limits<T>::infinity()),
                   kSmallestNormal = std::bit_cast<Bits>(std::numeric_limits<T>::min());
    // A NaN, or a subnormal where one is refused, rules the shortcut out.
    struct Seen {
      S unfit, plusZero, minusZero;
    };
    const auto merge = [](Seen a, Seen b) VEK_INLINE_LAMBDA {
      return Seen{a.unfit | b.unfit, a.plusZero | b.plusZero, a.minusZero | b.minusZero};
    };
    // Two sums of three vectors each, which stay in registers with the constants: four spilled sums to the stack.
    constexpr int kSums = 2;
    const auto scan = [&]<bool kSubnormals>(std::bool_constant<kSubnormals>) VEK_INLINE_LAMBDA {
      const auto step = [](Seen seen, auto v) VEK_INLINE_LAMBDA {
        const S bits = simd::AsSigned(v), magnitude = bits & ~kSign;
        S unfit = magnitude > kInfinity;
        if constexpr (kSubnormals) unfit |= (magnitude > 0) & (simd::Splat<S>(kSmallestNormal) > magnitude);
        return Seen{seen.unfit | unfit, seen.plusZero | (bits == 0), seen.minusZero | (bits == kSign)};
      };
      return simd::Reduce<simd::spare::Real, 0, kSums>(len, Seen{}, step, merge, x);
    };
    const Seen seen =
        refuseSubnormals || CallerReadsDenormalsAsZero() ? scan(std::true_type()) : scan(std::false_type());
    return !simd::Any(seen.unfit) && !(simd::Any(seen.plusZero) && simd::Any(seen.minusZero));
  }
}

}  // namespace vek::sort

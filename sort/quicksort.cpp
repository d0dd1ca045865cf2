// The comparison sorts, on two engines.
//
// The engine here defines the results: quicksort with a median of three, and selection sort for the small parts. It is
// not stable, but the place of equal elements is reproducible, so every exchange is part of the result wherever
// elements that compare equal can be told apart: always in the index forms, by their indexes, and in floats by the
// sign of a zero, the bits of a NaN, or a subnormal that compares as a zero under denormals-are-zero. Those sorts run
// this engine and make exactly its exchanges. Where elements that compare equal are equal in every bit, as in every
// value sort of integers and in most arrays of floats, no exchange shows in the result, and the value sorts run the
// branch-free quicksort of sort/branchless_quicksort.h instead, which is faster and takes n log n time whatever the
// input; the radix sorts run it too, below the lengths at which their digit passes pay. The 8u value sorts count from
// 128 elements.
//
// Comparisons are written out both ways because with a NaN !(a > b) is not a <= b. The engine's speed comes from doing
// the same exchanges without branches that could not be predicted: the scans are computed from masks of comparisons,
// and a small part whose elements are all distinct, which has only one sorted order, is sorted by a network.
#include <algorithm>
#include <array>
#include <bit>
#include <tuple>
#include <utility>

#include "core/checks.h"
#include "simd/loop.h"
#include "sort/branchless_quicksort.h"
#include "sort/counting.h"
#include "sort/radix.h"
#include "veks/sort.h"

namespace vek::sort {
namespace {

constexpr int kLargestSelected = 9;
constexpr int kCountingFrom = 128;

// The positions lo to hi.
struct Range {
  ptrdiff_t lo, hi;
  ptrdiff_t size() const { return hi - lo + 1; }
};

// A sorting network, as the pairs of positions that it orders, one layer after another.
template <int kSize, int kComparators>
struct Network {
  static constexpr int kInputs = kSize;
  std::array<std::pair<int, int>, kComparators> pairs;
};
// clang-format off
constexpr Network<2, 1> kNetwork2{{{{0, 1}}}};
constexpr Network<3, 3> kNetwork3{{{{0, 2}, {0, 1}, {1, 2}}}};
constexpr Network<4, 5> kNetwork4{{{{0, 2}, {1, 3}, {0, 1}, {2, 3}, {1, 2}}}};
constexpr Network<5, 9> kNetwork5{{{{0, 3}, {1, 4}, {0, 2}, {1, 3}, {0, 1}, {2, 4}, {1, 2}, {3, 4}, {2, 3}}}};
constexpr Network<6, 12> kNetwork6{{{{0, 5}, {1, 3}, {2, 4}, {1, 2}, {3, 4}, {0, 3}, {2, 5}, {0, 1}, {2, 3}, {4, 5},
                                     {1, 2}, {3, 4}}}};
constexpr Network<7, 16> kNetwork7{{{{0, 6}, {2, 3}, {4, 5}, {0, 2}, {1, 4}, {3, 6}, {0, 1}, {2, 5}, {3, 4}, {1, 2},
                                     {4, 6}, {2, 3}, {4, 5}, {1, 2}, {3, 4}, {5, 6}}}};
constexpr Network<8, 19> kNetwork8{{{{0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}, {0, 1}, {2, 3},
                                     {4, 5}, {6, 7}, {2, 4}, {3, 5}, {1, 4}, {3, 6}, {1, 2}, {3, 4}, {5, 6}}}};
constexpr Network<9, 25> kNetwork9{{{{0, 3}, {1, 7}, {2, 5}, {4, 8}, {0, 7}, {2, 4}, {3, 8}, {5, 6}, {0, 2}, {1, 3},
                                     {4, 5}, {7, 8}, {1, 4}, {3, 6}, {5, 7}, {0, 1}, {2, 4}, {3, 5}, {6, 8}, {2, 3},
                                     {4, 5}, {6, 7}, {1, 2}, {3, 4}, {5, 6}}}};
// clang-format on
static_assert(kNetwork9.kInputs == kLargestSelected);

// The network for parts of kSize elements, 2 to 9.
template <int kSize>
constexpr const auto& kNetworkOf = std::get<kSize - 2>(
    std::tie(kNetwork2, kNetwork3, kNetwork4, kNetwork5, kNetwork6, kNetwork7, kNetwork8, kNetwork9));

template <class T, Order kOrder, bool kIndexed>
class Quicksort {
 public:
  // The engine works on a copy of the two pointers, which no store through them can change.
  static void Run(T* values, int32_t* indexes, ptrdiff_t len) {
    const Quicksort engine(values, indexes);
    engine.Sort({0, len - 1});
  }

 private:
  Quicksort(T* values, int32_t* indexes) : x_(UnalignedArray<T>(values)), indexes_(UnalignedArray<int32_t>(indexes)) {}

  VEK_INLINE void Sort(Range part) const {
    // The smaller part goes first, so each level of the stack at least halves the size.
    Range pending[32];
    int depth = 0;
    while (true) {
      if (part.size() <= kLargestSelected) {
        SortSmall(part);
        if (depth == 0) return;
        part = pending[--depth];
      } else {
        const auto [left, right] = Partition(part);
        const bool leftFirst = left.size() < right.size();
        pending[depth++] = leftFirst ? right : left;
        part = leftFirst ? left : right;
      }
    }
  }

  static constexpr bool kAscending = kOrder == Order::kAscending;

  // Whether a belongs after b, and whether it may stand before b.
  template <class V>
  VEK_INLINE static auto After(V a, V b) {
    return kAscending ? a > b : a < b;
  }
  template <class V>
  VEK_INLINE static auto MayPrecede(V a, V b) {
    return kAscending ? a <= b : a >= b;
  }

  VEK_INLINE T At(ptrdiff_t i) const { return x_[i].value; }

  VEK_INLINE void Exchange(ptrdiff_t i, ptrdiff_t j) const {
    std::swap(x_[i], x_[j]);
    if constexpr (kIndexed) std::swap(indexes_[i], indexes_[j]);
  }

  // Of equal values the first goes to the end, or with indexes the last.
  VEK_INLINE void SelectionSort(Range part) const {
    for (ptrdiff_t end = part.hi; end > part.lo; --end) {
      ptrdiff_t place = part.lo;
      T extreme = At(place);
      for (ptrdiff_t i = part.lo + 1; i <= end; ++i) {
        const bool replaces = kIndexed ? MayPrecede(extreme, At(i)) : After(At(i), extreme);
        place += -replaces & (i - place);
        extreme = kAscending ? simd::Max(At(i), extreme) : simd::Min(At(i), extreme);
      }
      Exchange(place, end);
    }
  }

  // A word per element that orders as the element does in the sort's order: the radix sorts' key, with the index
  // below it in the index forms. That orders -0 before +0 and places NaNs outside, which SortByNetwork looks out for.
  static constexpr bool kWide = sizeof(T) == 8;
  using Map = RadixKeyMap<T, kOrder>;
  using Key = typename Map::Key;
  using Word = uint64_t;

  VEK_INLINE static Key KeyOf(T value) { return Map::KeyOf(std::bit_cast<Key>(value)); }
  VEK_INLINE static T ValueOf(Key key) { return std::bit_cast<T>(Map::BitsOf(key)); }
  VEK_INLINE static bool SameBits(T a, T b) { return std::bit_cast<Key>(a) == std::bit_cast<Key>(b); }

  // Parts of distinct elements (no two equal, no NaN) come out of the selection step in the only sorted order, which a
  // network finds in far fewer steps. Any other part takes the selection step itself, unless, with indexes, it is
  // already in order: tested before the network, that made sorts of noise at 23 to 1777 elements take up to 1.14
  // times as long.
  VEK_INLINE void SortSmall(Range part) const {
    // Eight-byte values with their indexes beside them would need more registers than there are.
    if constexpr (!(kIndexed && kWide)) {
      bool sorted = true;
      simd::WithConstant<2, 3, 4, 5, 6, 7, 8, 9>(simd::kOrNothing, part.size(), [&](auto size) VEK_INLINE_LAMBDA {
        sorted = SortByNetwork<kNetworkOf<size>>(part.lo);
      });
      if (sorted || (kIndexed && InOrder(part))) return;
    }
    SelectionSort(part);
  }

  // Whether each element of the part may stand before the next. The selection step then exchanges each last element
  // with itself, so that the part stays as it is, equal elements and their indexes too. Presorted input with ties is
  // made of such parts, which the network, finding equal neighbours, leaves to the selection step.
  VEK_INLINE bool InOrder(Range part) const {
    bool inOrder = true;
    for (ptrdiff_t i = part.lo; i < part.hi; ++i) inOrder &= MayPrecede(At(i), At(i + 1));
    return inOrder;
  }

  // Sorts the part of the network's size from lo and returns true, or returns false having written nothing.
  template <const auto& kNetwork>
  VEK_INLINE bool SortByNetwork(ptrdiff_t lo) const {
    constexpr int kSize = kNetwork.kInputs;
    Word words[kSize];
    simd::Unroll<kSize>([&](auto k) VEK_INLINE_LAMBDA {
      words[k] = KeyOf(At(lo + k));
      if constexpr (kIndexed) words[k] = words[k] << 32 | static_cast<uint32_t>(indexes_[lo + k].value);
    });
    simd::Unroll<kNetwork.pairs.size()>([&](auto k) VEK_INLINE_LAMBDA {
      constexpr int a = kNetwork.pairs[k].first, b = kNetwork.pairs[k].second;
      const bool swap = words[b] < words[a];
      const Word low = swap ? words[b] : words[a], high = swap ? words[a] : words[b];
      words[a] = low, words[b] = high;
    });
    T values[kSize];
    simd::Unroll<kSize>(
        [&](auto k) VEK_INLINE_LAMBDA { values[k] = ValueOf(static_cast<Key>(kIndexed ? words[k] >> 32 : words[k])); });
    // Equal neighbours would have been placed by the selection step's rule, unless they are the same bits and nothing
    // tells them apart; a NaN orders with nothing.
    bool distinct = true;
    if constexpr (std::floating_point<T>) {
      // Each pair of neighbours has a lane, and spare lanes repeat the last pair: compared one by one, clang packs
      // the compares into a vector of its own, whose spare lanes hold NaNs that raise invalid.
      using V = simd::Vec<T>;
      constexpr int kPairs = kSize - 1, kWidth = simd::kLanes<V>;
      simd::Unroll<(kPairs + kWidth - 1) / kWidth>([&](auto c) VEK_INLINE_LAMBDA {
        const auto pairAt = [](int j) { return std::min(int{decltype(c)::value} * kWidth + j, kPairs - 1); };
        const V first = simd::MakeVec<V>([&](int j) VEK_INLINE_LAMBDA { return values[pairAt(j)]; });
        const V second = simd::MakeVec<V>([&](int j) VEK_INLINE_LAMBDA { return values[pairAt(j) + 1]; });
        auto apart = After(second, first);
        if constexpr (!kIndexed) apart |= simd::AsSigned(first) == simd::AsSigned(second);
        distinct &= simd::All(apart);
      });
    } else {
      simd::Unroll<kSize - 1>([&](auto k) VEK_INLINE_LAMBDA {
        distinct &= After(values[k + 1], values[k]) || (!kIndexed && SameBits(values[k], values[k + 1]));
      });
    }
    if (!distinct) return false;
    simd::Unroll<kSize>([&](auto k) VEK_INLINE_LAMBDA {
      x_[lo + k].value = values[k];
      if constexpr (kIndexed) indexes_[lo + k].value = static_cast<int32_t>(words[k]);
    });
    return true;
  }

  // An element and its index, held in general registers, where a choice between two needs no branch.
  using Bits = std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t>;
  struct Held {
    Bits bits;
    int32_t index;
    T value() const {
      if constexpr (std::floating_point<T>) return std::bit_cast<T>(bits);
      return static_cast<T>(bits);
    }
  };
  VEK_INLINE Held Take(ptrdiff_t i) const {
    Bits bits;
    if constexpr (std::floating_point<T>) {
      bits = std::bit_cast<Bits>(At(i));
    } else {
      bits = static_cast<Bits>(At(i));
    }
    return {bits, kIndexed ? indexes_[i].value : 0};
  }
  VEK_INLINE void Put(ptrdiff_t i, Held element) const {
    x_[i].value = element.value();
    if constexpr (kIndexed) indexes_[i].value = element.index;
  }
  // The condition is hidden from the compiler, which would otherwise turn a selection of floats by their own
  // comparison into a minimum or a maximum: under denormals-are-zero that returns a subnormal as a zero.
  VEK_INLINE static void ExchangeIf(bool condition, Held& a, Held& b) {
    condition = simd::Pin(condition);
    const Bits first = condition ? b.bits : a.bits, second = condition ? a.bits : b.bits;
    const int32_t firstIndex = condition ? b.index : a.index, secondIndex = condition ? a.index : b.index;
    a = {first, firstIndex}, b = {second, secondIndex};
  }

  // Puts the first, the middle and the last element in order, and returns the middle one.
  VEK_INLINE T ChoosePivot(Range part) const {
    const auto [lo, hi] = part;
    const ptrdiff_t mid = lo + part.size() / 2;
    Held first = Take(lo), middle = Take(mid), last = Take(hi);
    if constexpr (std::floating_point<T>) {
      ExchangeIf(After(first.value(), last.value()), first, last);
      ExchangeIf(After(middle.value(), last.value()), middle, last);
      ExchangeIf(After(first.value(), middle.value()), first, middle);
    } else {
      // The end's neighbour is in place after the first exchange.
      Held& end = kAscending ? first : last;
      const ptrdiff_t neighbourAt = kAscending ? lo + 1 : hi - 1;
      Held neighbour = Take(neighbourAt);
      ExchangeIf(end.value() < neighbour.value(), end, neighbour);
      Put(neighbourAt, neighbour);
      ExchangeIf(After(first.value(), middle.value()), first, middle);
      ExchangeIf(After(first.value(), last.value()), first, last);
      ExchangeIf(After(middle.value(), last.value()), middle, last);
    }
    Put(lo, first), Put(mid, middle), Put(hi, last);
    return middle.value();
  }

  // Bit k is test(element first + k, pivot), for kCount elements.
  template <int kCount, class Test>
  VEK_INLINE uint32_t Survey(ptrdiff_t first, T pivot, Test test) const {
    using V = simd::Vec<T>;
    uint32_t bits = 0;
    simd::Unroll<kCount / simd::kWidth<T>>([&](auto k) VEK_INLINE_LAMBDA {
      const V values = simd::Load<V>(x_ + first + k * simd::kWidth<T>);
      bits |= simd::MaskBits(test(values, simd::Splat<V>(pivot))) << k * simd::kWidth<T>;
    });
    return bits;
  }

  // Exchanges the n-th element marked in left, upward from leftFirst, with the n-th marked in right, downward in the
  // elements from rightFirst, for n below count, which neither may exceed, and clears their marks.
  VEK_INLINE void ExchangePairs(ptrdiff_t leftFirst, uint64_t& left, ptrdiff_t rightFirst, uint64_t& right,
                                int count) const {
    Unaligned<T>* const leftValues = x_ + leftFirst;
    Unaligned<T>* const rightValues = x_ + rightFirst;
    Unaligned<int32_t>* const leftIndexes = kIndexed ? indexes_ + leftFirst : nullptr;
    Unaligned<int32_t>* const rightIndexes = kIndexed ? indexes_ + rightFirst : nullptr;
    for (; count > 0; --count) {
      // The builtins, since neither mask is 0 here.
      const size_t from = static_cast<unsigned>(__builtin_ctzll(left));
      const size_t to = static_cast<unsigned>(63 ^ __builtin_clzll(right));
      std::swap(leftValues[from], rightValues[to]);
      if constexpr (kIndexed) std::swap(leftIndexes[from], rightIndexes[to]);
      left &= left - 1, right ^= uint64_t{1} << to;
    }
  }

  // While the two scans are far apart, kCount elements of each are compared at once. The exchanges are those of the
  // scans below: the n-th stray element from the left with the n-th from the right.
  template <int kCount>
  VEK_INLINE void ScanInBlocks(ptrdiff_t& i, ptrdiff_t& j, T pivot) const {
    while (j - i >= 2 * kCount) {
      const ptrdiff_t right = j - kCount + 1;
      uint64_t strayLeft = Survey<kCount>(i, pivot, [](auto x, auto v) { return ~MayPrecede(x, v); });
      uint64_t strayRight = Survey<kCount>(right, pivot, [](auto x, auto v) { return ~After(x, v); });
      ExchangePairs(i, strayLeft, right, strayRight, std::min(std::popcount(strayLeft), std::popcount(strayRight)));
      i += strayLeft ? std::countr_zero(strayLeft) : kCount;
      // The integer scan rests on the last element that it has passed, the other on the next one.
      const ptrdiff_t passed = right + std::bit_width(strayRight);
      j = std::floating_point<T> ? passed - 1 : std::min(j, passed);
    }
  }

  // At least 8 elements at a time, so that a span of 64 takes at most 8 steps.
  static constexpr int kWindow = std::max(simd::kWidth<T>, 8);

  // The scans over the at most 64 elements [i, j], from where they stand, when no NaN is among them: then every
  // element belongs on one side, and with c of them on the left, the exchanges pair the strays before i + c, upward,
  // with those from i + c on, downward. Returns false, having done nothing, for a NaN or a longer span.
  // Presorted input, whose branches the processor predicts, runs faster on the scans one element at a time: against
  // those scans alone, at 100 to 10^6 elements on the shapes of bench/sorting.cpp, on the processor without AVX-512
  // that the README's table of sorts comes from, this finish made the index sorts of noise 1.20 to 1.34 times as fast,
  // of organ pipes up to 1.12 and of sorted runs up to 1.21, while sorted, reversed and interleaved input took up
  // to 1.19 times as long. Leaving spans below 16 elements to those scans cost noise 2 to 6 % for 4 to 12 % on
  // presorted input.
  VEK_INLINE bool FinishScans(Range part, ptrdiff_t& i, ptrdiff_t& j, T pivot) const {
    const ptrdiff_t span = j - i + 1;
    if (span < 1 || span > 64) return false;
    const uint64_t inSpan = ~uint64_t{0} >> (64 - span);
    // The elements that stop the left scan, and for floating point those that the right one passes, which are the
    // same unless one is a NaN.
    uint64_t strays = 0, passed = 0;
    if (part.size() >= kWindow) {
      // Windows that cover the span, the last one ending at hi at the latest.
      for (ptrdiff_t first = i;; first += kWindow) {
        const ptrdiff_t start = std::min(first, part.hi - kWindow + 1);
        const ptrdiff_t shift = start - i;
        const auto place = [=](uint64_t bits) { return shift >= 0 ? bits << shift : bits >> -shift; };
        strays |= place(Survey<kWindow>(start, pivot, [](auto x, auto v) { return ~MayPrecede(x, v); }));
        if constexpr (std::floating_point<T>)
          passed |= place(Survey<kWindow>(start, pivot, [](auto x, auto v) { return After(x, v); }));
        if (first + kWindow > j) break;
      }
    } else {
      for (ptrdiff_t k = 0; k < span; ++k) strays |= uint64_t{!MayPrecede(At(i + k), pivot)} << k;
    }
    strays &= inSpan;
    if constexpr (std::floating_point<T>)
      if (strays != (passed & inSpan)) return false;

    const int onLeft = static_cast<int>(span) - std::popcount(strays);
    const uint64_t before = onLeft == 64 ? ~uint64_t{0} : (uint64_t{1} << onLeft) - 1;
    const uint64_t fromLeft = strays & before, fromRight = ~strays & inSpan & ~before;
    uint64_t left = fromLeft, right = fromRight;
    ExchangePairs(i, left, i, right, std::popcount(fromLeft));
    const ptrdiff_t split = i + onLeft;
    if constexpr (std::floating_point<T>) {
      // These scans step past each exchanged pair, and stop once they meet or cross.
      if (!fromLeft) {
        i = j = std::min(split, j);
      } else {
        const ptrdiff_t afterLeft = i + 64 - std::countl_zero(fromLeft),
                        beforeRight = i + std::countr_zero(fromRight) - 1;
        if (afterLeft >= beforeRight) {
          i = afterLeft, j = beforeRight;
        } else {
          i = j = std::min(split, beforeRight);
        }
      }
    } else {
      // They meet on the first element of the right side, or on j if every element belongs on the left.
      i = j = onLeft == span ? j : split;
    }
    return true;
  }

  VEK_INLINE std::pair<Range, Range> Partition(Range part) const {
    const auto [lo, hi] = part;
    const T pivot = ChoosePivot(part);
    ptrdiff_t i = lo + 1, j = hi;
    ScanInBlocks<32>(i, j, pivot);
    // Only a NaN near the split takes the scans one element at a time.
    if (!FinishScans(part, i, j, pivot)) {
      if constexpr (simd::kWidth<T> < 32) ScanInBlocks<simd::kWidth<T>>(i, j, pivot);
      while (true) {
        while (i < j && MayPrecede(At(i), pivot)) ++i;
        while (j > i && After(At(j), pivot)) --j;
        if (i >= j) break;
        Exchange(i, j);
        if constexpr (std::floating_point<T>) ++i, --j;
      }
    }

    // The elements next to the split that equal the pivot are in place.
    if constexpr (std::floating_point<T>) {
      i = std::min(i, hi - 1);  // Or a NaN at hi could leave the left part whole.
      while (i > lo && MayPrecede(pivot, At(i))) --i;
      while (j < hi && MayPrecede(At(j), pivot)) ++j;
    } else {
      do --i;
      while (i > lo && At(i) == pivot);
    }
    return {{lo, i}, {j, hi}};
  }

  Unaligned<T>* x_;
  Unaligned<int32_t>* indexes_;
};

void FillIndexRamp(int32_t* indexes, ptrdiff_t count) {
  using V = simd::Vec<int32_t>;
  simd::ForEachBlock<simd::kLanes<V>>(
      count, [=](auto block, auto) { block.Store(indexes, simd::Iota<V>() + static_cast<int32_t>(block.offset)); });
}

// In a frame of its own, so that the counters and the widened copy of a short sort are not on the stack together.
template <Order kOrder>
[[gnu::noinline]] void SortByCounting(uint8_t* srcDst, ptrdiff_t len) {
  Unaligned<uint32_t> counters[kByteValues];
  CountingSort<kOrder>(srcDst, len, counters);
}

template <Order kOrder, class T>
VekResult Sort(T* srcDst, int len) {
  if (VekResult error = CheckVectors(len, srcDst)) return error;
  if (len == 1) return vekResultOk;
  if constexpr (std::same_as<T, uint8_t>) {
    if (len >= kCountingFrom) return SortByCounting<kOrder>(srcDst, len), vekResultOk;
  }
  if (EqualMeansIdentical(srcDst, len)) return SortBranchless<kOrder>(UnalignedArray<T>(srcDst), len), vekResultOk;
  Quicksort<T, kOrder, false>::Run(srcDst, nullptr, len);
  return vekResultOk;
}

template <Order kOrder, class T>
VekResult SortIndex(T* srcDst, int32_t* dstIndex, int len) {
  if (VekResult error = CheckVectors(len, srcDst, dstIndex)) return error;
  FillIndexRamp(dstIndex, len);
  Quicksort<T, kOrder, true>::Run(srcDst, dstIndex, len);
  return vekResultOk;
}

}  // namespace
}  // namespace vek::sort

using enum vek::sort::Order;

VekResult veksSortAscend_8u_I(uint8_t* srcDst, int len) { return vek::sort::Sort<kAscending>(srcDst, len); }
VekResult veksSortAscend_16u_I(uint16_t* srcDst, int len) { return vek::sort::Sort<kAscending>(srcDst, len); }
VekResult veksSortAscend_16s_I(int16_t* srcDst, int len) { return vek::sort::Sort<kAscending>(srcDst, len); }
VekResult veksSortAscend_32s_I(int32_t* srcDst, int len) { return vek::sort::Sort<kAscending>(srcDst, len); }
VekResult veksSortAscend_32f_I(float* srcDst, int len) { return vek::sort::Sort<kAscending>(srcDst, len); }
VekResult veksSortAscend_64f_I(double* srcDst, int len) { return vek::sort::Sort<kAscending>(srcDst, len); }
VekResult veksSortDescend_8u_I(uint8_t* srcDst, int len) { return vek::sort::Sort<kDescending>(srcDst, len); }
VekResult veksSortDescend_16u_I(uint16_t* srcDst, int len) { return vek::sort::Sort<kDescending>(srcDst, len); }
VekResult veksSortDescend_16s_I(int16_t* srcDst, int len) { return vek::sort::Sort<kDescending>(srcDst, len); }
VekResult veksSortDescend_32s_I(int32_t* srcDst, int len) { return vek::sort::Sort<kDescending>(srcDst, len); }
VekResult veksSortDescend_32f_I(float* srcDst, int len) { return vek::sort::Sort<kDescending>(srcDst, len); }
VekResult veksSortDescend_64f_I(double* srcDst, int len) { return vek::sort::Sort<kDescending>(srcDst, len); }

VekResult veksSortIndexAscend_8u_I(uint8_t* srcDst, int32_t* dstIndex, int len) {
  return vek::sort::SortIndex<kAscending>(srcDst, dstIndex, len);
}
VekResult veksSortIndexAscend_16u_I(uint16_t* srcDst, int32_t* dstIndex, int len) {
  return vek::sort::SortIndex<kAscending>(srcDst, dstIndex, len);
}
VekResult veksSortIndexAscend_16s_I(int16_t* srcDst, int32_t* dstIndex, int len) {
  return vek::sort::SortIndex<kAscending>(srcDst, dstIndex, len);
}
VekResult veksSortIndexAscend_32s_I(int32_t* srcDst, int32_t* dstIndex, int len) {
  return vek::sort::SortIndex<kAscending>(srcDst, dstIndex, len);
}
VekResult veksSortIndexAscend_32f_I(float* srcDst, int32_t* dstIndex, int len) {
  return vek::sort::SortIndex<kAscending>(srcDst, dstIndex, len);
}
VekResult veksSortIndexAscend_64f_I(double* srcDst, int32_t* dstIndex, int len) {
  return vek::sort::SortIndex<kAscending>(srcDst, dstIndex, len);
}
VekResult veksSortIndexDescend_8u_I(uint8_t* srcDst, int32_t* dstIndex, int len) {
  return vek::sort::SortIndex<kDescending>(srcDst, dstIndex, len);
}
VekResult veksSortIndexDescend_16u_I(uint16_t* srcDst, int32_t* dstIndex, int len) {
  return vek::sort::SortIndex<kDescending>(srcDst, dstIndex, len);
}
VekResult veksSortIndexDescend_16s_I(int16_t* srcDst, int32_t* dstIndex, int len) {
  return vek::sort::SortIndex<kDescending>(srcDst, dstIndex, len);
}
VekResult veksSortIndexDescend_32s_I(int32_t* srcDst, int32_t* dstIndex, int len) {
  return vek::sort::SortIndex<kDescending>(srcDst, dstIndex, len);
}
VekResult veksSortIndexDescend_32f_I(float* srcDst, int32_t* dstIndex, int len) {
  return vek::sort::SortIndex<kDescending>(srcDst, dstIndex, len);
}
VekResult veksSortIndexDescend_64f_I(double* srcDst, int32_t* dstIndex, int len) {
  return vek::sort::SortIndex<kDescending>(srcDst, dstIndex, len);
}

// The comparison sorts: quicksort with a median of three, and selection sort for the small parts.
//
// They are not stable, but the place of equal elements is reproducible, so every exchange is part of the result.
// Comparisons are written out both ways because with a NaN !(a > b) is not a <= b.
#include <bit>
#include <utility>

#include "core/checks.h"
#include "simd/loop.h"
#include "sort/branchless_quicksort.h"
#include "sort/counting.h"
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

template <class T, Order kOrder, bool kIndexed>
class Quicksort {
 public:
  Quicksort(T* values, int32_t* indexes) : x_(UnalignedArray<T>(values)), indexes_(UnalignedArray<int32_t>(indexes)) {}

  void Sort(Range part) const {
    // The smaller part goes first, so each level of the stack at least halves the size.
    Range pending[32];
    int depth = 0;
    while (true) {
      if (part.size() <= kLargestSelected) {
        SelectionSort(part);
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

 private:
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

  // Without a branch, which could not be predicted.
  VEK_INLINE void ExchangeIf(bool condition, ptrdiff_t i, ptrdiff_t j) const {
    Exchange(i, i + (-condition & (j - i)));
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

  // Puts the first, the middle and the last element in order, and returns the middle one.
  VEK_INLINE T ChoosePivot(Range part) const {
    const auto [lo, hi] = part;
    const ptrdiff_t mid = lo + part.size() / 2;
    const auto order = [&](ptrdiff_t i, ptrdiff_t j) VEK_INLINE_LAMBDA { ExchangeIf(After(At(i), At(j)), i, j); };
    if constexpr (std::floating_point<T>) {
      order(lo, hi), order(mid, hi), order(lo, mid);
    } else {
      const ptrdiff_t end = kAscending ? lo : hi, neighbour = kAscending ? lo + 1 : hi - 1;
      ExchangeIf(At(end) < At(neighbour), end, neighbour);
      order(lo, mid), order(lo, hi), order(mid, hi);
    }
    return At(mid);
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

  // While the two scans are far apart, kCount elements of each are compared at once. The exchanges are those of the
  // scans below: the n-th stray element from the left with the n-th from the right.
  template <int kCount>
  VEK_INLINE void ScanInBlocks(ptrdiff_t& i, ptrdiff_t& j, T pivot) const {
    while (j - i >= 2 * kCount) {
      const ptrdiff_t right = j - kCount + 1;
      uint32_t strayLeft = Survey<kCount>(i, pivot, [](auto x, auto v) { return ~MayPrecede(x, v); });
      uint32_t strayRight = Survey<kCount>(right, pivot, [](auto x, auto v) { return ~After(x, v); });
      while (strayLeft && strayRight) {
        const int last = std::bit_width(strayRight) - 1;
        Exchange(i + std::countr_zero(strayLeft), right + last);
        strayLeft &= strayLeft - 1, strayRight ^= 1u << last;
      }
      i += strayLeft ? std::countr_zero(strayLeft) : kCount;
      // The integer scan rests on the last element that it has passed, the other on the next one.
      const ptrdiff_t passed = right + std::bit_width(strayRight);
      j = std::floating_point<T> ? passed - 1 : std::min(j, passed);
    }
  }

  VEK_INLINE std::pair<Range, Range> Partition(Range part) const {
    const auto [lo, hi] = part;
    const T pivot = ChoosePivot(part);
    ptrdiff_t i = lo + 1, j = hi;
    ScanInBlocks<32>(i, j, pivot);
    if constexpr (simd::kWidth<T> < 32) ScanInBlocks<simd::kWidth<T>>(i, j, pivot);
    while (true) {
      while (i < j && MayPrecede(At(i), pivot)) ++i;
      while (j > i && After(At(j), pivot)) --j;
      if (i >= j) break;
      Exchange(i, j);
      if constexpr (std::floating_point<T>) ++i, --j;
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

template <Order kOrder, class T>
VekResult Sort(T* srcDst, int len) {
  if (VekResult error = CheckVectors(len, srcDst)) return error;
  if constexpr (std::same_as<T, uint8_t>) {
    if (len >= kCountingFrom) {
      Unaligned<uint32_t> counters[kByteValues];
      CountingSort<kOrder>(srcDst, len, counters);
      return vekResultOk;
    }
  }
  if (EqualMeansIdentical(srcDst, len)) return SortBranchless<kOrder>(UnalignedArray<T>(srcDst), len), vekResultOk;
  Quicksort<T, kOrder, false>(srcDst, nullptr).Sort({0, len - 1});
  return vekResultOk;
}

template <Order kOrder, class T>
VekResult SortIndex(T* srcDst, int32_t* dstIndex, int len) {
  if (VekResult error = CheckVectors(len, srcDst, dstIndex)) return error;
  FillIndexRamp(dstIndex, len);
  Quicksort<T, kOrder, true>(srcDst, dstIndex).Sort({0, len - 1});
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

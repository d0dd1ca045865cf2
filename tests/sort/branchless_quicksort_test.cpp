#include "sort/branchless_quicksort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>

#include <gtest/gtest.h>

#include "tests/support/adversary.h"
#include "tests/support/fp_state.h"
#include "tests/support/values.h"
#include "veks.h"

namespace vek::test {
namespace {

template <class T>
bool HasNanOrBothZeros(const std::vector<T>& x) {
  const auto zeroOfSign = [&](bool negative) {
    return std::ranges::any_of(x, [=](T v) { return v == 0 && std::signbit(v) == negative; });
  };
  return std::ranges::any_of(x, [](T v) { return std::isnan(v); }) || (zeroOfSign(false) && zeroOfSign(true));
}

// One special value at the start, the middle or the end, where a vector pass takes its last elements; a zero has the
// other zero somewhere else, or not.
template <class T>
void CheckDetection() {
  using Bits = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
  using Limits = std::numeric_limits<T>;
  const T specials[] = {Limits::quiet_NaN(),
                        -Limits::quiet_NaN(),
                        Limits::signaling_NaN(),
                        std::bit_cast<T>(std::bit_cast<Bits>(Limits::infinity()) | 1),
                        Limits::infinity(),
                        -Limits::infinity(),
                        T{0},
                        -T{0},
                        Limits::denorm_min()};
  std::vector<int> lengths(40);
  std::iota(lengths.begin(), lengths.end(), 1);
  lengths.insert(lengths.end(), {63, 64, 65, 100, 257});
  for (int len : lengths) {
    for (int at : {0, len / 2, len - 1}) {
      for (T special : specials) {
        for (int other : {-1, (at + 1) % len, 0}) {
          std::vector<T> x(len);
          for (int k = 0; k < len; ++k) x[k] = static_cast<T>(k % 5) - 2 + T{0.5};
          x[at] = special;
          if (other >= 0 && other != at && special == 0) x[other] = -special;
          const bool subnormal = std::ranges::any_of(x, [](T v) { return std::fpclassify(v) == FP_SUBNORMAL; });
          const bool identical = !HasNanOrBothZeros(x);
          bool underDaz;
          RunUnderMxcsr(mxcsr::kDefault | mxcsr::kDenormalsAreZero,
                        [&] { underDaz = sort::EqualMeansIdentical(x.data(), len); });
          EXPECT_EQ(sort::EqualMeansIdentical(x.data(), len), identical)
              << len << " elements, " << Describe(special) << " at " << at << ", other zero at " << other;
          // Under denormals-are-zero, or where a subnormal would raise a flag, a subnormal ties with the zeros.
          EXPECT_EQ(underDaz, identical && !subnormal) << len << " elements, " << Describe(special) << " at " << at;
          EXPECT_EQ(sort::EqualMeansIdentical(x.data(), len, true), identical && !subnormal)
              << len << " elements, " << Describe(special) << " at " << at;
        }
      }
    }
  }
  EXPECT_TRUE(sort::EqualMeansIdentical(std::vector<int16_t>{0, -1, 0}.data(), 3));
}

TEST(BranchlessQuicksort, SeesEveryNanBothZerosAndSubnormal) {
  CheckDetection<float>();
  CheckDetection<double>();
}

TEST(BranchlessQuicksort, TakesNLogNTimeAgainstAnAdversary) {
  for (int len : {1000, 20000}) {
    Adversary adversary(len);
    auto& elements = adversary.elements_;
    sort::SortBranchless<sort::Order::kAscending>(sort::UnalignedArray<Adversary::Element>(elements.data()), len);
    EXPECT_LT(adversary.comparisons_, 8 * len * std::bit_width(unsigned(len))) << len;
    EXPECT_TRUE(std::ranges::is_sorted(elements, {}, [&](auto e) { return adversary.values_[e.id]; }));
  }
}

// Elements that count the comparisons made of them.
struct Counted {
  int value;
  static inline int64_t comparisons;
  friend bool operator<(Counted a, Counted b) { return ++comparisons, a.value < b.value; }
};

// Sorted input, and reversed input with ties, take one pass; the shapes that defeat a pivot from the ends of a part
// take about as many comparisons as noise, some n log2 n.
TEST(BranchlessQuicksort, SeesThroughSortedAndPatternedInput) {
  constexpr int n = 100000;
  struct Shape {
    const char* name;
    int (*rank)(int i);
    double comparisonsPerElement;
  };
  const double logN = std::bit_width(unsigned{n});
  const Shape shapes[] = {
      {"sorted", [](int i) { return i; }, 2},
      {"reversed with ties", [](int i) { return (n - i) / 3; }, 2},
      {"organ pipe", [](int i) { return std::min(i, n - i); }, 1.5 * logN},
      {"sorted tail", [](int i) { return i < n * 9 / 10 ? i : i - n * 9 / 10; }, 1.5 * logN},
      {"interleaved", [](int i) { return i % 2 ? n - i : i; }, 1.5 * logN},
      {"1% swapped", [](int i) { return i % 100 == 7 ? n - i : i; }, 1.5 * logN},
  };
  for (const Shape& shape : shapes) {
    std::vector<Counted> x(n);
    for (int i = 0; i < n; ++i) x[i].value = shape.rank(i);
    Counted::comparisons = 0;
    sort::SortBranchless<sort::Order::kAscending>(sort::UnalignedArray<Counted>(x.data()), n);
    EXPECT_LE(Counted::comparisons, shape.comparisonsPerElement * n) << shape.name;
    EXPECT_TRUE(std::ranges::is_sorted(x, {}, &Counted::value)) << shape.name;
  }
}

// Whether the export sorts x into the order asked, as std::sort does.
template <class T>
::testing::AssertionResult SortsAsStdSortDoes(VekResult (*sortInPlace)(T*, int), bool ascending, std::vector<T> x) {
  std::vector<T> expected = x;
  if (ascending) {
    std::ranges::sort(expected);
  } else {
    std::ranges::sort(expected, std::greater<>());
  }
  if (const VekResult result = sortInPlace(x.data(), static_cast<int>(x.size())); result != vekResultOk)
    return ::testing::AssertionFailure() << "result " << result;
  if (x != expected) return ::testing::AssertionFailure() << "not sorted";
  return ::testing::AssertionSuccess();
}

// The pass that finds input in the order, or in the reverse one, must see a single pair out of order wherever it
// stands: in the unrolled vectors, the single ones after them, the last vector that overlaps them, or the elements
// of an array shorter than a vector. Through the exports, which sort integers and these doubles by this engine.
template <class T>
void CheckOnePairOutOfOrder(VekResult (*sortInPlace)(T*, int), bool ascending) {
  for (int n = 2; n <= 100; ++n) {
    for (bool reversed : {false, true}) {
      for (int at = 0; at < n; ++at) {
        std::vector<T> x(n);
        for (int i = 0; i < n; ++i) x[i] = static_cast<T>(reversed ? n - i : i);
        // at = 0 leaves the input as it is; otherwise elements at - 1 and at change places.
        if (at > 0) std::swap(x[at - 1], x[at]);
        ASSERT_TRUE(SortsAsStdSortDoes(sortInPlace, ascending, x))
            << n << " elements" << (reversed ? ", reversed" : "") << ", swapped at " << at;
      }
    }
  }
}

TEST(BranchlessQuicksort, SeesOnePairOutOfOrderAnywhere) {
  CheckOnePairOutOfOrder(veksSortAscend_16s_I, true);
  CheckOnePairOutOfOrder(veksSortDescend_16u_I, false);
  CheckOnePairOutOfOrder(veksSortAscend_32s_I, true);
  CheckOnePairOutOfOrder(veksSortDescend_32s_I, false);
  CheckOnePairOutOfOrder(veksSortAscend_64f_I, true);
  CheckOnePairOutOfOrder(veksSortDescend_64f_I, false);
}

// Integers of 2 bytes split their long parts by exchanges while those keep the order, a register at a time, and finish
// a side that comes out in order or nearly so. Faults there hide where a side is in order but for one element, at the
// place where the scans meet, in a run of copies of the pivot, where the exchanges give up part of the way through,
// where elements out of place lie a few apart or far from the scan in a register, and where they move by a block to
// either end of a side. Ranks over 31 leave interleaved input with one pair in 31 out of order after the first split,
// each element near its place, where the exchanges go on and insertion finishes the sides.
// Through the exports, whose 2-byte value sorts run this engine: an instance of it here, for these types, took the
// sanitizers' build half an hour to compile.
template <class T>
void CheckSplitsByExchanges(VekResult (*sortInPlace)(T*, int), bool ascending) {
  const auto shapes = std::to_array<std::pair<const char*, int64_t (*)(int64_t i, int64_t n)>>({
      {"interleaved", [](int64_t i, int64_t n) { return i % 2 ? n - i : i; }},
      {"interleaved, one out of place", [](int64_t i, int64_t n) { return i == n / 3 ? 0
                                                                          : i % 2    ? n - i
                                                                                     : i; }},
      {"sorted, first out of place", [](int64_t i, int64_t n) { return i == 0 ? n : i; }},
      {"sorted, middle out of place", [](int64_t i, int64_t n) { return i == n / 2 ? 0 : i; }},
      {"sorted, last out of place", [](int64_t i, int64_t) { return i == 0 ? 0 : i; }},
      {"reversed, one out of place", [](int64_t i, int64_t n) { return i == n / 2 ? n : n - i; }},
      {"all equal but one", [](int64_t i, int64_t n) { return int64_t{i == n - 2}; }},
      {"two values", [](int64_t i, int64_t) { return i * 7919 % 3 == 0 ? int64_t{1} : int64_t{0}; }},
      {"organ pipe", [](int64_t i, int64_t n) { return std::min(i, n - i); }},
      {"runs of ties", [](int64_t i, int64_t) { return i / 37 % 5; }},
      {"1% swapped", [](int64_t i, int64_t n) { return i % 100 == 7 ? n - i : i; }},
      {"1 in 37 to a far place", [](int64_t i, int64_t n) { return i % 37 == 5 ? (i * 2654435761) % n : i; }},
      {"neighbours exchanged", [](int64_t i, int64_t) { return i ^ 1; }},
      {"sorted, a pair exchanged beside one from far",
       [](int64_t i, int64_t n) {
         const int64_t p = n / 2 + 1;
         return i == p ? p + 1 : i == p + 1 ? p : i == p - 1 ? n / 7 : i == n / 7 ? p - 1 : i;
       }},
      {"noise", [](int64_t i, int64_t) { return (i * 2654435761) >> 7 & 0xffff; }},
  });
  for (int n : {513, 514, 1001, 4097, 70001, 300007}) {
    for (const auto& [name, rank] : shapes) {
      for (int64_t divisor : {1, 3, 31, 1000}) {
        std::vector<T> x(n);
        for (int i = 0; i < n; ++i) x[i] = static_cast<T>(rank(i, n) / divisor);
        ASSERT_TRUE(SortsAsStdSortDoes(sortInPlace, ascending, x))
            << name << ", " << n << " elements, ranks over " << divisor;
      }
    }
  }
}

TEST(BranchlessQuicksort, SplitsShortIntegersByExchanges) {
  CheckSplitsByExchanges(veksSortAscend_16s_I, true);
  CheckSplitsByExchanges(veksSortDescend_16s_I, false);
  CheckSplitsByExchanges(veksSortAscend_16u_I, true);
  CheckSplitsByExchanges(veksSortDescend_16u_I, false);
}

}  // namespace
}  // namespace vek::test

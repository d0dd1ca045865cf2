/*
 * Checks the in-place ascending and descending sorts, with and without an index output, against
 * std::sort and against fixed index lists. CheckSorts takes each type through several lengths and
 * input shapes and passes the index form to SortWithIndexes, which also tests the indexes
 * themselves. The tie tests pin where equal values land, which a comparison of sorted values
 * cannot show. The float tests watch the invalid flag and feed in NaNs, where the indexes are
 * checked but the order is not.
 */
#include <algorithm>
#include <numeric>

#include <gtest/gtest.h>

#include "tests/support/fp_state.h"
#include "tests/support/guarded.h"
#include "tests/support/values.h"
#include "veks/sort.h"

namespace vek::test {
namespace {

template <class T>
using IndexSort = VekResult (*)(T*, int32_t*, int);

// Sorts, and checks that the indexes are a permutation that takes the input's bits to the output's.
template <class T>
std::vector<T> SortWithIndexes(IndexSort<T> sort, const std::vector<T>& input) {
  const GuardedArray<T> values(input);
  const GuardedArray<int32_t> indexes(input.size());
  EXPECT_EQ(sort(values.data(), indexes.data(), input.size()), vekResultOk);
  std::vector<T> permuted;
  // The at() call throws on an index outside the input, so a bad index cannot read stray memory
  // here.
  for (int index : indexes) permuted.push_back(input.at(index));
  EXPECT_TRUE(SameValues(values, permuted));
  // Sorting brings repeated indexes together. As many indexes as values, all in range and none
  // repeated, use each input position exactly once.
  std::sort(indexes.begin(), indexes.end());
  EXPECT_EQ(std::adjacent_find(indexes.begin(), indexes.end()), indexes.end());
  return values.Values();
}

template <class T, class Order>
void CheckSorts(Order order, VekResult (*sort)(T*, int), IndexSort<T> sortIndex) {
  for (int len : {1, 2, 9, 10, 11, 40, 127, 128, 300, 5000}) {
    // The bounds fit each type: signed values stay within 30000 of zero, bytes span 0 to 255 and
    // 16-bit unsigned values 0 to 30000.
    const auto random = Generate<T>(len, Uniform<T>(std::is_signed_v<T> ? -3e4 : 0, sizeof(T) == 1 ? 255 : 3e4));
    auto sorted = random;
    std::ranges::sort(sorted);
    // Only 0, 1 and 2 occur, so longer inputs consist mostly of ties.
    const auto fewValues = Generate<T>(len, [](Random& r) -> T { return r() % 3; });
    for (const auto& input : {random, sorted, std::vector(sorted.rbegin(), sorted.rend()), fewValues}) {
      SCOPED_TRACE(testing::Message() << len << " of " << sizeof(T) << " bytes");
      auto want = input;
      std::ranges::sort(want, order);
      const GuardedArray<T> got(input, AtOffset(1));
      EXPECT_EQ(sort(got.data(), len), vekResultOk);
      EXPECT_TRUE(SameValues(got.Values(), want));
      // The index form must also leave the values sorted, so both forms share one expected result.
      EXPECT_TRUE(SameValues(SortWithIndexes(sortIndex, input), want));
    }
  }
  T x;
  int32_t index;
  // A null pointer is reported ahead of a bad length: the length is 0 in all three calls, but only
  // the last, with real pointers, gives vekResultBadLength.
  EXPECT_EQ(sort(nullptr, 0), vekResultNullPointer);
  EXPECT_EQ(sortIndex(&x, nullptr, 0), vekResultNullPointer);
  EXPECT_EQ(sortIndex(&x, &index, 0), vekResultBadLength);
}

TEST(Quicksort, EveryType) {
  CheckSorts(std::less{}, veksSortAscend_8u_I, veksSortIndexAscend_8u_I);
  CheckSorts(std::less{}, veksSortAscend_16u_I, veksSortIndexAscend_16u_I);
  CheckSorts(std::less{}, veksSortAscend_16s_I, veksSortIndexAscend_16s_I);
  CheckSorts(std::less{}, veksSortAscend_32s_I, veksSortIndexAscend_32s_I);
  CheckSorts(std::less{}, veksSortAscend_32f_I, veksSortIndexAscend_32f_I);
  CheckSorts(std::less{}, veksSortAscend_64f_I, veksSortIndexAscend_64f_I);
  CheckSorts(std::greater{}, veksSortDescend_8u_I, veksSortIndexDescend_8u_I);
  CheckSorts(std::greater{}, veksSortDescend_16u_I, veksSortIndexDescend_16u_I);
  CheckSorts(std::greater{}, veksSortDescend_16s_I, veksSortIndexDescend_16s_I);
  CheckSorts(std::greater{}, veksSortDescend_32s_I, veksSortIndexDescend_32s_I);
  CheckSorts(std::greater{}, veksSortDescend_32f_I, veksSortIndexDescend_32f_I);
  CheckSorts(std::greater{}, veksSortDescend_64f_I, veksSortIndexDescend_64f_I);
}

// Takes the values by copy because the sort rearranges them in place.
template <class T>
std::vector<int32_t> Indexes(IndexSort<T> sort, std::vector<T> values) {
  std::vector<int32_t> indexes(values.size());
  sort(values.data(), indexes.data(), values.size());
  return indexes;
}

TEST(Quicksort, PlacesTiesReproducibly) {
  using List = std::vector<int32_t>;
  EXPECT_EQ(Indexes(veksSortIndexAscend_16s_I, {5, 3, 5}), (List{1, 0, 2}));
  // Ties need not keep their input order: the ones stand at 1, 5 and 8 but come out as 5, 1, 8. A
  // changed exchange can therefore fail here while the sorted values stay right.
  EXPECT_EQ(Indexes(veksSortIndexAscend_16s_I, {3, 1, 3, 2, 3, 1, 2, 3, 1, 2}), (List{5, 1, 8, 3, 6, 9, 4, 7, 2, 0}));
  EXPECT_EQ(Indexes(veksSortIndexDescend_16s_I, {3, 1, 3, 2, 3, 1, 2, 3, 1, 2}), (List{0, 7, 2, 4, 3, 9, 6, 1, 8, 5}));
  // The two ones of this input come out as 7, 4 for 16-bit integers but as 4, 7 for floats, so
  // integers and floats need separate expectations.
  EXPECT_EQ(Indexes(veksSortIndexAscend_16s_I, {2, 3, 3, 2, 1, 3, 2, 1, 3, 3}), (List{7, 4, 0, 6, 3, 1, 2, 5, 8, 9}));
  EXPECT_EQ(Indexes(veksSortIndexAscend_32f_I, {2, 3, 3, 2, 1, 3, 2, 1, 3, 3}), (List{4, 7, 0, 6, 3, 1, 2, 5, 8, 9}));

  List identity(200);
  std::iota(identity.begin(), identity.end(), 0);
  EXPECT_EQ(Indexes(veksSortIndexDescend_64f_I, std::vector(200, 1.0)), identity);

  float zeros[] = {0.0f, -0.0f};
  veksSortAscend_32f_I(zeros, 2);
  // The zeros compare equal, so only the sign bit shows that -0.0 was moved in front.
  EXPECT_TRUE(std::signbit(zeros[0]));
}

// The types compare blocks of different sizes at once, which must not change a single exchange.
TEST(Quicksort, PlacesTiesAlikeAtEveryWidth) {
  for (int len = 10; len < 600; len += 7) {
    // The upper bound varies the share of ties: it is 17 at length 17, but 0 at length 80.
    const auto bytes = Generate<uint8_t>(len, Uniform<uint8_t>(0, len % 20), len);
    // The argument only selects the element type. Small integers convert exactly, so each type
    // sees the same order and the same ties.
    const auto as = [&]<class T>(T) { return std::vector<T>(bytes.begin(), bytes.end()); };
    EXPECT_EQ(Indexes(veksSortIndexAscend_8u_I, bytes), Indexes(veksSortIndexAscend_32s_I, as(0))) << len;
    EXPECT_EQ(Indexes(veksSortIndexDescend_32f_I, as(0.0f)), Indexes(veksSortIndexDescend_64f_I, as(0.0))) << len;
  }
}

// Numbers beside both zeros, which send the sort to the engine: its small parts go to the networks, whose compares of
// neighbours raise no invalid where no NaN is among them, whichever compiler built them.
TEST(Quicksort, NetworksOfNumbersRaiseNoInvalid) {
  for (int len = 2; len <= 60; ++len) {
    auto input = Generate<float>(len, Uniform<float>(-1e3, 1e3), len);
    input[0] = 0.0f, input[len - 1] = -0.0f;
    for (const bool ascending : {true, false}) {
      auto x = input;
      const auto [result, flags] =
          ResultAndFlags([&] { return (ascending ? veksSortAscend_32f_I : veksSortDescend_32f_I)(x.data(), len); },
                         mxcsr::kInvalidFlag);
      EXPECT_EQ(result, vekResultOk);
      EXPECT_EQ(flags, 0u) << len << (ascending ? " ascending" : " descending");
      // This check takes 0.0 and -0.0 as equal, so either order of the zeros passes.
      EXPECT_TRUE(ascending ? std::ranges::is_sorted(x) : std::ranges::is_sorted(x, std::greater{})) << len;
    }
  }
}

TEST(Quicksort, EndsAndLosesNothingWithNans) {
  for (int len = 10; len < 300; ++len) {
    // One value in len % 9 + 1 is a NaN on average: at length 17 one in nine, at length 18 all of
    // them.
    auto input = Generate<float>(
        len, [=](Random& r) { return r() % (len % 9 + 1) ? r() % 50 : NAN; }, len);
    // Guarantees at least one NaN, whatever the generator drew.
    input.back() = NAN;
    SortWithIndexes(veksSortIndexAscend_32f_I, input);
    SortWithIndexes(veksSortIndexDescend_32f_I, input);
  }
}

}  // namespace
}  // namespace vek::test

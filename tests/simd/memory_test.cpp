#include "simd/memory.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/guarded.h"
#include "veks/types.h"

namespace vek::test {
namespace {

using namespace simd;

// Loads count elements 1, 2, ... from an array that ends at an unreadable page, and from one that begins a byte
// after one, and checks the real lanes and what `expected(lane)` says of the spare ones.
template <Vector V, class T, class Spare, class Expected>
void CheckPartial(int minCount, Spare spare, Expected expected) {
  constexpr int kLanes = sizeof(V) / sizeof(T);
  for (const Placement placement : {kAtPageEnd, AtOffset(1)}) {
    for (int count = minCount; count <= kLanes; ++count) {
      const GuardedArray<T> src(count, placement);
      for (int i = 0; i < count; ++i) Store(src.data() + i, static_cast<T>(i + 1));
      const V v = LoadPartial<V>(src.data(), count, spare);
      for (int lane = 0; lane < kLanes; ++lane) {
        const T x = v[lane];
        if (lane < count) {
          EXPECT_EQ(x, static_cast<T>(lane + 1)) << count << " " << placement.Describe();
        } else {
          EXPECT_TRUE(expected(x, count)) << lane << " of " << count << ": " << +x << " " << placement.Describe();
        }
      }
    }
  }
}

template <class T>
void CheckEveryPadding() {
  const auto real = [](T x, int count) { return x >= 1 && x <= static_cast<T>(count); };
  CheckPartial<Vec<T>, T>(1, spare::Real{}, real);
  CheckPartial<Vec<T, 16 / sizeof(T)>, T>(1, spare::Real{}, real);
  const auto filled = [](T x, int) { return x == static_cast<T>(-7); };
  CheckPartial<Vec<T>, T>(1, spare::Fill{-7}, filled);
  CheckPartial<Vec<T, 16 / sizeof(T)>, T>(1, spare::Fill{-7}, filled);
  if constexpr (sizeof(T) >= 4) {
    const auto zero = [](T x, int) { return x == T{0} && !std::signbit(static_cast<double>(x)); };
    CheckPartial<Vec<T>, T>(0, spare::Zero{}, zero);
    CheckPartial<Vec<T, 16 / sizeof(T)>, T>(0, spare::Zero{}, zero);
  }
}

// A count known when compiling takes other paths, one for each width of its load.
template <Vector V, int kCount>
void CheckConstantCount() {
  using T = Lane<V>;
  const GuardedArray<T> src(kCount, kAtPageEnd);
  for (int i = 0; i < kCount; ++i) Store(src.data() + i, static_cast<T>(i + 1));
  const V v = LoadPartial<V>(src.data(), kCount, spare::Zero{});
  for (int lane = 0; lane < kLanes<V>; ++lane) {
    const T expected = lane < kCount ? static_cast<T>(lane + 1) : T{0};
    EXPECT_TRUE(v[lane] == expected && !std::signbit(v[lane])) << kCount << " of " << kLanes<V> << ", lane " << lane;
  }
}

TEST(LoadPartial, PadsAConstantCountWithZeros) {
  CheckConstantCount<Vec<float>, 1>();
  CheckConstantCount<Vec<float>, 2>();
  CheckConstantCount<Vec<float>, 3>();
  CheckConstantCount<Vec<float>, 4>();
  CheckConstantCount<Vec<float>, 8>();
  CheckConstantCount<Vec<float, 4>, 1>();
  CheckConstantCount<Vec<float, 4>, 2>();
  CheckConstantCount<Vec<float, 4>, 4>();
  CheckConstantCount<Vec<double>, 1>();
  CheckConstantCount<Vec<double>, 2>();
  CheckConstantCount<Vec<double>, 3>();
  CheckConstantCount<Vec<double, 2>, 1>();
}

TEST(LoadPartial, ReadsNoFurtherAndPadsAsAsked) {
  CheckEveryPadding<int8_t>();
  CheckEveryPadding<int16_t>();
  CheckEveryPadding<int32_t>();
  CheckEveryPadding<float>();
  CheckEveryPadding<double>();
}

// Stores count elements of a vector of 1, 2, ... to an array of as many that ends at an unreadable page or begins a
// byte after one. Every count from below 1 to past the lanes: none is written below 1, and all of them past.
template <Vector V, class T>
void CheckStorePartial() {
  constexpr int kLanes = sizeof(V) / sizeof(T);
  const V v = MakeVec<V>([](int lane) { return static_cast<Lane<V>>(lane + 1); });
  for (const Placement placement : {kAtPageEnd, AtOffset(1)}) {
    for (int count = -2; count <= kLanes + 2; ++count) {
      const int stored = std::clamp(count, 0, kLanes);
      GuardedArray<T> dst(stored, placement);
      StorePartial(dst.data(), v, count);
      if (stored == 0) continue;  // The guard page catches any write.
      const std::vector<T> got = dst.Values();
      std::vector<T> want(stored);
      std::memcpy(want.data(), &v, stored * sizeof(T));
      EXPECT_EQ(std::memcmp(got.data(), want.data(), stored * sizeof(T)), 0) << count << " " << placement.Describe();
    }
  }
}

template <class T>
void CheckStorePartialOfEveryWidth() {
  CheckStorePartial<Vec<T>, T>();
  CheckStorePartial<Vec<T, 16 / sizeof(T)>, T>();
  if constexpr (sizeof(T) <= 4) CheckStorePartial<Vec<T, 8 / sizeof(T)>, T>();
}

TEST(StorePartial, WritesTheCountAndNoFurther) {
  CheckStorePartialOfEveryWidth<uint8_t>();
  CheckStorePartialOfEveryWidth<int16_t>();
  CheckStorePartialOfEveryWidth<int32_t>();
  CheckStorePartialOfEveryWidth<double>();
  // Complex elements, several lanes each.
  CheckStorePartial<Vec<float>, Vek32fc>();
  CheckStorePartial<Vec<double>, Vek64fc>();
}

// The masks come from a table of 16 words, which a count outside 0 to 32 bytes must not read past.
TEST(WholeWords, CutsACountOutsideTheVector) {
  struct Case {
    ptrdiff_t count;
    int words;
  };
  const auto ones = [](partial::Words mask) { return std::popcount(MaskBits(mask != 0)); };
  for (const Case c : {Case{-5, 0}, {0, 0}, {3, 3}, {8, 8}, {9, 8}, {PTRDIFF_MAX / 8, 8}, {PTRDIFF_MIN / 8, 0}})
    EXPECT_EQ(ones(partial::WholeWords<float>(c.count)), c.words) << c.count;
  for (const Case c : {Case{-1, 0}, {3, 0}, {7, 1}, {32, 8}, {33, 8}, {1000, 8}})
    EXPECT_EQ(ones(partial::WholeWords<uint8_t>(c.count)), c.words) << c.count;
  for (const Case c : {Case{-1, 0}, {1, 2}, {4, 8}, {5, 8}})
    EXPECT_EQ(ones(partial::WholeWords<double>(c.count)), c.words);
}

}  // namespace
}  // namespace vek::test

#include "simd/memory.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/guarded.h"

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

}  // namespace
}  // namespace vek::test

/*
 * Compares the window sums of 8-bit unsigned and 16-bit signed input with sums added afresh for
 * each output. ExpectWindows takes the function under test as a pointer, so one body serves both
 * types, and gives each call that AtEveryPlacement makes a new guarded destination. Two further
 * tests pin a worked case and the result codes.
 */
#include <gtest/gtest.h>

#include "tests/stats/placements.h"
#include "tests/support/values.h"
#include "veks/stats.h"

namespace vek::test {
namespace {

// Sums below 2^24 are exact in every order, so each output is the window's own sum.
template <class T>
void ExpectWindows(VekResult (*sumWindow)(const T*, float*, int, int), const Generator<T>& make) {
  // The largest possible sum is 1937 · 2000 = 3874000 for the 16-bit input, well below 2^24 =
  // 16777216.
  for (int maskSize : {1, 2, 15, 16, 17, 31, 100, 1904, 1905, 1920, 1937}) {
    for (int len : {1, 2, 7, 33}) {
      // The last window starts at len - 1, so len outputs read len + maskSize - 1 elements.
      const auto values = Generate<T>(len + maskSize - 1, make, maskSize + len);
      std::vector<float> want(len);
      for (int i = 0; i < len; ++i)
        for (int k = 0; k < maskSize; ++k) want[i] += values[i + k];
      AtEveryPlacement(
          values,
          [&](const T* src) {
            GuardedArray<float> dst(len);
            ASSERT_EQ(sumWindow(src, dst.data(), len, maskSize), vekResultOk);
            ASSERT_TRUE(SameValues(dst.Values(), want)) << "mask " << maskSize;
          },
          len < 3 ? 1 : 6);
    }
  }
}

TEST(SumWindow, ExactBelowTwoTo24) {
  ExpectWindows<uint8_t>(veksSumWindow_8u32f, Mixed<uint8_t>);
  ExpectWindows<int16_t>(veksSumWindow_16s32f, Uniform<int16_t>(-2000, 2000));
}

TEST(SumWindow, Examples) {
  const std::vector<uint8_t> full(300, 255);
  std::vector<float> dst(201);
  ASSERT_EQ(veksSumWindow_8u32f(full.data(), dst.data(), 201, 100), vekResultOk);
  for (float v : dst) ASSERT_EQ(v, 25500);
}

TEST(SumWindow, Errors) {
  const int16_t values[4] = {};
  float dst[4] = {9, 9, 9, 9};
  // The length is bad too; the null pointer takes precedence.
  EXPECT_EQ(veksSumWindow_16s32f(nullptr, dst, 0, 0), vekResultNullPointer);
  EXPECT_EQ(veksSumWindow_16s32f(values, nullptr, 1, 1), vekResultNullPointer);
  EXPECT_EQ(veksSumWindow_16s32f(values, dst, 0, 0), vekResultBadLength);
  EXPECT_EQ(veksSumWindow_16s32f(values, dst, 1, 0), vekResultBadMaskSize);
  EXPECT_EQ(veksSumWindow_8u32f(reinterpret_cast<const uint8_t*>(values), dst, 1, -3), vekResultBadMaskSize);
  EXPECT_EQ(dst[0], 9);
}

}  // namespace
}  // namespace vek::test

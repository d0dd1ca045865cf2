/*
 * Tests the searches that return the largest value, the smallest value or both, without an index.
 * On data free of NaNs the results must equal those of the standard algorithms at many lengths and
 * addresses. With NaNs or zeros of both signs the result depends on which lane an element falls
 * into, so those tests work out the alignment of the address they are given and choose the
 * expectation from it. Infinities, integer limits and bad arguments are covered with small literal
 * inputs.
 */
#include "veks/extremes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "simd/memory.h"
#include "tests/stats/placements.h"
#include "tests/support/values.h"

namespace vek::test {
namespace {

constexpr float kNaN32 = std::numeric_limits<float>::quiet_NaN(), kInf32 = std::numeric_limits<float>::infinity();
constexpr double kNaN64 = std::numeric_limits<double>::quiet_NaN();

template <class T>
using OneResult = VekResult (*)(const T*, int, T*);
// The minimum comes first, then the maximum.
template <class T>
using TwoResults = VekResult (*)(const T*, int, T*, T*);

template <class T>
T Expected(const std::vector<T>& values, bool max) {
  // This holds for non-empty vectors without NaNs, since a NaN would break the ordering the
  // algorithms rely on.
  return max ? *std::max_element(values.begin(), values.end()) : *std::min_element(values.begin(), values.end());
}

// Without NaNs the result is the extreme, at any length and address.
template <class T>
void ExpectExtremes(OneResult<T> max, OneResult<T> min, const Generator<T>& make) {
  for (int len : ReductionLengths()) {
    // The length doubles as the third argument of Generate, so a failure can be repeated from the
    // length alone.
    const auto values = Generate<T>(len, make, len);
    AtEveryPlacement(
        values,
        [&](const T* src) {
          T got = 0;
          ASSERT_EQ(max(src, len, &got), vekResultOk);
          ASSERT_EQ(got, Expected(values, true));
          ASSERT_EQ(min(src, len, &got), vekResultOk);
          ASSERT_EQ(got, Expected(values, false));
        },
        len < 100 ? 1 : sizeof(T));
  }
}

template <class T>
void ExpectMinMax(TwoResults<T> minMax, const Generator<T>& make) {
  for (int len : ReductionLengths()) {
    // Adding 7 gives data other than what ExpectExtremes draws for the same length.
    const auto values = Generate<T>(len, make, len + 7);
    AtEveryPlacement(
        values,
        [&](const T* src) {
          T low = 0, high = 0;
          ASSERT_EQ(minMax(src, len, &low, &high), vekResultOk);
          ASSERT_EQ(low, Expected(values, false));
          ASSERT_EQ(high, Expected(values, true));
        },
        len < 100 ? 1 : sizeof(T));
  }
}

TEST(Extremes, Integers) {
  ExpectExtremes<int16_t>(veksMax_16s, veksMin_16s, Mixed<int16_t>);
  ExpectExtremes<int32_t>(veksMax_32s, veksMin_32s, Mixed<int32_t>);
  ExpectMinMax<uint8_t>(veksMinMax_8u, Mixed<uint8_t>);
  ExpectMinMax<uint16_t>(veksMinMax_16u, Mixed<uint16_t>);
  ExpectMinMax<int16_t>(veksMinMax_16s, Mixed<int16_t>);
  ExpectMinMax<uint32_t>(veksMinMax_32u, Mixed<uint32_t>);
  ExpectMinMax<int32_t>(veksMinMax_32s, Mixed<int32_t>);
}

TEST(Extremes, IntegerBounds) {
  uint8_t low8, high8;
  // Compared as signed bytes, 255 would be -1 and the two results would change places.
  const std::vector<uint8_t> bytes = {255, 0};
  EXPECT_EQ(veksMinMax_8u(bytes.data(), 2, &low8, &high8), vekResultOk);
  EXPECT_EQ(low8, 0);
  EXPECT_EQ(high8, 255);
  // Signed comparison would make 0x80000000 the minimum and 7 the maximum. The unsigned results
  // are 7 and UINT32_MAX.
  const std::vector<uint32_t> words = {7, UINT32_MAX, 0x80000000u};
  uint32_t low32, high32;
  EXPECT_EQ(veksMinMax_32u(words.data(), 3, &low32, &high32), vekResultOk);
  EXPECT_EQ(low32, 7u);
  EXPECT_EQ(high32, UINT32_MAX);
}

TEST(Extremes, FloatsWithoutNaNs) {
  // The values are multiples of 0.25 from -250 to 250, which a float holds exactly, so the cast
  // below loses nothing. Small negative draws round to -0.0, which the equality checks treat as
  // equal to 0.0.
  const auto spread = [](Random& random) { return std::round(Uniform<double>(-1e3, 1e3)(random)) * 0.25; };
  const Generator<float> floats = [&](Random& random) { return static_cast<float>(spread(random)); };
  ExpectExtremes<float>(veksMax_32f, veksMin_32f, floats);
  ExpectMinMax<float>(veksMinMax_32f, floats);
  ExpectExtremes<double>(veksMax_64f, veksMin_64f, spread);
  ExpectMinMax<double>(veksMinMax_64f, spread);
}

TEST(Extremes, InfinitiesStay) {
  for (int len : ReductionLengths(70)) {
    // With nothing but -infinity present, a maximum that started from the lowest finite value
    // would return that value instead. The minimum below is the mirror case.
    AtEveryPlacement(std::vector<float>(len, -kInf32), [&](const float* src) {
      float got = 0;
      ASSERT_EQ(veksMax_32f(src, len, &got), vekResultOk);
      ASSERT_EQ(got, -kInf32);
    });
    AtEveryPlacement(std::vector<float>(len, kInf32), [&](const float* src) {
      float got = 0;
      ASSERT_EQ(veksMin_32f(src, len, &got), vekResultOk);
      ASSERT_EQ(got, kInf32);
    });
  }
}

// A lone NaN fills every lane of 32f and is then combined with the fill, unless it lands in the head alone.
TEST(Extremes, LoneNaN) {
  AtEveryPlacement(std::vector<float>{kNaN32}, [](const float* src) {
    // At 28 bytes past a 32-byte boundary exactly one float fits before the next boundary, so the
    // lone element is the whole head and the NaN is returned.
    const bool survives = simd::Misalignment(src, 32) == 28;
    float max = 0, min = 0, low = 0, high = 0;
    ASSERT_EQ(veksMax_32f(src, 1, &max), vekResultOk);
    ASSERT_EQ(veksMin_32f(src, 1, &min), vekResultOk);
    ASSERT_EQ(veksMinMax_32f(src, 1, &low, &high), vekResultOk);
    // Elsewhere the fill wins: -infinity for a maximum and +infinity for a minimum. The combined
    // form agrees with the single ones in both cases.
    EXPECT_TRUE(SameValue(max, survives ? kNaN32 : -kInf32));
    EXPECT_TRUE(SameValue(min, survives ? kNaN32 : kInf32));
    EXPECT_TRUE(SameValue(low, survives ? kNaN32 : kInf32));
    EXPECT_TRUE(SameValue(high, survives ? kNaN32 : -kInf32));
  });
  AtEveryPlacement(std::vector<double>{kNaN64}, [](const double* src) {
    double max = 0, min = 0;
    ASSERT_EQ(veksMax_64f(src, 1, &max), vekResultOk);
    ASSERT_EQ(veksMin_64f(src, 1, &min), vekResultOk);
    // For doubles the lone NaN is returned at every placement tried.
    EXPECT_TRUE(std::isnan(max));
    EXPECT_TRUE(std::isnan(min));
  });
}

// In 64f a placement that starts at element 0 puts the NaN back into lane 0, where the next element of lane 0
// replaces it; one that starts at element 1 leaves it in lane 1.
TEST(Extremes, NaNFirstIn64f) {
  AtEveryPlacement(std::vector<double>{kNaN64, 1, 2}, [](const double* src) {
    double max = 0;
    ASSERT_EQ(veksMax_64f(src, 3, &max), vekResultOk);
    // From a 16-byte boundary elements 0 and 2 share lane 0, so 2 replaces the NaN and then beats
    // the 1 of lane 1. At other addresses the test asks for success alone.
    if (simd::IsAligned(src, 16)) {
      EXPECT_EQ(max, 2.0);
    }
  });
  AtEveryPlacement(std::vector<double>{kNaN64, 1}, [](const double* src) {
    double max = 0;
    ASSERT_EQ(veksMax_64f(src, 2, &max), vekResultOk);
    // With two elements nothing follows the NaN in lane 0, so it reaches the result. Eight bytes
    // further on the same input gives 1.
    if (simd::Misalignment(src, 16) == 0) {
      EXPECT_TRUE(std::isnan(max));
    }
    if (simd::Misalignment(src, 16) == 8) {
      EXPECT_EQ(max, 1.0);
    }
  });
}

// The zero that the last step of the layout takes second is the one reported.
TEST(Extremes, SignedZeros) {
  const auto bitsOf = [](auto x) { return std::signbit(x); };
  AtEveryPlacement(std::vector<double>{0.0, -0.0}, [&](const double* src) {
    double low = 1, high = 1;
    ASSERT_EQ(veksMinMax_64f(src, 2, &low, &high), vekResultOk);
    // Minimum and maximum report the same zero, here the negative one, because -0.0 and 0.0
    // compare equal and position decides. The swapped input below gives +0 for both.
    EXPECT_TRUE(bitsOf(low) && bitsOf(high));
  });
  AtEveryPlacement(std::vector<double>{-0.0, 0.0}, [&](const double* src) {
    double low = 1, high = 1;
    ASSERT_EQ(veksMinMax_64f(src, 2, &low, &high), vekResultOk);
    EXPECT_TRUE(!bitsOf(low) && !bitsOf(high));
  });
  for (const bool negativeFirst : {false, true}) {
    const std::vector<float> zeros = {negativeFirst ? -0.0f : 0.0f, negativeFirst ? 0.0f : -0.0f};
    AtEveryPlacement(zeros, [&](const float* src) {
      float max = 1;
      ASSERT_EQ(veksMax_32f(src, 2, &max), vekResultOk);
      if (simd::IsAligned(src, 32)) {
        // At a 32-byte boundary the float maximum has the sign of the first zero, whereas the
        // doubles above report the second.
        EXPECT_EQ(bitsOf(max), negativeFirst);
      }
    });
  }
}

TEST(Extremes, Errors) {
  const float values[2] = {1, 2};
  float result = 7, other = 7;
  // Pointer and length are both bad, and the pointer is reported. The combined form with length 0
  // and a null output below follows the same order.
  EXPECT_EQ(veksMax_32f(nullptr, 0, &result), vekResultNullPointer);
  EXPECT_EQ(veksMax_32f(values, 2, nullptr), vekResultNullPointer);
  EXPECT_EQ(veksMin_32f(values, 0, &result), vekResultBadLength);
  EXPECT_EQ(veksMinMax_32f(values, -1, &result, &other), vekResultBadLength);
  EXPECT_EQ(veksMinMax_32f(values, 0, &result, nullptr), vekResultNullPointer);
  EXPECT_EQ(veksMinMax_32f(values, 2, nullptr, &other), vekResultNullPointer);
  // Both still hold 7, so no failed call wrote to an output.
  EXPECT_EQ(result, 7);
  EXPECT_EQ(other, 7);
  int16_t small = 3;
  EXPECT_EQ(veksMax_16s(nullptr, 5, &small), vekResultNullPointer);
  // The cast merely supplies a non-null pointer of the right type for a call whose length is 0.
  EXPECT_EQ(veksMin_16s(reinterpret_cast<const int16_t*>(values), 0, &small), vekResultBadLength);
  EXPECT_EQ(small, 3);
}

}  // namespace
}  // namespace vek::test

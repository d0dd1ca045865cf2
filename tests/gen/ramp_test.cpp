#include <gtest/gtest.h>

#include "core/normal_range.h"
#include "tests/gen/parts.h"
#include "tests/support/fp_state.h"
#include "veks/generate.h"

namespace vek::test {
namespace {

template <class T, class F>
Numbers Ramp(VekResult (*ramp)(T*, int, F, F), int len, double offset, double slope,
             Placement placement = AtOffset(0)) {
  return Filled<T>(len, placement, [=](T* dst) { return ramp(dst, len, offset, slope); });
}

// Every sum in these ramps is exact, so the order of accumulation cannot show. The steep ones cross a bound
// midway between two elements, where the single-precision estimate of the place is safe.
template <class T, class F>
void CheckExactRamps(VekResult (*ramp)(T*, int, F, F)) {
  const double low = std::integral<T> ? std::numeric_limits<T>::lowest() : -1000;
  const double high = std::integral<T> ? std::numeric_limits<T>::max() : 1000, range = high - low + 1;
  const std::pair<double, double> ramps[] = {{0.5, 0.25},
                                             {100.5, -1},
                                             {low - 5, 1},
                                             {high + 7.25, -0.5},
                                             {low - range * 33 / 128, range / 64},
                                             {high + range * 33 / 64, -range / 32},
                                             {high + 45, 1},
                                             {low - 0x1p33, 1},
                                             {0x1p33, 0x1p30},
                                             {-0x1p33, -0x1p30}};
  for (auto [offset, slope] : ramps) {
    if (std::floating_point<T> && std::abs(offset) > 0x1p20) continue;
    const auto want = [=, offset = offset, slope = slope](int n) {
      const double exact = offset + slope * n;
      return std::integral<T> ? std::clamp(std::nearbyint(exact), low, high) : exact;
    };
    for (int len : {1, 2, 7, 8, 15, 16, 17, 40, 131})
      for (Placement placement : {kAtPageEnd, AtOffset(0), AtOffset(1), AtOffset(4), AtOffset(8)})
        ASSERT_TRUE(Follows(Ramp(ramp, len, offset, slope, placement), want, 0)) << offset << " + " << slope << "n";
  }

  T x;
  EXPECT_EQ(ramp(nullptr, 0, 0, 0), vekResultNullPointer);
  EXPECT_EQ(ramp(&x, 0, 0, 0), vekResultBadLength);
}

TEST(Ramp, ExactSlopes) {
  CheckExactRamps(veksVectorSlope_8u);
  CheckExactRamps(veksVectorSlope_16u);
  CheckExactRamps(veksVectorSlope_16s);
  CheckExactRamps(veksVectorSlope_32s);
  CheckExactRamps(veksVectorSlope_32u);
  CheckExactRamps(veksVectorSlope_32f);
  CheckExactRamps(veksVectorSlope_64f);
}

TEST(Ramp, Rounding) {
  EXPECT_EQ(Ramp(veksVectorSlope_16s, 2, 2.5, 0), (Numbers{3, 3}));
  EXPECT_EQ(Ramp(veksVectorSlope_32s, 1, -2.5, 0), Numbers{-3});
  EXPECT_EQ(Ramp(veksVectorSlope_8u, 1, -2.5, 0), Numbers{0});
  EXPECT_EQ(Ramp(veksVectorSlope_32u, 1, 5e9, 0), Numbers{UINT32_MAX});
  RunUnderMxcsr(mxcsr::kMasks | mxcsr::kUpward, [] {
    EXPECT_EQ(Ramp(veksVectorSlope_16u, 3, 2.25, 1), (Numbers{3, 4, 5}));
  });
}

// 16u, converted with a bias, tells the caller's rounding toward zero without a read of the register: the copy in the
// library, built as the library is, must tell it in every mode and under either flush (8u, converted without one,
// stands beside it). The values are exact in single precision, so each mode rounds them its own way, and a rounding
// toward zero that was not told rounds a biased value below 0 up: 100.5 - 32768 to -32667, which is 101.
TEST(Ramp, CallerRoundingIsToldInTheLibrary) {
  // 100.5, 100.75, ..., 102.5 rounded in each mode.
  const std::pair<uint32_t, Numbers> cases[] = {
      {mxcsr::kNearest, {100, 101, 101, 101, 102, 102, 102, 102, 102}},
      {mxcsr::kDownward, {100, 100, 101, 101, 101, 101, 102, 102, 102}},
      {mxcsr::kUpward, {101, 101, 101, 102, 102, 102, 102, 103, 103}},
      {mxcsr::kTowardZero, {100, 100, 101, 101, 101, 101, 102, 102, 102}},
  };
  for (const auto& [rounding, want] : cases)
    for (const uint32_t other : {mxcsr::kDefault, mxcsr::kDefault | kFlushes})
      RunUnderMxcsr(other | rounding, [&] {
        EXPECT_EQ(Ramp(veksVectorSlope_8u, 9, 100.5f, 0.25f), want) << std::hex << (other | rounding);
        EXPECT_EQ(Ramp(veksVectorSlope_16u, 9, 100.5f, 0.25f), want) << std::hex << (other | rounding);
      });
}

// The slope is 3/8 of the last bit of 1: it is lost when added to the value, but not when added to itself first.
TEST(Ramp, TheHeadAndTheTailAccumulateDifferently) {
  EXPECT_EQ(Ramp(veksVectorSlope_32f, 3, 1, 0x3p-26, AtOffset(0)), (Numbers{1, 1, 1}));
  EXPECT_EQ(Ramp(veksVectorSlope_32f, 3, 1, 0x3p-26, AtOffset(4)), (Numbers{1, 1, 1 + 0x1p-23}));
}

TEST(Ramp, UnsignedWordsLeaveTheInvalidFlagAlone) {
  uint32_t x[20];
  EXPECT_FALSE(MxcsrAfter(mxcsr::kDefault, [&] { veksVectorSlope_32u(x, 20, 0, INFINITY); }) & mxcsr::kInvalidFlag);
  EXPECT_FALSE(MxcsrAfter(mxcsr::kDefault, [&] { veksVectorSlope_32u(x, 20, NAN, 1); }) & mxcsr::kInvalidFlag);
}

}  // namespace
}  // namespace vek::test

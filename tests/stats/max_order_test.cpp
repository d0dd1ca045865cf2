/*
 * Tests the search for the order of a vector, the smallest exponent e for which every finite
 * magnitude is below 2 to the power e. Order computes it from the largest magnitude and notes
 * whether an infinity or NaN was met, and ExpectOrders compares that with the library at many
 * lengths and placements. The examples pin down the limits of each type, and the last tests cover
 * the floating-point status flags and the order of the argument checks.
 */
#include <cfenv>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "tests/stats/placements.h"
#include "tests/support/values.h"
#include "veks/extremes.h"

namespace vek::test {
namespace {

template <class T>
int Order(const std::vector<T>& values, bool* nonFinite) {
  *nonFinite = false;
  if constexpr (std::integral<T>) {
    uint64_t largest = 0;
    // Widening to 64 bits first keeps the magnitude of INT32_MIN, 2147483648, representable. Its
    // bit width is 32, while INT32_MAX gives 31.
    for (T v : values) largest = std::max<uint64_t>(largest, std::abs(int64_t{v}));
    return std::bit_width(largest);
  } else {
    T largest = 0;
    for (T v : values) {
      if (!std::isfinite(v)) *nonFinite = true;
      // Infinities and NaNs set the flag but do not count towards the magnitude, so a vector
      // without finite elements ends with 0.
      if (std::isfinite(v)) largest = std::max(largest, std::abs(v));
    }
    // ilogb of zero is a special value, not an exponent, so zero is handled apart.
    if (largest == 0) return 0;
    // For 8 the exponent is 3 and the order 4. Subnormals are all held at one floor: the smallest
    // float has exponent -149, which would give -148, but the result is -126.
    return std::max(std::ilogb(largest) + 1, std::numeric_limits<T>::min_exponent - 1);
  }
}

template <class T>
void ExpectOrders(VekResult (*maxOrder)(const T*, int, int*)) {
  for (int len : ReductionLengths()) {
    for (int seed = 0; seed < 2; ++seed) {
      // With the seed, a second vector of small magnitudes and one where awkward values are rare.
      auto values = Generate<T>(len, Mixed<T>, len * 2 + seed);
      // Integers truncate towards zero, so 16-bit values end up within -32 to 32 and their order
      // is at most 6.
      if (seed)
        for (T& v : values) v = static_cast<T>(v / 1024);
      bool nonFinite;
      const int want = Order(values, &nonFinite);
      AtEveryPlacement(
          values,
          [&](const T* src) {
            int order = 999;
            ASSERT_EQ(maxOrder(src, len, &order), nonFinite ? vekResultNanMet : vekResultOk);
            // The order is checked even when the result is vekResultNanMet, as it then still
            // describes the finite elements.
            ASSERT_EQ(order, want);
          },
          len < 60 ? 1 : 8 * sizeof(T));
    }
  }
}

TEST(MaxOrder, AgainstTheLargestMagnitude) {
  ExpectOrders<int16_t>(veksMaxOrder_16s);
  ExpectOrders<int32_t>(veksMaxOrder_32s);
  ExpectOrders<float>(veksMaxOrder_32f);
  ExpectOrders<double>(veksMaxOrder_64f);
}

template <class T>
int OrderOf(VekResult (*maxOrder)(const T*, int, int*), std::vector<T> values, VekResult want = vekResultOk) {
  // 999 is out of reach for the 16-bit, 32-bit and float forms, so an unwritten order shows up
  // there.
  int order = 999;
  EXPECT_EQ(maxOrder(values.data(), values.size(), &order), want);
  return order;
}

TEST(MaxOrder, Examples) {
  EXPECT_EQ(OrderOf<int16_t>(veksMaxOrder_16s, {0, 0}), 0);
  EXPECT_EQ(OrderOf<int16_t>(veksMaxOrder_16s, {-1}), 1);
  EXPECT_EQ(OrderOf<int16_t>(veksMaxOrder_16s, {32767}), 15);
  // The magnitude is not saturated here: 32768 needs 16 bits, one more than 32767.
  EXPECT_EQ(OrderOf<int16_t>(veksMaxOrder_16s, {-32768}), 16);
  EXPECT_EQ(OrderOf<int16_t>(veksMaxOrder_16s, {3, -4}), 3);
  EXPECT_EQ(OrderOf<int32_t>(veksMaxOrder_32s, {INT32_MIN}), 32);
  EXPECT_EQ(OrderOf<int32_t>(veksMaxOrder_32s, {INT32_MAX}), 31);
  using F = std::numeric_limits<float>;
  using D = std::numeric_limits<double>;
  EXPECT_EQ(OrderOf<float>(veksMaxOrder_32f, {0.75f}), 0);
  EXPECT_EQ(OrderOf<float>(veksMaxOrder_32f, {-8.0f}), 4);
  EXPECT_EQ(OrderOf<float>(veksMaxOrder_32f, {F::min()}), -125);
  EXPECT_EQ(OrderOf<float>(veksMaxOrder_32f, {F::denorm_min()}), -126);
  EXPECT_EQ(OrderOf<float>(veksMaxOrder_32f, {F::max()}), 128);
  EXPECT_EQ(OrderOf<float>(veksMaxOrder_32f, {-0.0f, 0.0f}), 0);
  EXPECT_EQ(OrderOf<float>(veksMaxOrder_32f, {F::infinity(), 1}, vekResultNanMet), 1);
  EXPECT_EQ(OrderOf<float>(veksMaxOrder_32f, {F::quiet_NaN(), 4}, vekResultNanMet), 3);
  EXPECT_EQ(OrderOf<float>(veksMaxOrder_32f, {F::quiet_NaN(), -F::infinity()}, vekResultNanMet), 0);
  EXPECT_EQ(OrderOf<double>(veksMaxOrder_64f, {D::max()}), 1024);
  EXPECT_EQ(OrderOf<double>(veksMaxOrder_64f, {D::min()}), -1021);
  EXPECT_EQ(OrderOf<double>(veksMaxOrder_64f, {D::denorm_min()}), -1022);
  EXPECT_EQ(OrderOf<double>(veksMaxOrder_64f, {D::quiet_NaN(), 4}, vekResultNanMet), 3);
  // An infinity, then a NaN, then a finite value: the running maximum of 32f takes each in turn.
  std::vector<float> sequence(48, 1);
  // The three positions are 16 apart, so they share a lane in registers of 4, 8 or 16 floats. The
  // final 2 must still count after the NaN, giving order 2 where the ones alone would give 1.
  sequence[3] = F::infinity(), sequence[19] = F::quiet_NaN(), sequence[35] = 2;
  EXPECT_EQ(OrderOf<float>(veksMaxOrder_32f, sequence, vekResultNanMet), 2);
}

// The status flags hold no sway over the result.
TEST(MaxOrder, IgnoresRaisedFlags) {
  const float values[] = {1, 2, 3};
  int order;
  // The flag is raised beforehand, so code that took it as the sign of a NaN would report
  // vekResultNanMet for finite input.
  std::feraiseexcept(FE_INVALID);
  EXPECT_EQ(veksMaxOrder_32f(values, 3, &order), vekResultOk);
  // Clearing the flags keeps them from reaching later tests in the same thread.
  std::feclearexcept(FE_ALL_EXCEPT);
  EXPECT_EQ(order, 2);
}

TEST(MaxOrder, TheLengthComesFirst) {
  int order = 5;
  // Here the length is reported ahead of the null pointer, the reverse of the searches for
  // extremes.
  EXPECT_EQ(veksMaxOrder_32f(nullptr, 0, &order), vekResultBadLength);
  EXPECT_EQ(veksMaxOrder_16s(nullptr, 1, &order), vekResultNullPointer);
  const double one = 1;
  EXPECT_EQ(veksMaxOrder_64f(&one, 1, nullptr), vekResultNullPointer);
  EXPECT_EQ(order, 5);
}

}  // namespace
}  // namespace vek::test

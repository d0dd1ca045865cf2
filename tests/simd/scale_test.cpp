/*
 * Checks saturating sums, shifts and scaling of vectors against the same arithmetic done on one
 * element at a time. Compare runs a vector operation through Map and its oracle through
 * std::transform over the same two generated arrays, then compares the results. The typed tests
 * and the widened sums go through it, while CheckShifts loads registers itself, since it also
 * covers half registers and scalars.
 */
#include "simd/scale.h"

#include <gtest/gtest.h>

#include "simd/loop.h"
#include "tests/support/exact.h"
#include "tests/support/values.h"

namespace vek::test {
namespace {

using namespace simd;

constexpr int kCount = 2000;

// Holds op on vectors against oracle on single elements.
template <class T, class Op, class Oracle>
void Compare(Op op, Oracle oracle) {
  const auto a = Generate<T>(kCount, Mixed<T>, 1), b = Generate<T>(kCount, Mixed<T>, 2);
  std::vector<T> got(kCount), want(kCount);
  Map(got.data(), kCount, op, a.data(), b.data());
  std::transform(a.begin(), a.end(), b.begin(), want.begin(), oracle);
  EXPECT_TRUE(SameValues(got, want));
}

template <class T>
class Scale : public testing::Test {};
using IntegerTypes = testing::Types<uint8_t, int16_t, uint16_t, int32_t, int64_t>;
TYPED_TEST_SUITE(Scale, IntegerTypes);

TYPED_TEST(Scale, WithinALane) {
  using T = TypeParam;
  using V = Vec<T>;
  // The oracle narrows only after the exact sum: for uint8_t, 200 + 100 is 300, which saturates to
  // 255.
  Compare<T>([](V a, V b) { return AddSaturated(a, b); }, [](Exact a, Exact b) { return Saturated<T>(a + b); });
  Compare<T>([](V a, V b) { return SubSaturated(a, b); }, [](Exact a, Exact b) { return Saturated<T>(a - b); });
  for (int count = 1; count < kLaneBits<T>; ++count) {
    SCOPED_TRACE(count);
    // A negative scale factor multiplies, so 100 shifted by 2 in uint8_t is 400 and saturates to
    // 255.
    Compare<T>([=](V a, V) { return ShiftLeftSaturated(a, count); }, [=](T a, T) { return Scaled<T>(a, -count); });
    Unroll<3>([=](auto index) {
      // The mode is a template argument, so it must be a constant expression, which a loop
      // variable would not be.
      constexpr auto kMode = static_cast<VekRoundingMode>(index());
      Compare<T>([=](V a, V) { return ShiftRightRounded<kMode>(a, count); },
                 [=](T a, T) { return Scaled<T>(a, count, kMode); });
    });
  }
}

// The shifts by one count for every lane, in registers of 32 and 16 bytes and in a scalar, against the operator on
// each element: a count taken as the lanes' own, or a signed lane shifted without its sign, fails here.
template <class V>
Lane<V> At(V v, int i) {
  if constexpr (Vector<V>) {
    return v[i];
  } else {
    return v;
  }
}

template <class T>
void CheckShifts() {
  const auto lanes = Generate<T>(kWidth<T>, Mixed<T>, 3);
  const auto check = [&]<class V>(V v) {
    for (int count = 0; count < kLaneBits<T>; ++count) {
      SCOPED_TRACE(count);
      const V left = ShiftLeft(v, count), right = ShiftRight(v, count);
      for (int i = 0; i < kLanes<V>; ++i) {
        const T lane = At(v, i);
        // Shifting as unsigned keeps the sign out of it, and the cast drops the high bits: int16_t
        // -1 by 4 gives -16.
        EXPECT_EQ(At(left, i), static_cast<T>(std::make_unsigned_t<T>(lane) << count));
        EXPECT_EQ(At(right, i), static_cast<T>(lane >> count));
      }
    }
  };
  check(Load<Vec<T>>(lanes.data()));
  check(Load<Vec<T, kWidth<T> / 2>>(lanes.data()));
  if constexpr (sizeof(T) >= 4) check(lanes[0]);
}

TEST(ScaleShifts, ByOneCount) {
  CheckShifts<uint8_t>();
  CheckShifts<int16_t>();
  CheckShifts<uint16_t>();
  CheckShifts<int32_t>();
  CheckShifts<uint32_t>();
  CheckShifts<int64_t>();
  CheckShifts<uint64_t>();
}

template <class T>
void CheckScaledSums() {
  // One bit more than the digits holds the carry: uint8_t sums reach 510, below 2^9, so kBits is
  // 9.
  constexpr int kBits = std::numeric_limits<T>::digits + 1;
  for (int scaleFactor : ScaleFactors(kLaneBits<T>, kBits)) {
    SCOPED_TRACE(scaleFactor);
    WithScale<T, kBits>(scaleFactor, [=](auto scale) {
      const auto sum = [=](Vec<T> a, Vec<T> b) {
        // Widened halves keep the carry until Pack narrows them: 255 + 255 at scale factor 1 gives
        // 255.
        const auto x = Unpack(a), y = Unpack(b);
        return Pack<T>(scale(x[0] + y[0]), scale(x[1] + y[1]));
      };
      Compare<T>(sum, [=](Exact a, Exact b) { return Scaled<T>(a + b, scaleFactor); });
    });
  }
}

TEST(ScaleClasses, OfWidenedSums) {
  CheckScaledSums<uint8_t>();
  CheckScaledSums<int16_t>();
  CheckScaledSums<uint16_t>();
  CheckScaledSums<int32_t>();
}

}  // namespace
}  // namespace vek::test

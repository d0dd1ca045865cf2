/*
 * Checks UnitRoot(k, n), the cosine and sine of k/n of a full turn, at compile time and against
 * exact or long double values.
 */
#include "core/unit_root.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace vek::test {
namespace {

static_assert(UnitRoot(1, 4).cos == 0 && UnitRoot(-1, 4).sin == -1 && UnitRoot(3, 2).cos == -1);

TEST(UnitRoot, IsRightTo110Bits) {
  const auto distance = [](Quad a, Quad b) { return std::abs(static_cast<double>(a - b)); };
  EXPECT_LT(distance(UnitRoot(1, 12).sin, 0.5), 0x1p-110);
  EXPECT_LT(distance(UnitRoot(3, 8).cos * UnitRoot(3, 8).sin, -0.5), 0x1p-110);
  for (int k = -37; k <= 37; ++k) {
    const long double angle = 2 * std::numbers::pi_v<long double> * k / 37;
    // The bound is looser here because the reference is only a long double.
    EXPECT_LT(distance(UnitRoot(k, 37).cos, std::cos(angle)), 1e-18) << k;
    EXPECT_LT(distance(UnitRoot(k, 37).sin, std::sin(angle)), 1e-18) << k;
  }
}

}  // namespace
}  // namespace vek::test

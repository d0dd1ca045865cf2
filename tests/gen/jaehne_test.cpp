/*
 * Checks the Jaehne generators against their sine formula for each element type, then the special
 * length of 1 and the order of the argument checks.
 */
#include <gtest/gtest.h>

#include "tests/gen/parts.h"
#include "veks/generate.h"

namespace vek::test {
namespace {

// F is the precision in which the angle is rounded.
template <class F, class T>
void CheckJaehne(VekResult (*jaehne)(T*, int, T), std::type_identity_t<T> magn) {
  const double tolerance = (std::integral<T> ? 0.5 : 0) + 4.0 * magn * std::numeric_limits<F>::epsilon();
  for (int len : {2, 3, 9, 128, 129, 256, 300, 1001}) {
    const auto want = [=](int n) {
      // The angle is rounded as F on purpose. Near 1569, at the end of length 1001, neighbouring
      // floats lie 2^-13 apart, far more than the tolerance allows for.
      const F k = std::numbers::pi / 2 / len, angle = k * n * n;
      // Unsigned types get 1 + sin, which can reach twice the magnitude: 200 gives up to 400, cut
      // to 255.
      return std::min<long double>(magn * (std::is_unsigned_v<T> + sinl(angle)), std::numeric_limits<T>::max());
    };
    for (Placement placement : {kAtPageEnd, AtOffset(1)})
      EXPECT_TRUE(Follows(Filled<T>(len, placement, [=](T* dst) { return jaehne(dst, len, magn); }), want, tolerance));
  }
  // Length 1 gives 0 even for unsigned types, where the formula would give magn.
  EXPECT_EQ(Filled<T>(1, kAtPageEnd, [=](T* dst) { return jaehne(dst, 1, magn); }), Numbers{0});

  T x;
  EXPECT_EQ(jaehne(nullptr, 0, -1), vekResultNullPointer);
  EXPECT_EQ(jaehne(&x, 0, -1), vekResultBadLength);
  // For an unsigned type -1 converts to the largest value, a valid magnitude.
  EXPECT_EQ(jaehne(&x, 1, -1), std::is_signed_v<T> ? vekResultNegativeMagnitude : vekResultOk);
}

TEST(Jaehne, FollowsItsFormula) {
  CheckJaehne<float>(veksVectorJaehne_8u, 200);
  CheckJaehne<float>(veksVectorJaehne_16u, 40000);
  CheckJaehne<float>(veksVectorJaehne_16s, INT16_MAX);
  CheckJaehne<double>(veksVectorJaehne_32s, INT32_MAX);
  CheckJaehne<float>(veksVectorJaehne_32f, 2.5f);
  CheckJaehne<double>(veksVectorJaehne_64f, 2.5);
}

}  // namespace
}  // namespace vek::test

#include "vecmath/tables.h"

#include "tests/vecmath/accuracy.h"
#include "vecmath/fixed.h"

namespace vek::test {
namespace {

using namespace vecmath;

void ExpectSplit(HiLo<double> got, const Big& want) {
  EXPECT_EQ(got.hi, want.Round());
  EXPECT_EQ(got.lo, (want - got.hi).Round()) << got.hi;
}

TEST(Fixed, FunctionsAreGoodToTwoDoubles) {
  for (double x : Generate(200, Uniform<double>(0.1, 9))) {
    ExpectSplit(Exp(-x).Split<double>(), Apply(mpfr_exp, -x));
    ExpectSplit(Sqrt(x).Split<double>(), Apply(mpfr_sqrt, x));
    ExpectSplit(Cbrt(x).Split<double>(), Apply(mpfr_cbrt, x));
    ExpectSplit((Fixed(-3) / Fixed(x)).Split<double>(), Big(-3) / x);
    const int p = 100 * x;
    ExpectSplit(LnOfRatio(p, 257).Split<double>(), Apply(mpfr_log, Big(p) / 257));
  }
}

TEST(Fixed, RoundsExactCasesAndTies) {
  EXPECT_EQ(Cbrt(125.0 / 64).Round<double>(53, Rounding::kTowardZero), 1.25);
  EXPECT_EQ(Fixed(2.5).Round<double>(2), 2);
  EXPECT_EQ(Fixed(-3.5).Round<double>(2), -4);
  EXPECT_EQ(Fixed(-3.5).Round<double>(2, Rounding::kTowardZero), -3);
}

TEST(Tables, SharedOnesFollowTheirFormulas) {
  for (int j = 0; j < 64; ++j) ExpectSplit(ExpHiTable_64f[j], Apply(mpfr_exp2, j / 64.0));
  for (int i = 0; i < 512; ++i)
    EXPECT_EQ(SqrtSeedTable_64f[i], Apply(mpfr_rec_sqrt, (1 + i % 256 / 256.0) * (1 + i / 256)).Round(11)) << i;
}

}  // namespace
}  // namespace vek::test

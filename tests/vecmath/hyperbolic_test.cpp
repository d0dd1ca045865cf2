/*
 * Checks the sinh and cosh routines at three levels: tables of powers of two, error against MPFR,
 * and single results fixed to the bit. The table test rebuilds the entries from HalfPower in high
 * precision and rounds them. The accuracy test feeds the arguments of SweepArguments to both
 * functions. The last two tests go through ExpectValue, which runs a routine on one element and
 * checks its status and bits.
 */
#include <numbers>

#include <gtest/gtest.h>

#include "tests/vecmath/accuracy.h"
#include "vecmath/hyperbolic_tables.h"
#include "vecmath/routines.h"

namespace vek::test {
namespace {

using namespace vecmath;

constexpr double kInf = kInfinity<double>, kOverflowBound = 710.47586007394398;
// Both arrays list Std, Hi and Fast in the same order, because one index picks from both.
constexpr std::array kSinhVariants{VecMathSinhStd_64f, VecMathSinhHi_64f, VecMathSinhFast_64f};
constexpr std::array kCoshVariants{VecMathCoshStd_64f, VecMathCoshHi_64f, VecMathCoshFast_64f};

// Half of 2^exponent, since sinh and cosh are half a difference and half a sum of exponentials.
// HalfPower(0) is 0.5.
Big HalfPower(double exponent) { return Apply(mpfr_exp2, exponent - 1); }

template <size_t kRows>
void ExpectHalfPowers(const std::array<HalfPowers<double>, kRows>& table) {
  // A row holds two head and tail pairs: the rounded power and the rounded rest, for j/kRows and
  // then for -j/kRows. Row 0 is 0.5, 0, 0.5, 0.
  for (size_t j = 0; j < kRows; ++j) {
    const Big rising = HalfPower(1.0 * j / kRows), falling = HalfPower(-1.0 * j / kRows);
    EXPECT_TRUE(SameBits(table[j], {rising.Round(), (rising - rising.Round()).Round(), falling.Round(),
                                    (falling - falling.Round()).Round()}))
        << j;
  }
}

TEST(Hyperbolic, TablesHoldThePowersOfTwo) {
  ExpectHalfPowers(SinhHiExpTable_64f);
  ExpectHalfPowers(CoshHiExpTable_64f);
  for (int j = 0; j <= 256; ++j) EXPECT_EQ(CoshStdExpTable_64f[j], HalfPower(j / 256.0).Round()) << j;
  for (int j = 0; j < 128; ++j) {
    // The difference is taken before rounding to double, so the two powers add no rounding errors
    // of their own; row 0 is 0 and 0.5.
    const Big falling = HalfPower(-j / 128.0);
    EXPECT_TRUE(SameBits(SinhFastExpTable_64f[j], {(HalfPower(j / 128.0) - falling).Round(), falling.Round()})) << j;
  }
}

std::vector<double> SweepArguments() {
  Arguments<double> args;
  args.Between(0, 0.2, 5000).Between(0, 3, 5000).Between(0, 712, 4000).Between(665, 711, 1000).Binades(0, 1, 1000);
  for (double edge : {669.775390625, 707.7001953125, kOverflowBound, std::numbers::ln2 * 3 / 32}) args.Around(edge);
  return args.BothSigns().values;
}

TEST(Hyperbolic, KeepTheirBounds) {
  ExpectAccuracy(
      mpfr_sinh, SweepArguments(),
      {VARIANT(VecMathSinhStd_64f, VecMathSinhStdBound_64f), VARIANT(VecMathSinhHi_64f, VecMathSinhHiBound_64f),
       VARIANT(VecMathSinhFast_64f, VecMathSinhFastBound_64f)});
  ExpectAccuracy(
      mpfr_cosh, SweepArguments(),
      {VARIANT(VecMathCoshStd_64f, VecMathCoshStdBound_64f), VARIANT(VecMathCoshHi_64f, VecMathCoshHiBound_64f),
       VARIANT(VecMathCoshFast_64f, VecMathCoshFastBound_64f)});
  const std::vector<double> large = Arguments<double>().Between(707.71, kOverflowBound, 1000).values;
  ExpectAccuracy(mpfr_sinh, large, {{"LargeSinh", VecMathSinhStd_64f, Ulps(1)}});
  ExpectAccuracy(mpfr_cosh, large, {{"LargeCosh", VecMathCoshStd_64f, Ulps(1)}});
}

void ExpectValue(VecMathUnary<double>* routine, double x, double want, VekResult status = vekResultOk) {
  double got;
  EXPECT_EQ(routine(&x, &got, 1), status) << x;
  EXPECT_TRUE(SameBits(got, want)) << Describe(x) << " gives " << Describe(got);
}

TEST(Hyperbolic, MeetSpecialArgumentsOfEitherSign) {
  const std::tuple<double, double, double, VekResult> cases[] = {
      {0, 0, 1, vekResultOk},
      {5e-324, 5e-324, 1, vekResultOk},
      {std::nextafter(kOverflowBound, 0), 1.7976931348621744e+308, 1.7976931348621744e+308, vekResultOk},
      {kOverflowBound, kInf, kInf, VecMathErrorOverflow},
      {1e300, kInf, kInf, VecMathErrorOverflow},
      {kInf, kInf, kInf, vekResultOk},
  };
  for (int variant = 0; variant < 3; ++variant) {
    // sinh is odd and cosh even, so the sign goes to the sinh result alone. For x = 0 and sign -1
    // this asks for -0.0 from sinh and 1 from cosh.
    for (const auto& [x, sinh, cosh, status] : cases) {
      for (double sign : {1, -1}) {
        ExpectValue(kSinhVariants[variant], sign * x, sign * sinh, status);
        ExpectValue(kCoshVariants[variant], sign * x, cosh, status);
      }
    }
    // A signalling NaN comes back quiet with sign and payload kept, and raises no error class.
    for (const auto& variants : {kSinhVariants, kCoshVariants})
      ExpectValue(variants[variant], DoubleOf(0xfff0000000000001), DoubleOf(0xfff8000000000001));
  }
}

TEST(Hyperbolic, GiveTheWorkedValues) {
  const std::pair<double, double> cases[] = {
      {0.5, 0.5210953054937474},
      {1, 1.1752011936438014},
      {20, 2.4258259770489514e+08},
      {700, 5.0711602736750225e+303},
      {707.69983010080171, 1.1196984086675021e+307},
      {707.7001953125, 1.1201074103064553e+307},
      {708, 1.5116915721380276e+307},
  };
  for (const auto& [x, want] : cases) ExpectValue(VecMathSinhStd_64f, x, want);
}

}  // namespace
}  // namespace vek::test

/*
 * Recomputes lookup tables with MPFR and demands equality, not closeness, so the number of bits
 * and the rounding direction in each formula are part of the check. ExpectSplit handles entries
 * stored as a high and a low part, and ToUnit rounds values to a fixed grid. The Fixed tests hold
 * the library's own wide arithmetic to MPFR too, and SampleRows compares chosen entries with
 * literals.
 */
#include "vecmath/tables.h"

#include <optional>

#include "tests/vecmath/accuracy.h"
#include "vecmath/exp_tables.h"
#include "vecmath/fixed.h"
#include "vecmath/ln_tables.h"
#include "vecmath/root_tables.h"

namespace vek::test {
namespace {

using namespace vecmath;

Big Exp2(double x) { return Apply(mpfr_exp2, x); }
Big Ln(const Big& x) { return Apply(mpfr_log, x); }
Big Log2(const Big& x) { return Apply(mpfr_log2, x); }

// x as a multiple of 2^exponent.
double ToUnit(const Big& x, int exponent, MpfrUnary* rounding = mpfr_rint_roundeven) {
  // Scales by 2^-exponent, rounds to a whole number and scales back. With exponent -3, 0.3 becomes
  // 2.4, then 2, then 0.25.
  return std::ldexp(Apply(rounding, x * std::ldexp(1, -exponent)).Round(), exponent);
}

void ExpectSplit(HiLo<double> got, const Big& want, std::optional<double> hi = {}) {
  EXPECT_EQ(got.hi, hi.value_or(want.Round()));
  // The low part is measured from the stored high part, so the two must add up to want even where
  // hi follows a coarser rounding.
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
  // 125/64 is the cube of 5/4. Truncation would turn a root that is even slightly low into the
  // double below 1.25.
  EXPECT_EQ(Cbrt(125.0 / 64).Round<double>(53, Rounding::kTowardZero), 1.25);
  EXPECT_EQ(Fixed(2.5).Round<double>(2), 2);
  EXPECT_EQ(Fixed(-3.5).Round<double>(2), -4);
  EXPECT_EQ(Fixed(-3.5).Round<double>(2, Rounding::kTowardZero), -3);
}

TEST(Tables, SharedOnesFollowTheirFormulas) {
  for (int j = 0; j < 64; ++j) ExpectSplit(ExpHiTable_64f[j], Exp2(j / 64.0));
  // i / 256 is 0 or 1, so the rows cover [1, 2) and then [2, 4). Row 511 is 1/sqrt(3.9921875),
  // which is 0.50048828125 to 11 bits.
  for (int i = 0; i < 512; ++i)
    EXPECT_EQ(SqrtSeedTable_64f[i], Apply(mpfr_rec_sqrt, (1 + i % 256 / 256.0) * (1 + i / 256)).Round(11)) << i;
}

TEST(Tables, PowersOfTwoFollowTheirFormulas) {
  for (int j = 0; j < 1024; ++j) EXPECT_EQ(ExpStdTable_64f[j], Exp2(j / 1024.0).Round()) << j;
  for (int j = 0; j < 128; ++j) {
    EXPECT_EQ(ExpFastTable_64f[j], Exp2(j / 128.0).Round()) << j;
    if (j != 64) ExpectSplit(PowxExp2Table_64f[j], Exp2(j / 128.0));
  }
  for (int j = 0; j < 64; ++j) {
    EXPECT_EQ(ExpSpecialTable_64f[j].hi, Exp2(j / 64.0).Round()) << j;
    // This low part is relative: the value is hi * (1 + lo), not hi + lo.
    EXPECT_EQ(ExpSpecialTable_64f[j].lo, (Exp2(j / 64.0) / ExpSpecialTable_64f[j].hi - 1).Round()) << j;
  }
  for (int j = 1; j < 2048; ++j) {
    // The power is rounded to a double before the product rounds again; merging the two steps
    // could change entries.
    const double rule = Exp2(j / 2048.0).Round() * 0.99999999283948049;
    EXPECT_EQ(PowxFastExp2Table_64f[j], j == 1242 ? std::nextafter(rule, 2) : rule) << j;
  }
}

TEST(Tables, NaturalLogarithmsFollowTheirFormulas) {
  for (int c = 512; c <= 1024; ++c) {
    // 724 is the last whole number below 512 * sqrt(2), so the logarithm stays within about
    // ln(2)/2 of zero. Row 213, where c is 725, is the first to use 1024.
    EXPECT_EQ(LnTable_64f[c - 512], Ln(Big(c <= 724 ? 512 : 1024) / c).Round()) << c;
    if (c == 512) continue;
    // 1023 is the exponent bias of a double. For c = 513 the entry is 0.6912 - 709.0896, or
    // -708.3984.
    const Big log = Ln(Big(1024) / c), bias = 1023 * (Big(kLnHiLn2.hi) + kLnHiLn2.lo);
    ExpectSplit(LnTableHi_64f[c - 512], log - bias, ToUnit(log, -40) - 1023 * kLnHiLn2.hi);
  }
  for (int j = 1; j <= 64; ++j) {
    const auto [factor, got] = LnSpecialTable[j];
    EXPECT_EQ(factor, ToUnit(Big(64) / (64 + j), -11));
    // Taken from the rounded factor, so it makes up for that rounding. For j = 32 the factor is
    // 1365/2048, and its logarithm, 0.4057, is split at 2^-41.
    const Big log = 0 - Ln(factor);
    ExpectSplit(got, log, ToUnit(log, -43 - std::ilogb(log.Round())));
  }
}

void ExpectStep(const LogStep& got, double from, double to, int bits, bool halved = false) {
  EXPECT_EQ(got.factor, (Big(to) / from).Round(bits));
  // The logarithm belongs to the rounded factor; halved, a bool, takes off 1 as though from were
  // half as large.
  const Big log = Log2(Big(to) / got.factor) - halved;
  ExpectSplit(got.log, log, ToUnit(log, -42, mpfr_rint_trunc));
}

TEST(Tables, BinaryLogarithmsFollowTheirFormulas) {
  for (int j = 0; j <= 1024; ++j) {
    EXPECT_EQ(PowxRcpTable_64f[j], (Big(kPowxPivot) / (1 + j / 1024.0)).Round(23)) << j;
    // From j = 512, where the divisor is 1.5, the logarithm drops by 1, so it runs from about
    // -0.415 to 0 there instead of from 0.585 to 1.
    const Big log = Log2(Big(kPowxPivot) / PowxRcpTable_64f[j]) - (j >= 512);
    ExpectSplit(PowxLog2Table_64f[j], log, log.Round(21, MPFR_RNDZ));
  }
  const auto& [coarse, middle, fine] = PowxSpecialLog2Table;
  for (int i = 0; i <= 32; ++i) {
    ExpectStep(coarse[i], 1 + i / 32.0, 1, 15, i >= 16);
    // Rows 0 to 14 step up from 1 by 2/1024; rows 15 to 32 climb from 1 - 17/1024 back to 1 by
    // 1/1024.
    ExpectStep(middle[i], 1 + (i < 15 ? 2 * i : i - 32) / 1024.0, 1, 15);
  }
  for (int i = 0; i <= 128; ++i) ExpectStep(fine[i], 1 + (i < 61 ? 2 * i : i - 128) / 65536.0, kPowxPivot, 23);
}

TEST(Tables, RootsFollowTheirFormulas) {
  for (int row = 0; row < 96; ++row) {
    SCOPED_TRACE(row);
    // Midpoints of 32 equal intervals in each of [1, 2), [2, 4) and [4, 8): row 0 is 65/64 and row
    // 95 is 7.9375.
    const double centre = std::ldexp(65 + 2 * (row % 32), row / 32 - 6);
    const Big root = Apply(mpfr_cbrt, centre), reciprocal = Big(1 << row / 32) / centre;
    EXPECT_EQ(CbrtMidRootTable_32f[row].reciprocal, reciprocal.Round(24));
    EXPECT_EQ(CbrtMidRootTable_32f[row].power, root.Round(24, MPFR_RNDZ));
    EXPECT_EQ(CbrtMidRootTails_32f[row], (root - CbrtMidRootTable_32f[row].power).Round(24));
    EXPECT_EQ(CbrtMidRootTable_64f[row].reciprocal, reciprocal.Round());
    EXPECT_EQ(CbrtMidRootTable_64f[row].power, root.Round(53, MPFR_RNDZ));
    EXPECT_EQ(InvCbrtMidRootTable_64f[row].power, (1 / root).Round(53, MPFR_RNDZ));
    ExpectSplit({Pow2o3Table_64f[row].power, Pow2o3Tails_64f[row]}, root * root);
    if (row < 64 && row != 56)
      ExpectSplit({Pow3o2Table_64f[row].power, Pow3o2Tails_64f[row]}, Apply(mpfr_pow, centre, 1.5));
  }
  // The lower ends of the same intervals. Row 33 is 2.0625, whose inverse square root becomes
  // 5704/8192, or 0.6962890625.
  const auto start = [](int row) { return std::ldexp(32 + row % 32, row / 32 - 5); };
  for (int row = 0; row <= 64; ++row)
    EXPECT_EQ(InvSqrtSpecialTable_64f[row], ToUnit(Apply(mpfr_rec_sqrt, start(row)), -13));
  for (int row = 0; row <= 96; ++row)
    EXPECT_EQ(InvCbrtSeedTable_64f[row], ToUnit(1 / Apply(mpfr_cbrt, start(row)), -8));

  constexpr int kSeeds[] = {256, 253, 250, 248, 246, 243, 241, 239, 237, 235, 233, 231, 230, 228, 226, 225,
                            223, 222, 220, 219, 217, 216, 215, 213, 212, 211, 209, 208, 207, 206, 205, 204};
  for (int row = 0; row < 32; ++row) EXPECT_EQ(256 * CbrtSeedTable_64f[row], kSeeds[row]);
}

// A check on the formulas themselves.
TEST(Tables, SampleRows) {
  const std::pair<double, double> rows[] = {{ExpSpecialTable_64f[63].lo, 2.0414278897578303e-17},
                                            {LnTable_64f[213], 0.34530015074477832},
                                            {LnTableHi_64f[0].lo, -1.6828200473689525e-09},
                                            {LnTableHi_64f[1].hi, -708.39836975071103},
                                            {LnTableHi_64f[1].lo, -1.684341546977394e-09},
                                            {LnSpecialTable[1].log.lo, -2.8774507469369539e-12},
                                            {LnSpecialTable[32].log.lo, 1.9458238115225784e-13},
                                            {PowxLog2Table_64f[512].lo, -1.6531354679441252e-07},
                                            {PowxSpecialLog2Table.fine[61].factor, 1.44417142868042},
                                            {SqrtSeedTable_64f[511], 0.50048828125},
                                            {InvSqrtSpecialTable_64f[33], 0.6962890625},
                                            {InvCbrtMidRootTable_64f[2].power, 0.9752372797504395},
                                            {Pow2o3Tails_64f[0], -6.1690952817649485e-17},
                                            {Pow3o2Table_64f[56].power, 6.6357909795161669},
                                            {Pow3o2Tails_64f[63], 6.2787373928271937e-17}};
  for (const auto& [got, want] : rows) EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace vek::test

/*
 * Checks the stored bits of 1/2π, the sine rows and the arc tangent rows against MPFR.
 * InvTwoPiBits and ExpectSineRows rebuild entries from a shift or a fraction of a turn, and a few
 * literal rows then fix what == cannot see, such as the sign of a zero.
 */
#include "vecmath/trig_tables.h"

#include <gtest/gtest.h>

#include "tests/vecmath/accuracy.h"

namespace vek::test {
namespace {

using namespace vecmath;

// floor(2^shift / 2π) mod 2^bits.
uint64_t InvTwoPiBits(int shift, int bits) {
  // Shifts reach 1227 in the tests below, so 1500 bits leave ample correct digits beneath the last
  // one read.
  Big value(0, 1500);
  mpfr_const_pi(value.get(), MPFR_RNDN);
  mpfr_ui_div(value.get(), 1, value.get(), MPFR_RNDN);
  // The -1 turns 1/π into 1/2π, and -bits puts the wanted bits just below the point, where
  // mpfr_frac drops what lies above them. For shift 3 and bits 2, 0.3183 * 4 is 1.27, which gives
  // 1.
  mpfr_mul_2si(value.get(), value.get(), shift - 1 - bits, MPFR_RNDN);
  mpfr_frac(value.get(), value.get(), MPFR_RNDN);
  mpfr_mul_2si(value.get(), value.get(), bits, MPFR_RNDN);
  return mpfr_get_ui(value.get(), MPFR_RNDZ);
}

TEST(TrigTables, HoldTheBitsOfInversePi) {
  for (int word = 0; word < 3; ++word) {
    for (int e = 0; e < 256; ++e)
      ASSERT_EQ(VecMathInvTwoPiBits_32f[e][word], InvTwoPiBits(e - 54 - 32 * (2 - word), 32)) << e;
    for (int e = 0; e < 2048; ++e)
      ASSERT_EQ(VecMathInvTwoPiBits_64f[e][word], InvTwoPiBits(e - 883 - 64 * (2 - word), 64)) << e;
  }
  EXPECT_EQ(VecMathFourOverPiTable[0], 0);
  EXPECT_EQ(VecMathFourOverPiTable[49], 0x1.aeafc2p-1001);
  for (int m = 0; m < 49; ++m)
    EXPECT_EQ(VecMathFourOverPiTable[m + 1], std::ldexp(InvTwoPiBits(25 * m + 27, 25), 176 - 25 * m)) << m;
}

// The next power of two is taken from `boundary` times the one below.
template <class T, size_t kPoints>
void ExpectSineRows(const std::array<VecMathTurnPoint<T>, kPoints>& table, double boundary, mpfr_rnd_t lowRounding) {
  constexpr int kDigits = std::numeric_limits<T>::digits;
  for (size_t j = 0; j < kPoints; ++j) {
    const Big halfTurns = 2.0 * j / kPoints, sine = Apply(mpfr_sinpi, halfTurns), cosine = Apply(mpfr_cospi, halfTurns);
    // The power keeps the cosine's sign. At an eighth of a turn the cosine is 0.7071 and below is
    // 0.5: boundary sqrt(2) gives 1 with remainder -0.2929, and 1.5 gives 0.5 with 0.2071. A zero
    // cosine makes the ratio NaN, which fails the comparison and leaves zero.
    const double below = cosine.Round(1, MPFR_RNDZ), power = cosine.Round() / below >= boundary ? 2 * below : below;
    EXPECT_EQ(table[j].derivPow2, power) << j;
    EXPECT_EQ(table[j].derivLo, (cosine - power).Round(kDigits)) << j;
    EXPECT_EQ(table[j].valueHi, sine.Round(kDigits)) << j;
    EXPECT_EQ(table[j].valueLo, (sine - sine.Round(kDigits)).Round(24, lowRounding)) << j;
  }
}

TEST(TrigTables, HoldTheSine) {
  ExpectSineRows(VecMathSinTurnTable_32f, std::sqrt(2.0), MPFR_RNDN);
  ExpectSineRows(VecMathSinTurnTable_64f, 1.5, MPFR_RNDZ);
  ExpectSineRows(VecMathSinCosPi32Table, 1.5, MPFR_RNDN);
  EXPECT_TRUE(SameBits(VecMathSinTurnTable_32f[32], {-0x1.2bec34p-2f, 1, 0x1.6a09e6p-1f, 0x1.9fcef4p-27f}));
  EXPECT_TRUE(SameBits(VecMathSinTurnTable_64f[64], {0x1.a827999fcef32p-3, 0.5, 0x1.6a09e667f3bcdp-1, -0x1.bdd34p-55}));
  EXPECT_TRUE(SameBits(VecMathSinCosPi32Table[8], {0x1.a827999fcef32p-3, 0.5, 0x1.6a09e667f3bcdp-1, -0x1.bdd342p-55}));
  EXPECT_TRUE(SameBits(VecMathSinCosPi32Table[48], {-0.0, -0.0, -1, 0}));
}

TEST(TrigTables, HoldTheArcTangent) {
  for (int j = 0; j < 32; ++j) EXPECT_EQ(VecMathAtanBreakTable_64f[j], Apply(mpfr_atan, j / 4.0).Round()) << j;
  for (int i = 0; i < 114; ++i) {
    // Odd i gives 1.75 and even i 1.25 times a power of two, from 0.15625 at i = 0.
    const Big angle = Apply(mpfr_atan, std::ldexp(i % 2 ? 1.75 : 1.25, i / 2 - 3));
    EXPECT_EQ(VecMathAtan2BreakpointTable[i].hi, angle.Round(26)) << i;
    EXPECT_EQ(VecMathAtan2BreakpointTable[i].lo, (angle - angle.Round(26)).Round()) << i;
  }
}

}  // namespace
}  // namespace vek::test

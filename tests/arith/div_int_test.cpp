/*
 * Checks the integer divisions, real and complex, against quotients formed in wide integer
 * arithmetic. Ratio holds the reference value, and the sweep helpers turn it into a per-element
 * oracle for generated arrays over a list of scale factors. Where a function may send a tie either
 * way, ExpectNearest accepts both neighbours; where the result carries the error of a rounded
 * factor, the oracle repeats that floating-point calculation. The two-array functions take the
 * divisor before the dividend, so their oracles do too.
 */
#include <gtest/gtest.h>

#include "tests/support/exact.h"
#include "tests/support/fp_state.h"
#include "tests/support/sweep.h"
#include "veks/div.h"

namespace vek::test {
namespace {

const SweepOptions kBrief{.anyByteOffset = true, .allowWarnings = true, .offsetsPerLength = 1};
constexpr VekRoundingMode kModes[] = {vekRoundingTowardZero, vekRoundingNearestEven, vekRoundingHalfAwayFromZero};
constexpr uint32_t kRoundings[] = {mxcsr::kNearest, mxcsr::kDownward, mxcsr::kUpward, mxcsr::kTowardZero};

// n/d·2^-scaleFactor. Beyond ±70 the scale factor changes nothing more.
struct Ratio {
  // Both stay integers, so nothing is lost before the single rounding in Rounded. For 7/2 they are
  // 56 and 2 at scale factor -3, and 7 and 16 at 3.
  Exact n, d;

  // A negative factor enlarges the dividend and a positive one the divisor, so no bits are shifted
  // out. The clamp has to come before the negation, because -INT_MIN overflows.
  Ratio(Exact dividend, Exact divisor, int scaleFactor)
      : n(dividend * (Exact{1} << -std::clamp(scaleFactor, -70, 0))),
        d(divisor * (Exact{1} << std::clamp(scaleFactor, 0, 70))) {}

  template <class T>
  T Rounded(VekRoundingMode mode = vekRoundingNearestEven) const {
    return d == 0 ? Scaled<T>(n, INT_MIN) : Saturated<T>(RoundedQuotient(n, d, mode));
  }

  // Whether got is the rounded ratio or, within `relative` of a tie, the other neighbour.
  template <class T>
  bool Allows(T got, long double relative) const {
    if (got == Rounded<T>()) return true;
    if (d == 0) return false;
    const long double ratio = static_cast<long double>(n) / d;
    // With relative 0 only a tie has two accepted answers: for 5/2 both 2 and 3 lie exactly 0.5
    // away. A positive value extends this to ratios so close to a tie that an inexact quotient may
    // land on its other side.
    return std::abs(got - ratio) - 0.5L <= relative * std::abs(ratio);
  }
};

template <class T>
std::vector<int> ScaleFactorsFor() {
  constexpr int kBits = 8 * sizeof(T);
  // Some tests pick single entries by value, such as -6, -5 and 1, so removing one of these drops
  // the sweep or the margin tied to it without any failure.
  return {INT_MIN, -2 * kBits, 1 - 2 * kBits, 2 - 2 * kBits, 3 - 2 * kBits, -6,     -5, -4, -1,
          0,       1,          kBits - 1,     kBits,         kBits + 1,     INT_MAX};
}

template <class T>
using Division = VekResult (*)(const T*, const T*, T*, int, int);

template <class T>
void SweepDivision(Division<T> outOfPlace, VekResult (*inPlace)(const T*, T*, int, int)) {
  for (int sf : ScaleFactorsFor<T>()) {
    SCOPED_TRACE(sf);
    const auto quotient = [=](T d, T n) { return Ratio(n, d, sf).Rounded<T>(); };
    SWEEP_WITH(kBrief, outOfPlace, quotient, In(), In(), Out(), Len(), sf);
    if (sf == -6) SWEEP_WITH(kBrief, inPlace, quotient, In(), InOut(), Len(), sf);
  }
}

TEST(DivInt, UnsignedIsExact) {
  SweepDivision(veksDiv_8u_Sfs, veksDiv_8u_ISfs);
  SweepDivision(veksDiv_16u_Sfs, veksDiv_16u_ISfs);
}

// For the divisions that may round a tie either way: divide(divisors, dividends, dst, len) on many mixed operands.
template <class T, class Dividend = T>
void ExpectNearest(int sf, long double relative, auto divide, Generator<T> divisor = Mixed<T>,
                   Generator<Dividend> dividend = Mixed<Dividend>) {
  for (int len : {1, 7, 4099}) {
    const GuardedArray<T> d(Generate(len, divisor, 1)), got(len);
    const GuardedArray<Dividend> n(Generate(len, dividend, 2));
    const bool hasZero = std::count(d.begin(), d.end(), 0) > 0;
    // The warning has to appear exactly when a generated divisor is zero; a missing one fails as
    // much as a needless one.
    EXPECT_EQ(divide(d.data(), n.data(), got.data(), len), hasZero ? vekResultZeroDivisorMet : vekResultOk);
    for (int i = 0; i < len; ++i)
      ASSERT_TRUE(Ratio(n[i], d[i], sf).Allows(got[i], relative))
          << n[i] << '/' << d[i] << " at " << sf << " gave " << got[i];
  }
}

TEST(DivInt, SignedIsExactButForTies) {
  for (int sf : ScaleFactorsFor<int16_t>()) {
    ExpectNearest<int16_t>(sf, sf == -5 ? 0x1p-21 : 0, [=](auto... arrays) { return veksDiv_16s_Sfs(arrays..., sf); });
    // Outside -5 to 15 ties must go to even as well, so this sweep can demand equality.
    if (sf < -5 || sf > 15)
      SWEEP_WITH(
          kBrief, veksDiv_16s_ISfs, [=](int16_t d, int16_t n) { return Ratio(n, d, sf).Rounded<int16_t>(); }, In(),
          InOut(), Len(), sf);
  }
  for (int sf : ScaleFactorsFor<int32_t>()) {
    ExpectNearest<int32_t>(sf, sf < -20 ? 0x1p-53 : 0, [=](auto... arrays) { return veksDiv_32s_Sfs(arrays..., sf); });
    if (sf >= -20)
      SWEEP_WITH(
          kBrief, veksDiv_32s_ISfs, [=](int32_t d, int32_t n) { return Ratio(n, d, sf).Rounded<int32_t>(); }, In(),
          InOut(), Len(), sf);
  }
  for (int sf : {INT_MIN, -30, -29, -3, 0, 1, 16, 31, 32, INT_MAX})
    ExpectNearest<int16_t, int32_t>(sf, 0, [=](auto... arrays) { return veksDiv_32s16s_Sfs(arrays..., sf); });

  // The exact ratio is 644245094.5 plus about 2.3e-10. Doubles of this size are 2^-23 apart, about
  // 1.2e-7, so the excess vanishes and the apparent tie goes to the even 644245094, not to
  // 644245095. The 2^-53 margin above exists for such operands.
  int32_t n = 1288490186, d = 2147483643;
  veksDiv_32s_ISfs(&d, &n, 1, -30);
  EXPECT_EQ(n, 644245094);
}

TEST(DivInt, TiesOf32s16sDependOnTheGroup) {
  // The quotients are about 5.79, then -5.5, 3.5 and about 0.54, so only the middle two are ties.
  const int16_t d[] = {28, -20, 6, -28};
  const int32_t n[] = {162, 110, 21, -15};
  for (int offset : {0, 1, 2}) {
    const GuardedArray<int16_t> dst(4, AtOffset(offset));
    EXPECT_EQ(veksDiv_32s16s_Sfs(d, n, dst.data(), 4, 0), vekResultOk);
    // Only -5.5 moves with the destination's offset, to -5 at offset 0 and to the even -6
    // otherwise. An element-wise oracle cannot predict this, hence the use of ExpectNearest for
    // this function.
    EXPECT_EQ(dst.Values(), (std::vector<int16_t>{6, offset == 0 ? int16_t{-5} : int16_t{-6}, 4, 1}));
  }
  int16_t q;
  // A single element follows the caller's rounding mode: 162/28, about 5.79, is cut to 5 here but
  // gave 6 above.
  RunUnderMxcsr(mxcsr::kMasks | mxcsr::kTowardZero, [&] { veksDiv_32s16s_Sfs(d, n, &q, 1, 0); });
  EXPECT_EQ(q, 5);
  EXPECT_EQ(veksDiv_32s16s_Sfs(d, nullptr, &q, 0, 0), vekResultNullPointer);
  EXPECT_EQ(veksDiv_32s16s_Sfs(d, n, &q, 0, 0), vekResultBadLength);
}

TEST(DivInt, Reversed) {
  for (uint16_t val : {0, 7, 100, 65535}) {
    // Every dividend is val, so the dividend array is ignored here; it is filled with val only for
    // ExpectNearest to form the ratios.
    const auto divide = [=](auto* src, auto*, auto* dst, int len) { return veksDivCRev_16u(src, val, dst, len); };
    ExpectNearest<uint16_t, uint16_t>(0, 0, divide, Mixed<uint16_t>, [=](Random&) { return val; });
  }
  // 2^15 over anything but 2^16 is no tie.
  const auto quotient = [](uint16_t d) { return Ratio(32768, d, 0).Rounded<uint16_t>(); };
  // A tie 2^15/d = k + 1/2 would need 2^16 = d(2k + 1). The only odd factor of 2^16 is 1, so d
  // would be 65536, which uint16_t cannot hold, and equality can be demanded.
  SWEEP_WITH(kBrief, veksDivCRev_16u_I, quotient, uint16_t{32768}, InOut(), Len());
}

TEST(DivInt, EveryPairOfBytes) {
  constexpr int kPairs = 1 << 16;
  std::vector<uint8_t> n(kPairs), d(kPairs), got(kPairs), want(kPairs);
  // Each run of 256 entries shares the divisor i >> 8 and goes through every dividend. The
  // constant-divisor loop below depends on this layout.
  for (int i = 0; i < kPairs; ++i) n[i] = i, d[i] = i >> 8;
  // For nonzero divisors the range ends where nothing more can change: at -16 the smallest nonzero
  // quotient, 1/255, becomes 257 and saturates, and at 9 the largest is 255/512, which every mode
  // takes to 0.
  for (int sf = -16; sf <= 9; ++sf) {
    for (VekRoundingMode mode : kModes) {
      for (int i = 0; i < kPairs; ++i) want[i] = Ratio(n[i], d[i], sf).Rounded<uint8_t>(mode);
      EXPECT_EQ(veksDiv_Round_8u_Sfs(d.data(), n.data(), got.data(), kPairs, mode, sf), vekResultZeroDivisorMet);
      EXPECT_TRUE(SameValues(got, want)) << sf << " in mode " << mode;
      if (mode != vekRoundingNearestEven) continue;
      veksDiv_8u_Sfs(d.data(), n.data(), got.data(), kPairs, sf);
      EXPECT_TRUE(SameValues(got, want)) << sf;
      // Starts at 1 because a zero constant is an error. The first 256 results remain from the
      // call above, so the whole array can still be compared.
      for (int val = 1; val < 256; ++val) veksDivC_8u_Sfs(n.data(), val, &got[256 * val], 256, sf);
      EXPECT_TRUE(SameValues(got, want)) << sf << " by a constant";
    }
  }
}

// The estimate is at its most fragile on a tie and just beside one.
TEST(DivInt, TiesOf16uForEveryDivisor) {
  Random random;
  for (int sf = -4; sf <= 15; ++sf) {
    std::vector<uint16_t> n, d, want;
    for (int divisor = 1; divisor <= UINT16_MAX; ++divisor) {
      // A dividend step of unit raises the quotient by one, and tie lies half a step past a whole
      // quotient. At scale factor 0 a draw of 20 gives 3.5·6 = 21 for divisor 6, an exact tie, and
      // 2.5·7 = 17.5 for divisor 7, which lround makes 18, just beside one.
      const double unit = std::ldexp(divisor, sf), tie = (std::floor(random() % 65536 / unit) + 0.5) * unit;
      if (tie > UINT16_MAX) continue;
      d.push_back(divisor), n.push_back(std::lround(tie));
      want.push_back(Ratio(n.back(), divisor, sf).Rounded<uint16_t>());
    }
    EXPECT_EQ(veksDiv_16u_ISfs(d.data(), n.data(), n.size(), sf), vekResultOk);
    EXPECT_TRUE(SameValues(n, want)) << sf;
  }
}

template <class T>
void ExpectWarningOnlyForAZero(Division<T> divide) {
  constexpr int kLen = 29;
  const auto dividends = Generate(kLen, Uniform<T>(0, 9));
  const GuardedArray<T> dst(kLen, AtOffset(4));
  for (int sf : {-100, -10, 0, 100}) {
    for (int zeroAt = 0; zeroAt < kLen; ++zeroAt) {
      auto divisors = Generate(kLen, Uniform<T>(1, 9));
      divisors[zeroAt] = {};
      EXPECT_EQ(divide(divisors.data(), dividends.data(), dst.data(), kLen, sf), vekResultZeroDivisorMet);
      // Length 0 is an error, so the prefix check needs zeroAt of at least 1. That prefix ends
      // just before the zero, and a warning for it would mean that elements past the length were
      // examined.
      if (zeroAt == 0) continue;
      EXPECT_EQ(divide(divisors.data(), dividends.data(), dst.data(), zeroAt, sf), vekResultOk);
    }
  }
}

TEST(DivInt, ZeroDivisorWarns) {
  ExpectWarningOnlyForAZero(veksDiv_8u_Sfs);
  ExpectWarningOnlyForAZero(veksDiv_16u_Sfs);
  ExpectWarningOnlyForAZero(veksDiv_16sc_Sfs);
}

template <class T>
void SweepRounded(auto outOfPlace, auto inPlace) {
  constexpr int kLen = 2000;
  const auto d = Generate<T>(kLen, Mixed<T>, 1), n = Generate<T>(kLen, Mixed<T>, 2);
  std::vector<T> got(kLen), want(kLen);
  for (VekRoundingMode mode : kModes) {
    for (int sf : ScaleFactorsFor<T>()) {
      SCOPED_TRACE(Describe(sf) + " in mode " + Describe(int{mode}));
      const auto quotient = [=](T divisor, T dividend) { return Ratio(dividend, divisor, sf).Rounded<T>(mode); };
      if (sf == 1) SWEEP_WITH(kBrief, outOfPlace, quotient, In(), In(), Out(), Len(), mode, sf);
      if (sf == -6) SWEEP_WITH(kBrief, inPlace, quotient, In(), InOut(), Len(), mode, sf);
      std::transform(d.begin(), d.end(), n.begin(), want.begin(), quotient);
      // The expected quotients do not depend on the caller's rounding mode, so each setting must
      // reproduce want. The expected warning relies on the 2000 generated divisors containing a
      // zero.
      for (uint32_t rounding : kRoundings) {
        RunUnderMxcsr(mxcsr::kMasks | rounding, [&] {
          EXPECT_EQ(outOfPlace(d.data(), n.data(), got.data(), kLen, mode, sf), vekResultZeroDivisorMet);
        });
        EXPECT_TRUE(SameValues(got, want)) << rounding;
      }
    }
  }
  for (int mode : {-1, 3}) {
    EXPECT_EQ(inPlace(d.data(), got.data(), 0, static_cast<VekRoundingMode>(mode), 0), vekResultBadLength);
    EXPECT_EQ(inPlace(d.data(), got.data(), 1, static_cast<VekRoundingMode>(mode), 0), vekResultUnsupportedRounding);
  }
}

TEST(DivRound, IsExactInEveryModeOfTheCaller) {
  SweepRounded<uint8_t>(veksDiv_Round_8u_Sfs, veksDiv_Round_8u_ISfs);
  SweepRounded<uint16_t>(veksDiv_Round_16u_Sfs, veksDiv_Round_16u_ISfs);
  SweepRounded<int16_t>(veksDiv_Round_16s_Sfs, veksDiv_Round_16s_ISfs);
}

template <class T>
void SweepConstants(VekResult (*outOfPlace)(const T*, T, T*, int, int), VekResult (*inPlace)(T, T*, int, int),
                    std::vector<T> values, auto oracle, const std::vector<int>& scaleFactors) {
  for (T val : values) {
    for (int sf : scaleFactors) {
      SCOPED_TRACE(Describe(val) + " at " + Describe(sf));
      const auto quotient = [=](T x) -> T { return oracle(x, val, sf); };
      SWEEP_WITH(kBrief, outOfPlace, quotient, In(), val, Out(), Len(), sf);
      if (sf == 0) SWEEP(inPlace, quotient, val, InOut(), Len(), sf);
    }
  }
  // Unlike a zero in a divisor array, a zero constant is an error that leaves the data untouched.
  // The length is checked before it. values must not be empty.
  T x = values[0];
  EXPECT_EQ(inPlace(T{}, &x, 0, 0), vekResultBadLength);
  for (int sf : {-100, 0, 100}) EXPECT_EQ(inPlace(T{}, &x, 1, sf), vekResultZeroDivisor);
  EXPECT_TRUE(SameBits(x, values[0]));
}

TEST(DivInt, Constant) {
  const auto exact = [](uint8_t x, uint8_t val, int sf) { return Ratio(x, val, sf).Rounded<uint8_t>(); };
  // Models the quotient as one multiplication by the single-precision factor 2^-sf / val, whose
  // own rounding can push a tie to either side. The clamp keeps that factor finite.
  const auto byFactor = []<class T>(T x, T val, int sf) {
    return Saturated<T>(static_cast<Exact>(std::nearbyint(x * (std::ldexp(1.0f, -std::clamp(sf, -70, 70)) / val))));
  };
  SweepConstants(veksDivC_8u_Sfs, veksDivC_8u_ISfs, {14}, exact, {INT_MIN, 0, 1, INT_MAX});
  SweepConstants(veksDivC_16u_Sfs, veksDivC_16u_ISfs, {1, 14, 65535}, byFactor, ScaleFactorsFor<uint16_t>());
  SweepConstants(veksDivC_16s_Sfs, veksDivC_16s_ISfs, {-1, 14, INT16_MIN}, byFactor, ScaleFactorsFor<int16_t>());

  // These are 6.5 and -2046.5 times 14. The float nearest to 1/14 is slightly too large, so both
  // products end up beyond the tie and give 7 and -2047, where exact ties to even would give 6 and
  // -2046.
  std::vector<int16_t> ties = {91, -28651};
  veksDivC_16s_ISfs(14, ties.data(), 2, 0);
  EXPECT_EQ(ties, (std::vector<int16_t>{7, -2047}));
}

// Now and then the number whose squared magnitude does not fit 32 bits.
Vek16sc ComplexOperand(Random& random) { return random() % 8 ? Mixed<Vek16sc>(random) : Vek16sc{INT16_MIN, INT16_MIN}; }

// x/v as part(numerator, |v|²) of each part.
Vek16sc ComplexQuotient(Vek16sc x, Vek16sc v, auto part) {
  // Multiplying by the conjugate of v gives (ac + bd) + (bc - ad)i over c² + d². The sums reach
  // 2^31, hence int64_t. A zero v gives zero in both parts, whereas the real divisions saturate.
  const int64_t a = x.re, b = x.im, c = v.re, d = v.im, m = c * c + d * d;
  return m == 0 ? Vek16sc{} : Vek16sc{part(a * c + b * d, m), part(b * c - a * d, m)};
}

Vek16sc QuotientInDoubles(Vek16sc x, Vek16sc v, int sf) {
  return ComplexQuotient(x, v, [=](int64_t n, int64_t m) -> int16_t {
    // The order matters: 2^-sf / m is rounded first and then multiplied by n, so dividing n by m
    // instead could settle near-ties differently.
    return std::nearbyint(std::clamp(n * (std::ldexp(1, -std::clamp(sf, -70, 70)) / m), -32768.0, 32767.0));
  });
}

TEST(DivComplexInt, TwoVectors) {
  for (int sf : {INT_MIN, -46, -45, -33, -17, -5, 0, 1, 15, 16, 32, 33, INT_MAX}) {
    const auto quotient = [=](Vek16sc v, Vek16sc x) { return QuotientInDoubles(x, v, sf); };
    SWEEP_WITH(kBrief, veksDiv_16sc_Sfs, quotient, In(ComplexOperand), In(ComplexOperand), Out(), Len(), sf);
    if (sf == 0) SWEEP_WITH(kBrief, veksDiv_16sc_ISfs, quotient, In(), InOut(), Len(), sf);
  }
  Vek16sc x{1, 0}, v{32767, 1};
  veksDiv_16sc_ISfs(&v, &x, 1, -33);
  EXPECT_EQ(x.im, -8);
}

TEST(DivComplexInt, Constant) {
  const std::vector<Vek16sc> values = {{3, 7}, {8, 0}, {-20001, 12345}, {0, INT16_MIN}, {INT16_MIN, INT16_MIN}};
  SweepConstants(veksDivC_16sc_Sfs, veksDivC_16sc_ISfs, values, QuotientInDoubles, {-16, 0, 1, 15, 16, INT_MAX});
  // At these scale factors no quotient by these constants is a tie.
  const auto exact = [](Vek16sc x, Vek16sc v, int sf) {
    return ComplexQuotient(x, v, [=](int64_t n, int64_t m) { return Ratio(n, m, sf).Rounded<int16_t>(); });
  };
  // For v = {-32768, -32768} each numerator is a multiple of 2^15 over 2^31, so a scale of 2^17
  // already makes the quotient whole. For the other constants it likewise cancels the power of two
  // in |v|² and leaves an odd denominator, which cannot produce a half.
  SweepConstants(veksDivC_16sc_Sfs, veksDivC_16sc_ISfs, values, exact, {-17, -21, -30, -45, -46, -2000, INT_MIN});

  // 14000·3 equals 6000·7, so the imaginary numerator is exactly 0 and must stay 0 under a scale
  // of 2^60, while the real part, 2000, saturates.
  Vek16sc x{6000, 14000};
  veksDivC_16sc_ISfs({3, 7}, &x, 1, -60);
  EXPECT_TRUE(SameValue(x, Vek16sc{32767, 0}));
}

}  // namespace
}  // namespace vek::test

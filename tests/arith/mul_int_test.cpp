/*
 * Checks the scaled, saturating integer products, the 64-bit multiplications and divisions by a
 * constant, and the conversions of float products to 16 bits. ScaledProduct forms the exact
 * product and rounds it once, and the sweeps compare it with each function over generated operands
 * and scale factors. Functions that keep fewer bits get an oracle with the same loss, and
 * hand-picked operands pin the cases where this shows. Further tests fix the influence of the
 * caller's rounding mode and the order of error checks.
 */
#include <gtest/gtest.h>

#include "tests/support/exact.h"
#include "tests/support/fp_state.h"
#include "tests/support/sweep.h"
#include "veks/div.h"
#include "veks/mul.h"

namespace vek::test {
namespace {

const SweepOptions kBrief{.anyByteOffset = true, .offsetsPerLength = 1};
// For the 64-bit functions the sweep's own error checks are switched off; the Errors test calls
// them with bad arguments instead.
const SweepOptions kUnsignedLength{.anyByteOffset = true, .checkErrors = false, .offsetsPerLength = 1};
constexpr uint32_t kRoundings[] = {mxcsr::kNearest, mxcsr::kDownward, mxcsr::kUpward, mxcsr::kTowardZero};

template <class Dst, class A, class B>
Dst ScaledProduct(A a, B b, int scaleFactor) {
  if constexpr (ComplexElement<Dst>) {
    // Both products are summed exactly before scaling, so each part is rounded only once. With
    // 32-bit parts at their minimum the sum reaches 2^63, one past INT64_MAX, hence Exact.
    return {Scaled<Part<Dst>>(Exact{a.re} * b.re - Exact{a.im} * b.im, scaleFactor),
            Scaled<Part<Dst>>(Exact{a.re} * b.im + Exact{a.im} * b.re, scaleFactor)};
  } else {
    return Scaled<Dst>(Exact{a} * b, scaleFactor);
  }
}

// Now and then with every part at the minimum, which makes the largest product.
template <class T>
T Operand(Random& random) {
  // For unsigned types this minimum is 0, so there one draw in eight is a zero operand.
  constexpr Part<T> kMin = std::numeric_limits<Part<T>>::min();
  if (random() % 8) return Mixed<T>(random);
  if constexpr (ComplexElement<T>) return {kMin, kMin};
  if constexpr (!ComplexElement<T>) return kMin;
}

template <class T>
std::vector<int> ScaleFactorsFor() {
  constexpr int kBits = 8 * sizeof(Part<T>);
  auto factors = ScaleFactors(kBits, 2 * kBits - 1);
  factors.insert(factors.end(), {kBits - 1, kBits, kBits + 1, 2 * kBits + 1});
  return factors;
}

template <class T>
void SweepVectors(VekResult (*outOfPlace)(const T*, const T*, T*, int, int),
                  VekResult (*inPlace)(const T*, T*, int, int)) {
  for (int sf : ScaleFactorsFor<T>()) {
    SCOPED_TRACE(sf);
    const auto product = [=](T a, T b) {
      // The 32s product keeps 53 bits.
      if constexpr (std::same_as<T, int32_t>)
        return Scaled<T>(static_cast<Exact>(static_cast<double>(int64_t{a} * b)), sf);
      return ScaledProduct<T>(a, b, sf);
    };
    SWEEP_WITH(kBrief, outOfPlace, product, In(Operand<T>), In(Operand<T>), Out(), Len(), sf);
    if (sf == 5) SWEEP(inPlace, product, In(), InOut(), Len(), sf);
  }
}

template <class T>
void SweepConstants(VekResult (*outOfPlace)(const T*, T, T*, int, int), VekResult (*inPlace)(T, T*, int, int),
                    std::vector<T> values) {
  for (T val : values) {
    for (int sf : ScaleFactorsFor<T>()) {
      SCOPED_TRACE(Describe(val) + " at " + Describe(sf));
      const auto product = [=](T x) { return ScaledProduct<T>(x, val, sf); };
      SWEEP_WITH(kBrief, outOfPlace, product, In(Operand<T>), val, Out(), Len(), sf);
      if (sf == 5) SWEEP_WITH(kBrief, inPlace, product, val, InOut(), Len(), sf);
    }
  }
}

TEST(MulInt, TwoVectors) {
  SweepVectors(veksMul_8u_Sfs, veksMul_8u_ISfs);
  SweepVectors(veksMul_16u_Sfs, veksMul_16u_ISfs);
  SweepVectors(veksMul_16s_Sfs, veksMul_16s_ISfs);
  SweepVectors(veksMul_32s_Sfs, veksMul_32s_ISfs);
  SweepVectors(veksMul_16sc_Sfs, veksMul_16sc_ISfs);
  SweepVectors(veksMul_32sc_Sfs, veksMul_32sc_ISfs);
  const auto unscaled = [](int16_t a, int16_t b) { return Saturated<int16_t>(a * b); };
  SWEEP(veksMul_16s, unscaled, In(), In(), Out(), Len());
  SWEEP(veksMul_16s_I, unscaled, In(), InOut(), Len());
  SWEEP(
      veksMulC_16s_I, [=](int16_t x) { return unscaled(x, -7); }, int16_t{-7}, InOut(), Len());
}

TEST(MulInt, Constant) {
  SweepConstants(veksMulC_8u_Sfs, veksMulC_8u_ISfs, {0, 1, 2, 255});
  SweepConstants(veksMulC_16u_Sfs, veksMulC_16u_ISfs, {1, 32768, 65535});
  SweepConstants(veksMulC_16s_Sfs, veksMulC_16s_ISfs, {0, 1, -3, INT16_MIN});
  SweepConstants(veksMulC_32s_Sfs, veksMulC_32s_ISfs, {1, 236457507, INT32_MIN});
  SweepConstants(veksMulC_16sc_Sfs, veksMulC_16sc_ISfs, {{3, -5}, {32767, INT16_MIN}, {INT16_MIN, INT16_MIN}});
  SweepConstants(veksMulC_32sc_Sfs, veksMulC_32sc_ISfs, {{3, -5}, {INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MIN}});
}

TEST(MulInt, EveryPairOfBytes) {
  constexpr int kPairs = 1 << 16;
  std::vector<uint8_t> a(kPairs), b(kPairs), got(kPairs), want(kPairs);
  for (int i = 0; i < kPairs; ++i) a[i] = i, b[i] = i >> 8;
  // The range passes the point where nothing more changes at both ends: at -9 any nonzero product
  // is at least 512 and saturates, and at 17 the largest, 65025/131072, rounds to 0.
  for (int sf = -9; sf <= 17; ++sf) {
    for (int i = 0; i < kPairs; ++i) want[i] = ScaledProduct<uint8_t>(a[i], b[i], sf);
    EXPECT_EQ(veksMul_8u_Sfs(a.data(), b.data(), got.data(), kPairs, sf), vekResultOk);
    EXPECT_TRUE(SameValues(got, want)) << sf;
  }
}

TEST(MulInt, Widening) {
  // Aligned arrays of the first length are cached, and of the others streamed.
  const SweepOptions streaming{
      .moreLengths = {8 * 32769 - 1, 8 * 32769 + 5}, .anyByteOffset = true, .offsetsPerLength = 1};
  SWEEP(
      veksMul_8u16u, [](uint8_t a, uint8_t b) { return a * b; }, In(), In(), Out(), Len());
  SWEEP_WITH(
      streaming, veksMul_16s32f, [](int16_t a, int16_t b) { return static_cast<float>(a * b); }, In(), In(), Out(),
      Len());
  for (int sf : ScaleFactors(31, 30)) {
    const auto product = [=](int16_t a, int16_t b) { return ScaledProduct<int32_t>(a, b, sf); };
    SWEEP_WITH(sf == 1 ? streaming : kBrief, veksMul_16s32s_Sfs, product, In(), In(), Out(), Len(), sf);
  }
  for (int sf : ScaleFactorsFor<int16_t>()) {
    const auto product = [=](uint16_t a, int16_t b) { return ScaledProduct<int16_t>(a, b, sf); };
    SWEEP_WITH(kBrief, veksMul_16u16s_Sfs, product, In(), In(), Out(), Len(), sf);
  }
}

TEST(MulInt, Products32sRoundToNearestInAnyMode) {
  for (uint32_t rounding : kRoundings) {
    // The first product is 230916.5·2^40 + 1. It needs 58 bits, so a double drops the 1, and the
    // resulting tie goes to the even 230916. The others are 1.5, 2.5 and -1.5 at scale factor 40.
    const int32_t a[] = {1073746315, 3 << 20, 5 << 20, -(3 << 20)}, b[] = {236457507, 1 << 19, 1 << 19, 1 << 19};
    std::vector<int32_t> got(4);
    RunUnderMxcsr(mxcsr::kMasks | rounding, [&] { veksMul_32s_Sfs(a, b, got.data(), 4, 40); });
    EXPECT_EQ(got, (std::vector{230916, 2, 2, -2}));
    // The constant form keeps the whole product, so the 1 above the tie counts and the same
    // operands give 230917.
    veksMulC_32s_Sfs(a, b[0], got.data(), 1, 40);
    EXPECT_EQ(got[0], 230917);
  }
}

TEST(Mul64, IntegerConstant) {
  auto factors = ScaleFactors(63, 126);
  factors.insert(factors.end(), {32, 63, 64, 65, 66, 100});
  for (int64_t val : {0L, 1L, -1L, 3L, 0xffffffffL, 1L << 32, -0x123456789abcdef1L, INT64_MAX, INT64_MIN}) {
    for (int sf : factors) {
      SCOPED_TRACE(Describe(val) + " at " + Describe(sf));
      SWEEP_WITH(
          kUnsignedLength, veksMulC_64s_ISfs, [=](int64_t x) { return ScaledProduct<int64_t>(x, val, sf); }, val,
          InOut(), Len(), sf);
    }
  }
}

// The significands fit in 53 bits, so ldexp yields the constants exactly.
TEST(Mul64, DoubleConstant) {
  // val is significand·2^exponent.
  const struct {
    int64_t significand;
    int exponent, scaleFactor;
  } cases[] = {{1, -1, 0},
               {-0x1999999999999a, -56, 0},
               {1, 0, 0},
               {0, 0, -100},
               {5, 900, 903},
               {0x90000012cd94, -1074, 0},
               {0x90000012cd94, -1074, -1030}};
  for (const auto& c : cases) {
    const auto product = [=](int64_t x) {
      // The exponent moves into the scale factor, so the model never touches the double: 5·2^900
      // at 903 becomes 5 at scale factor 3, or 5x/8. The last case scales a subnormal constant
      // back up to about 9.
      return ScaledProduct<int64_t>(x, c.significand, c.scaleFactor - c.exponent);
    };
    SWEEP_WITH(kUnsignedLength, veksMulC_64f64s_ISfs, product, std::ldexp(c.significand, c.exponent), InOut(), Len(),
               c.scaleFactor);
  }
  // The comma operator returns x after the call has replaced it by the result.
  const auto times = [](double val, int64_t x, int sf) { return veksMulC_64f64s_ISfs(val, &x, 1, sf), x; };
  EXPECT_EQ(times(INFINITY, 5, 0), INT64_MAX);
  EXPECT_EQ(times(NAN, 5, 0), INT64_MIN);
  EXPECT_EQ(times(1e-300, 5, INT_MAX), 0);
  EXPECT_EQ(times(1e300, -5, INT_MIN), INT64_MIN);
}

TEST(Mul64, Division) {
  for (int64_t val : {1L, -1L, 2L, -4096L, INT64_MIN}) {
    for (int sf : {-7, 0, 3}) {
      const auto exact = [=](int64_t x) {
        // Multiplying both sides by 128 keeps the shift non-negative down to sf = -7. At sf = 3
        // the ratio is 128x / 1024val, that is x / 8val.
        return Saturated<int64_t>(RoundedQuotient(Exact{x} * 128, Exact{val} * (1 << (sf + 7))));
      };
      SWEEP_WITH(kUnsignedLength, veksDivC_64s_ISfs, exact, val, InOut(), Len(), sf);
    }
  }
  // An odd divisor has no ties, and these dividends are too small for near-ties.
  for (int64_t val : {3L, -7L, 1000003L})
    SWEEP_WITH(
        kUnsignedLength, veksDivC_64s_ISfs, [=](int64_t x) { return RoundedQuotient(x, val); }, val,
        InOut(Uniform<int64_t>(-1e18, 1e18)), Len(), 0);

  const auto over = [](int64_t x, int64_t val, int sf) { return veksDivC_64s_ISfs(val, &x, 1, sf), x; };
  // The exact quotient ends in .5, and the expected value is its odd lower neighbour, so this
  // division does not always send ties to even. The sweeps above avoid such operands.
  EXPECT_EQ(over(3379535176735, 10, 0), 337953517673);
  EXPECT_EQ(over(INT64_MAX, INT64_MAX, -10), 1024);
  EXPECT_EQ(over(INT64_MAX, 3, INT_MAX), 0);

  std::vector<int64_t> x = {5, -5, 0};
  // A zero divisor here is a warning, and results are still written: the sign of the dividend
  // picks the limit and 0 stays 0, even at a scale factor of 200.
  EXPECT_EQ(veksDivC_64s_ISfs(0, x.data(), 3, 200), vekResultZeroDivisorMet);
  EXPECT_EQ(x, (std::vector<int64_t>{INT64_MAX, INT64_MIN, 0}));
}

TEST(Mul64, Errors) {
  int64_t x = 1;
  for (auto function : {veksMulC_64s_ISfs, veksDivC_64s_ISfs}) {
    // The pointer is checked first, then the length; a constant of 0 does not come before either.
    EXPECT_EQ(function(0, nullptr, 0, 0), vekResultNullPointer);
    EXPECT_EQ(function(0, &x, 0, 0), vekResultBadLength);
  }
  EXPECT_EQ(veksMulC_64f64s_ISfs(1, nullptr, 0, 0), vekResultNullPointer);
}

TEST(MulTo16s, Saturating) {
  for (float val : {1.0f, -0.3f, 4.0f, INFINITY}) {
    for (int sf : {0, 1, -3, 126, INT_MAX, -127, INT_MIN}) {
      // The scale goes into the float factor before any element is multiplied, so the factor may
      // overflow: 4 at -127 is 2^129, which becomes infinity.
      const float factor = std::ldexp(val, -std::clamp(sf, -127, 126));
      const auto product = [=](float x) -> int16_t {
        // Zero times such an overflowed factor would be NaN, yet it must give 0 as long as val
        // itself is finite. With an infinite val it is NaN, and NaN gives 32767.
        if (x == 0 && std::isfinite(val)) return 0;
        return std::isnan(x * factor) ? 32767 : std::nearbyint(std::clamp(x * factor, -32768.0f, 32767.0f));
      };
      SWEEP_WITH(kBrief, veksMulC_32f16s_Sfs, product, In(), val, Out(), Len(), sf);
    }
  }
}

TEST(MulTo16s, Reduced) {
  const auto product = [](float x) -> int16_t {
    // Products below 2^31 in magnitude saturate normally, so x = 40000 gives 32767. Larger ones
    // and NaN fail the comparison and give INT16_MIN whatever their sign, so x = 2e9 gives -32768.
    return std::abs(x * 1.5f) < 0x1p31f ? Saturated<int16_t>(std::llrint(x * 1.5f)) : INT16_MIN;
  };
  SWEEP(veksMulC_Low_32f16s, product, In(), 1.5f, Out(), Len());
}

TEST(MulTo16s, OnlyTheReducedVariantFollowsTheCallersRounding) {
  const float src[] = {2, 3, 5, -3};
  std::vector<int16_t> got(4);
  for (uint32_t rounding : kRoundings) {
    // The halves are 1, 1.5, 2.5 and -1.5, and ties go to even under each of the caller's modes.
    // The reduced variant below gets the same values but rounds them upward, to 1, 2, 3 and -1.
    RunUnderMxcsr(mxcsr::kMasks | rounding, [&] { veksMulC_32f16s_Sfs(src, 1, got.data(), 4, 1); });
    EXPECT_EQ(got, (std::vector<int16_t>{1, 2, 2, -2}));
  }
  RunUnderMxcsr(mxcsr::kMasks | mxcsr::kUpward, [&] { veksMulC_Low_32f16s(src, 0.5f, got.data(), 4); });
  EXPECT_EQ(got, (std::vector<int16_t>{1, 2, 3, -1}));
}

}  // namespace
}  // namespace vek::test

/*
 * Tests arctangent, exponential, logarithm and cube root, in floating point and as scaled
 * integers, against long double formulas. Small oracle functions fix the rounding and saturation
 * of each integer form, and the helper templates run the same checks for two element types. Where
 * an input has no proper result, the tests also fix which element of the array decides the status
 * code. The last two tests cover the logarithm table and a kernel built on it.
 */
#include <optional>

#include "math/kernels.h"
#include "math/ln_table.h"
#include "tests/math/oracles.h"

namespace vek::test {
namespace {

TEST(Transcendental, FloatingPointValues) {
  const auto atan = []<class T>(T x) -> T { return atanl(x); };
  const auto exp = []<class T>(T x) -> T { return expl(x); };
  const auto ln = []<class T>(T x) -> T { return logl(x); };
  SweepUnary(veksArctan_32f, veksArctan_32f_I, atan, WithinUlps{4});
  SweepUnary(veksArctan_64f, veksArctan_64f_I, atan, WithinUlps{4});
  // Within these ranges the results stay finite and normal: e^80 is about 5.5e34 in float, and
  // e^700 about 1e304 in double.
  SweepUnary(veksExp_32f, veksExp_32f_I, exp, WithinUlps{4}, Uniform<float>(-80, 80));
  SweepUnary(veksExp_64f, veksExp_64f_I, exp, WithinUlps{4}, Uniform<double>(-700, 700));
  SweepUnary(veksLn_32f, veksLn_32f_I, ln, WithinUlps{4});
  SweepUnary(veksLn_64f, veksLn_64f_I, ln, WithinUlps{4});
  const auto cbrt = [](float x) -> float { return cbrtl(x); };
  SWEEP(veksCubrt_32f, cbrt, In(), Out(WithinUlps{4}), Len());
}

template <class T>
void ExpectLastElementWarns(VekResult (*ln)(T*, int), VekResult (*exp)(T*, int)) {
  // The vector is taken by value because the functions work in place.
  const auto warning = [](auto function, std::vector<T> values) { return function(values.data(), values.size()); };
  // The last element that deserves a warning decides, not simply the last element: in the next
  // line the final 1 does not cancel the warning for -0.0.
  EXPECT_EQ(warning(ln, {1, 0, -1}), vekResultLogOfNegative);
  EXPECT_EQ(warning(ln, {-1, -0.0, 1}), vekResultLogOfZero);
  EXPECT_EQ(warning(ln, {-kInfinity<T>, kNan<T>}), vekResultLogOfNegative);
  EXPECT_EQ(warning(ln, {-std::numeric_limits<T>::denorm_min()}), vekResultLogOfNegative);
  // A NaN gives no warning, whatever its sign bit.
  EXPECT_EQ(warning(ln, {kNan<T>, -kNan<T>, -std::numeric_limits<T>::signaling_NaN(), kInfinity<T>}), vekResultOk);
  EXPECT_EQ(warning(exp, {1000, -2000}), vekResultUnderflow);
  EXPECT_EQ(warning(exp, {-2000, 1000}), vekResultOverflow);
}

TEST(Transcendental, TheLastElementDecidesTheWarning) {
  ExpectLastElementWarns(veksLn_32f_I, veksExp_32f_I);
  ExpectLastElementWarns(veksLn_64f_I, veksExp_64f_I);
}

TEST(Cubrt, Scaled) {
  for (int scaleFactor : {0, 1, -5}) {
    // At factor -5 the largest root, 1290, becomes about 41285 and saturates; at 0 and 1
    // everything fits.
    const auto oracle = [=](int32_t x) { return Saturated<int16_t>(llrintl(ldexpl(cbrtl(x), -scaleFactor))); };
    SWEEP_WITH(kInBlocks, veksCubrt_32s16s_Sfs, oracle, In(), Out(kWithinOne), Len(), scaleFactor);
  }
  // The sweep allows an error of one, so rounding is pinned here: 2.5 cubed is 15.625, which puts
  // 15 and 16 on either side of the step from 2 to 3.
  const std::vector<int32_t> src = {1000, -1000, 15, 16, INT32_MAX};
  std::vector<int16_t> dst(src.size());
  veksCubrt_32s16s_Sfs(src.data(), dst.data(), src.size(), 0);
  EXPECT_EQ(dst, (std::vector<int16_t>{10, -10, 2, 3, 1290}));
}

constexpr auto kScaledExp = []<class T>(T x, int scaleFactor) {
  const bool moderate = scaleFactor > -5000 && scaleFactor < 5000;
  // For large factors the scale is taken off the exponent first. With x = 12000 and factor 20000,
  // expl(x) alone would overflow the x87 range although the scaled result is 0.
  const long double value = moderate ? ldexpl(expl(x), -scaleFactor) : expl(x - scaleFactor * logl(2));
  // Halves round up. An exponential is never negative, so only the upper end needs a limit, which
  // also catches infinity.
  return static_cast<T>(std::min<long double>(floorl(value + 0.5L), std::numeric_limits<T>::max()));
};

TEST(ScaledExp, IsExactAtEveryScale) {
  std::vector<int16_t> shorts(3000);
  std::iota(shorts.begin(), shorts.end(), -1500);
  std::vector<int32_t> ints(shorts.begin(), shorts.end());
  ints.insert(ints.end(), {INT32_MIN, INT32_MAX});
  std::vector<int> factors = ScaleRange(-34, 34);
  // At factor 2000 the result is near 1 for x about 2000 * ln 2 = 1386, and at -2000 for x about
  // -1386. The inputs from -1500 to 1499 therefore reach the interesting part even there.
  factors.insert(factors.end(), {127, 128, -128, 900, -900, 1050, -1050, 2000, -2000});
  ExpectScaled(veksExp_16s_Sfs, shorts, factors, kScaledExp);
  ExpectScaled(veksExp_32s_Sfs, ints, factors, kScaledExp);
  SweepScaled(veksExp_16s_Sfs, veksExp_16s_ISfs, {-2, 17}, kScaledExp);
  SweepScaled(veksExp_32s_Sfs, veksExp_32s_ISfs, {3, -32}, kScaledExp);
}

// Results that saturate or come to 0, beyond the tables and within, raise no invalid: alone, as in a call of one
// element, and together.
template <class T>
void ExpectSaturatesQuietly(VekResult (*exp)(const T*, T*, int, int), VekResult (*inPlace)(T*, int, int)) {
  constexpr T kMin = std::numeric_limits<T>::min(), kMax = std::numeric_limits<T>::max();
  const std::vector<T> values = {0, 1, 11, 30, 50, 100, 1000, kMax, -1, -30, -1000, kMin};
  for (int scaleFactor : {31, 32, 64, 127, -17, -31, -40, -100, 1000, -1000, 2000, -2000}) {
    std::vector<T> want(values.size()), got(values.size());
    for (size_t i = 0; i < values.size(); ++i) want[i] = kScaledExp(values[i], scaleFactor);
    for (size_t i = 0; i < values.size(); ++i) {
      T x = values[i], y = 0;
      // Unlike the floating-point exponential, the scaled one returns vekResultOk when it
      // saturates or comes to 0. This call goes first, because the in-place one below overwrites
      // x.
      EXPECT_EQ(ResultAndFlags([&] { return exp(&x, &y, 1, scaleFactor); }, mxcsr::kInvalidFlag),
                std::pair(vekResultOk, 0u))
          << x << " at " << scaleFactor;
      EXPECT_EQ(ResultAndFlags([&] { return inPlace(&x, 1, scaleFactor); }, mxcsr::kInvalidFlag),
                std::pair(vekResultOk, 0u))
          << values[i] << " in place at " << scaleFactor;
      EXPECT_EQ(y, want[i]);
      EXPECT_EQ(x, want[i]);
    }
    EXPECT_EQ(
        ResultAndFlags([&] { return exp(values.data(), got.data(), values.size(), scaleFactor); }, mxcsr::kInvalidFlag),
        std::pair(vekResultOk, 0u))
        << scaleFactor;
    EXPECT_EQ(got, want);
  }
}

TEST(ScaledExp, SaturatesWithoutInvalid) {
  ExpectSaturatesQuietly(veksExp_16s_Sfs, veksExp_16s_ISfs);
  ExpectSaturatesQuietly(veksExp_32s_Sfs, veksExp_32s_ISfs);
}

int16_t ShortLn(int16_t x, int scaleFactor) {
  // Inputs below 1 give the minimum at every scale. The clamp lets INT_MIN be negated without
  // changing a result: at 2^40 even ln 2 saturates, and at 2^-40 the largest logarithm, 10.4, is
  // 0.
  return x < 1 ? INT16_MIN : Saturated<int16_t>(llrintl(ldexpl(logl(x), -std::clamp(scaleFactor, -40, 40))));
}
int32_t ShiftedLn(int32_t x, int scaleFactor) {
  // The logarithm is rounded first and then shifted, which drops the remainder: 1600 has the
  // logarithm 7.38, so factor 2 gives 7 >> 2 = 1, not 2. The limit of 40 keeps the shift below the
  // 64 bits of long long; negative factors are not allowed here.
  return x < 1 ? INT32_MIN : llrintl(logl(x)) >> std::min(scaleFactor, 40);
}

TEST(ScaledLn, ThresholdsAndTablesAreExact) {
  // At -15, ln 2 gives 22713 and still fits; at -16 it would be 45426, so every input above 1
  // saturates.
  ExpectScaled(veksLn_16s_Sfs, EveryValue<int16_t>(), {INT_MIN, -16, -15, -14, 0, 1, 2, 3, 4, 5, INT_MAX}, ShortLn);
  std::vector<int32_t> edges = {INT32_MIN, -1, 0, 1, INT32_MAX};
  // The rounded logarithm steps from k - 1 to k at e^(k - 0.5), so these are the last integer
  // before each step and the first after it. For k = 1 the step is at 1.65, between 1 and 2.
  for (int k = 1; k <= 21; ++k) edges.insert(edges.end(), {int(expl(k - 0.5L)), int(expl(k - 0.5L)) + 1});
  ExpectScaled(veksLn_32s_Sfs, edges, {0, 1, 4, 5, 32, INT_MAX}, ShiftedLn);
  SweepScaled(veksLn_16s_Sfs, veksLn_16s_ISfs, {1, -14}, ShortLn);
  SweepScaled(veksLn_32s_Sfs, veksLn_32s_ISfs, {0}, ShiftedLn);
}

template <class T>
void ExpectCloseScaledUp(VekResult (*ln)(const T*, T*, int, int), const std::vector<int>& factors, long double limit) {
  const auto values = Generate<T>(600, Mixed<T>);
  for (int scaleFactor : factors) {
    for (int offset : {0, 1, 4, 12}) {
      const GuardedArray<T> src(values, AtOffset(offset)), other(values.size(), AtOffset(offset));
      // The separate output comes first, since the second pass writes over src.
      for (const auto* dst : {&other, &src}) {
        ln(src.data(), dst->data(), values.size(), scaleFactor);
        const auto got = dst->Values();
        for (size_t i = 0; i < values.size(); ++i) {
          const long double want = std::min(ldexpl(logl(values[i]), -std::max(scaleFactor, -200)), limit);
          if (values[i] < 1) {
            ASSERT_EQ(got[i], std::numeric_limits<T>::min());
          } else {
            // Half a unit is for the rounding to an integer, and the relative term for the error
            // of single precision, which dominates once results are large.
            ASSERT_LE(std::abs(got[i] - want), 0.5 + 4e-7 * want) << values[i] << " at " << scaleFactor;
          }
        }
      }
    }
  }
}

TEST(ScaledLn, ScaledUpInSinglePrecision) {
  ExpectCloseScaledUp(veksLn_16s_Sfs, {-1, -8, -13}, INT16_MAX);
  // The limit is 2^31 - 128, the largest float below 2^31.
  ExpectCloseScaledUp(veksLn_32s_Sfs, {-1, -20, -27, -31, -32, -128, INT_MIN}, 2147483520);
  const auto oracle = [](int16_t x) { return ShortLn(x, -9); };
  SWEEP_WITH(kInBlocks, veksLn_16s_Sfs, oracle, In(), Out(kWithinOne), Len(), -9);

  // The exact value is 2414435.47, but in single precision it is a tie.
  int32_t x = 10;
  veksLn_32s_ISfs(&x, 1, -20);
  EXPECT_EQ(x, 2414436);
  x = 1000;
  // The caller's rounding mode counts here: 2 * ln 1000 is 13.82, which is 14 to nearest but 13
  // toward zero.
  RunUnderMxcsr(mxcsr::kMasks | mxcsr::kTowardZero, [&] { veksLn_32s_ISfs(&x, 1, -1); });
  EXPECT_EQ(x, 13);
}

// ln(x)·2^26 in the single-precision steps that fix its last bits, dividing alone or together with a partner.
int32_t SteppedLn(int32_t x, std::optional<int32_t> partner) {
  const auto reduce = [](float value, int& e) {
    // Brings m to between about 0.707 and 1.414, so that m - 1 stays small. For 10, frexp gives
    // 0.625 and exponent 4, which become 1.25 and 3.
    const float m = std::frexp(value, &e);
    return m < std::bit_cast<float>(0x3f3504f2) ? (--e, 2 * m) : m;
  };
  int e, unused;
  const float m = reduce(x, e), other = reduce(partner.value_or(1), unused) + 1;
  // Multiplying both sides of the fraction by the partner's m + 1 changes nothing in exact
  // arithmetic, but it rounds in other places, so the last bits can differ. The divisor is then
  // the same for both partners, and one division serves them.
  const float t = partner ? ((m - 1) * other) * (1 / ((m + 1) * other)) : (m - 1) / (m + 1);
  float series = 0;
  for (int bits : {0x3e7353da, 0x3e920cca, 0x3ecccd95, 0x3f2aaaaa, 0x40000000})
    series = series * (t * t) + std::bit_cast<float>(bits);
  return std::lrint(series * (t * 0x1p26f) + e * (0x1p26f * std::bit_cast<float>(0x3f317218)));
}

TEST(ScaledLn, AlignedGroupsShareADivision) {
  const auto model = [](const int32_t* src, int32_t* dst, int len, int) {
    // Copied so that a partner can still be read if dst overlaps src.
    const std::vector<int32_t> x(src, src + len);
    const int srcOffset = reinterpret_cast<uintptr_t>(src) % 16, dstOffset = reinterpret_cast<uintptr_t>(dst) % 16;
    // The number of elements before dst reaches a 16-byte boundary: an offset of 4 leaves 12
    // bytes, or 3 elements. A block of 256 elements is 1024 bytes, so the head is the same in each
    // block.
    const int head = (16 - dstOffset) % 16 / 4;
    for (int i = 0; i < len; ++i) {
      const int block = i / 256 * 256, count = std::min(len - block, 256), place = i - block - head;
      // Grouping needs a block of at least 32 elements, equal offsets of src and dst, and a place
      // within a whole group of eight after the head. Elements outside those groups divide alone.
      const bool grouped = count >= 32 && srcOffset == dstOffset && place >= 0 && place < (count - head) / 8 * 8;
      // Flipping bit 2 pairs each element with the one four places away in its group of eight: 0
      // with 4, 3 with 7.
      dst[i] = SteppedLn(x[i], grouped ? std::optional(x[block + head + (place ^ 4)]) : std::nullopt);
    }
  };
  // After the first block, 287 leaves 31 elements, too few to be grouped, and 288 leaves exactly
  // 32.
  const SweepOptions options{.moreLengths = {287, 288, 600}};
  SWEEP_WITH(options, veksLn_32s_Sfs, WholeArrays{model}, In(Uniform<int32_t>(1, 50)), Out(), Len(), -26);
}

TEST(ScaledLn, TheFirstElementDecidesTheWarning) {
  for (int scaleFactor : {0, 7, -3, -15}) {
    for (auto [first, later, warning] :
         {std::tuple(0, -3, vekResultLogOfZero), {-3, 0, vekResultLogOfNegative}, {1, 2, vekResultOk}}) {
      std::vector<int16_t> shorts(301, 5);
      // Both positions hold an offending value except in the last case, and the earlier one
      // decides, the opposite of the floating-point logarithm.
      shorts[70] = first, shorts[300] = later;
      std::vector<int32_t> ints(shorts.begin(), shorts.end());
      EXPECT_EQ(veksLn_16s_ISfs(shorts.data(), shorts.size(), scaleFactor), warning);
      EXPECT_EQ(veksLn_32s_ISfs(ints.data(), ints.size(), scaleFactor), warning);
    }
  }
}

TEST(TableLn, Rows) {
  using Bits = std::array<uint64_t, 3>;
  EXPECT_EQ(std::bit_cast<Bits>(LnKernel64Table[1]),
            (Bits{0x3fef820000000000, 0x3f8fbea8b13c0017, 0x3cdec927b17e4e08}));
  EXPECT_EQ(std::bit_cast<Bits>(LnKernel64Table[32]),
            (Bits{0x3fe5560000000000, 0x3fd9f123f4bf6806, 0x3d36892015f2401b}));
  EXPECT_EQ(std::bit_cast<Bits>(LnKernel64Table[64]),
            (Bits{0x3fe0000000000000, 0x3fe62e42fefa37fd, 0x3d2ef35793c7672e}));
  // In every row hi + lo is minus the logarithm of the reciprocal, so the sum must nearly vanish;
  // row 64, with reciprocal 0.5, holds ln 2. Adding in long double keeps the small lo from being
  // rounded away.
  for (const auto& row : LnKernel64Table) EXPECT_LE(std::abs(logl(row.reciprocal) + row.hi + row.lo), 6e-16);
}

// No export calls this kernel. It stays as the whole double-precision logarithm on the table that the sum of
// logarithms uses; this test holds it to its bound and its codes, so that it can be taken up, or deleted with the test.
TEST(TableLn, ValuesAndCodes) {
  const auto src = Generate<double>(5001, Mixed<double>);
  std::vector<double> dst(src.size());
  LnKernelUnused_64f(src.data(), dst.data(), src.size());
  for (size_t i = 0; i < src.size(); ++i) {
    // A set sign bit gives NaN, for -0.0 too, where logl itself would return minus infinity.
    const long double want = std::signbit(src[i]) ? kNan<double> : logl(src[i]);
    EXPECT_TRUE(SameValue<double>(dst[i], want) || std::abs(dst[i] - want) <= 1e-15 * (1 + std::abs(want))) << src[i];
  }
  const auto code = [](std::vector<double> x) { return LnKernelUnused_64f(x.data(), x.data(), x.size()); };
  // The first offending element decides, and -0.0 counts as negative: here it comes before the 0,
  // while in the next line the 0 comes before the -1.
  EXPECT_EQ(code({1, 2, -0.0, 0}), kLnMetNegative);
  EXPECT_EQ(code({1, 0, -1, 1, -1}), kLnMetZero);
  EXPECT_EQ(code({kNan<double>, kInfinity<double>, 5e-324}), kLnAllPositive);
  // Positive numbers whose bits, joined to those of 2^52, are a signalling NaN's; and subnormals, which take that way.
  std::vector<double> positive = {1.25, 0x1.4p-51, 0x1.0000000000001p-51, 5e-324, 0x1.8p-1040};
  const auto raised = MxcsrAfter(mxcsr::kDefault, [&] { code(positive); });
  EXPECT_FALSE(raised & mxcsr::kInvalidFlag);
}

}  // namespace
}  // namespace vek::test

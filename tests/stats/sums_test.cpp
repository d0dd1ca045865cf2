/*
 * Checks sums and means against exact integer arithmetic and, for real floating-point vectors,
 * against long double. ExactSums reduces a vector to one total for each part, an oracle turns
 * total, length and scale factor into the expected value, and ExpectScaled compares that with the
 * library's result over vectors, factors and placements. The floating-point tests first use small
 * whole numbers, where equality must hold, and then general values within a tolerance. Further
 * tests pin worked examples, result codes and the effect of the order of addition.
 */
#include <climits>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "simd/memory.h"
#include "tests/stats/placements.h"
#include "tests/support/exact.h"
#include "tests/support/repeated.h"
#include "tests/support/values.h"
#include "veks/stats.h"

namespace vek::test {
namespace {

// Gives one total for a real type and two for a complex one, the real part first. With a
// floating-point T each addition is done in floating point and then cut to an integer, so such
// values must be whole and their totals small: ExpectExactSums rounds them before it calls this.
template <class T>
std::vector<Exact> ExactSums(const std::vector<T>& values) {
  std::vector<Exact> sums(kParts<T>);
  for (const T& v : values) {
    if constexpr (ComplexElement<T>) {
      sums[0] += v.re, sums[1] += v.im;
    } else {
      sums[0] += v;
    }
  }
  return sums;
}

// The mean of a 32-bit vector by its own rule, in 128-bit arithmetic.
int32_t Mean32(Exact sum, Exact len, int scaleFactor) {
  // The magnitude is rounded and shifted, and the sign goes back on last, so that negative means
  // mirror positive ones.
  const bool negative = sum < 0;
  const Exact rounded = RoundedQuotient(negative ? -sum : sum, len);
  const auto sign = [&](Exact magnitude) { return Saturated<int32_t>(negative ? -magnitude : magnitude); };
  // A positive factor rounds a second time, halves upward in magnitude: a sum of 3 over 2 elements
  // gives 2, and at factor 1 that becomes (2 + 1) >> 1 = 1. Factor 0 returns early because its
  // rounding term would shift by -1.
  if (scaleFactor >= 0) {
    if (scaleFactor == 0) return sign(rounded);
    return sign(scaleFactor > 100 ? 0 : (rounded + (Exact{1} << (scaleFactor - 1))) >> scaleFactor);
  }
  // From -32 down, a rounded mean of even 1 becomes 2^32 and saturates, while one that rounded to
  // 0 stays 0: {0, 1} has the mean 1/2, which goes to the even 0.
  if (scaleFactor <= -32) return rounded == 0 ? 0 : negative ? INT32_MIN : INT32_MAX;
  // A sum that fits 32 bits is scaled before the division and keeps its fraction; a larger one is
  // divided and rounded first. The sum 2147483650 over 3 at factor -1 gives 715827883 · 2 =
  // 1431655766, where scaling first would give 1431655767.
  if (sum >= INT32_MIN && sum <= INT32_MAX) return Saturated<int32_t>(RoundedQuotient(sum << -scaleFactor, len));
  return sign(rounded << -scaleFactor);
}

// S/len times 2^-scaleFactor, rounded half to even and saturated to T.
template <class T>
T ScaledMean(Exact sum, Exact len, int scaleFactor) {
  // Unlike Mean32, this puts the scale into the numerator or the denominator, so that there is a
  // single rounding.
  if (sum == 0 || scaleFactor > 100) return 0;
  if (scaleFactor >= 0) return Saturated<T>(RoundedQuotient(sum, len << scaleFactor));
  // The shift stops at 60, which is enough to saturate 16 bits: a sum of 1 over fewer than 2^31
  // elements still gives more than 2^29. The negation is done in 64 bits because -INT_MIN does not
  // fit an int.
  return Saturated<T>(RoundedQuotient(sum << std::min<int64_t>(-int64_t{scaleFactor}, 60), len));
}

// Values from -3 to 3 give small totals, which matter for rounding near zero; the long runs of the
// lowest value strain the accumulators instead.
template <class T>
std::vector<std::vector<T>> IntegerVectors() {
  std::vector<std::vector<T>> vectors;
  for (int len : ReductionLengths(80)) vectors.push_back(Generate<T>(len, Mixed<T>, len));
  for (int len : {3, 40}) vectors.push_back(Generate<T>(len, Uniform<T>(-3, 3), len));
  // The lowest value, more often than 65536 times.
  T lowest;
  if constexpr (ComplexElement<T>) lowest = {std::numeric_limits<Part<T>>::min(), std::numeric_limits<Part<T>>::min()};
  if constexpr (!ComplexElement<T>) lowest = std::numeric_limits<T>::min();
  // For 16-bit parts, 65536 · -32768 is exactly -2^31, the lowest 32-bit total, and 70000 of them
  // go past it.
  vectors.push_back(std::vector<T>(65536, lowest));
  vectors.push_back(std::vector<T>(70000, lowest));
  return vectors;
}

// The pairs of 16-bit parts gather in 32-bit lanes, which 2^16 parts of -32768 fill: 2^19 real elements, or 2^18
// complex ones. At that length, one more and twice as many, every sum and mean is still exact.
template <class T>
std::vector<std::vector<T>> LanesFilled() {
  constexpr int kFull = ComplexElement<T> ? 1 << 18 : 1 << 19;
  std::vector<std::vector<T>> vectors;
  for (const int len : {kFull, kFull + 1, 2 * kFull, 2 * kFull + 1}) {
    for (const int16_t v : {INT16_MIN, INT16_MAX}) {
      if constexpr (ComplexElement<T>) {
        vectors.push_back(std::vector<T>(len, T{v, v}));
        // -1 - v turns one 16-bit extreme into the other, so the two parts pull in opposite
        // directions and a carry from one into the other would show.
        vectors.push_back(std::vector<T>(len, T{static_cast<int16_t>(-1 - v), v}));
      } else {
        vectors.push_back(std::vector<T>(len, v));
      }
    }
  }
  // Mixed values at a length that is no multiple of a power of two above 1 add a case that is not
  // constant.
  vectors.push_back(Generate<T>(2 * kFull + 3, Mixed<T>, 3));
  return vectors;
}

// Calls the oracle once for each part of R and factor, and holds the result at each placement to
// that same value, so the outcome may not depend on the address. R is given apart from T because a
// sum may be wider than its elements.
template <class T, class R, class Oracle>
void ExpectScaled(VekResult (*function)(const T*, int, R*, int), const std::vector<std::vector<T>>& vectors,
                  const std::vector<int>& factors, Oracle oracle) {
  for (const auto& values : vectors) {
    const int len = values.size();
    const auto sums = ExactSums(values);
    for (int scaleFactor : factors) {
      SCOPED_TRACE(testing::Message() << "scale factor " << scaleFactor << ", sum " << static_cast<double>(sums[0]));
      R want;
      if constexpr (ComplexElement<R>) {
        want = {oracle(sums[0], len, scaleFactor), oracle(sums[1], len, scaleFactor)};
      } else {
        want = oracle(sums[0], len, scaleFactor);
      }
      AtEveryPlacement(
          values,
          [&](const T* src) {
            R got{};
            ASSERT_EQ(function(src, len, &got, scaleFactor), vekResultOk);
            ASSERT_TRUE(SameValue(got, want)) << Describe(got) << ", not " << Describe(want);
          },
          len < 70       ? 1
          : len < 100000 ? 16
                         : 64);
    }
  }
}

// The length goes unused here; it is in the signature so that sums and means can share
// ExpectScaled.
const auto kSum32 = [](Exact s, Exact, int sf) { return Scaled<int32_t>(s, sf); };
// The 16-bit sum is scaled to 32 bits and then narrowed. Saturating twice changes nothing: 100000
// at factor 0 passes the first step whole and ends as 32767.
const auto kSum16 = [](Exact s, Exact, int sf) { return Saturated<int16_t>(Scaled<int32_t>(s, sf)); };

// The six 16-bit forms over real and complex vectors at each factor.
void ExpectSixteenBitForms(const std::vector<std::vector<int16_t>>& real,
                           const std::vector<std::vector<Vek16sc>>& complex, const std::vector<int>& factors) {
  ExpectScaled<int16_t, int32_t>(veksSum_16s32s_Sfs, real, factors, kSum32);
  ExpectScaled<int16_t, int16_t>(veksSum_16s_Sfs, real, factors, kSum16);
  ExpectScaled<Vek16sc, Vek32sc>(veksSum_16sc32sc_Sfs, complex, factors, kSum32);
  ExpectScaled<Vek16sc, Vek16sc>(veksSum_16sc_Sfs, complex, factors, kSum16);
  ExpectScaled<int16_t, int16_t>(veksMean_16s_Sfs, real, factors, ScaledMean<int16_t>);
  ExpectScaled<Vek16sc, Vek16sc>(veksMean_16sc_Sfs, complex, factors, ScaledMean<int16_t>);
}

TEST(SumsInt, AgainstExactArithmetic) {
  // These arguments put factors at -17 to -14 and 46 to 49, besides the small ones and both ends
  // of int.
  ExpectSixteenBitForms(IntegerVectors<int16_t>(), IntegerVectors<Vek16sc>(), ScaleFactors(16, 48));
  const auto real32 = IntegerVectors<int32_t>();
  // The factors here include -33 to -30, on both sides of -32, where Mean32 changes its rule.
  const auto factors32 = ScaleFactors(32, 63);
  ExpectScaled<int32_t, int32_t>(veksSum_32s_Sfs, real32, factors32, kSum32);
  ExpectScaled<int32_t, int32_t>(veksMean_32s_Sfs, real32, factors32, Mean32);
}

TEST(SumsInt, ExactWhereTheLanesFill) {
  // 2^20 reals of -32768 sum to -2^35. Factor 1 still saturates 32 bits, 5 gives -2^30, 20 gives
  // -2^15, the lowest 16-bit value, and 37 gives -1/4, which rounds to 0.
  ExpectSixteenBitForms(LanesFilled<int16_t>(), LanesFilled<Vek16sc>(), {-1, 0, 1, 5, 16, 20, 37});
}

// INT_MAX elements, and so the most that any lane or run can take, of a pattern of extreme values.
template <class T>
void ExpectExactAtTheLongestLength(const std::vector<T>& pattern) {
  const int len = INT_MAX;
  const RepeatedArray<T> src(pattern, len);
  std::vector<T> values(pattern);
  // What is left after the whole repeats is a prefix of the pattern: three elements for a pattern
  // of four, none for a pattern of one, whose ExactSums is then zero.
  values.resize(len % pattern.size());
  auto sums = ExactSums(values), whole = ExactSums(pattern);
  // The total is the prefix plus the pattern's sum times the number of whole repeats, 536870911
  // for a pattern of four, which avoids a walk over INT_MAX elements.
  for (size_t k = 0; k < sums.size(); ++k) sums[k] += whole[k] * (len / pattern.size());
  SCOPED_TRACE(testing::Message() << "sum " << static_cast<double>(sums[0]));
  // R is deduced from the function pointer, so one lambda serves results as wide as the elements
  // and wider.
  const auto expect = [&]<class R>(VekResult (*function)(const T*, int, R*, int), auto oracle, int sf) {
    R got{}, want;
    if constexpr (ComplexElement<R>) {
      want = {oracle(sums[0], len, sf), oracle(sums[1], len, sf)};
    } else {
      want = oracle(sums[0], len, sf);
    }
    ASSERT_EQ(function(src.data(), len, &got, sf), vekResultOk);
    EXPECT_TRUE(SameValue(got, want)) << Describe(got) << ", not " << Describe(want) << " at scale factor " << sf;
  };
  if constexpr (ComplexElement<T>) {
    for (const int sf : {0, 16, 31}) expect(veksSum_16sc32sc_Sfs, kSum32, sf);
    expect(veksSum_16sc_Sfs, kSum16, 31);
    expect(veksMean_16sc_Sfs, ScaledMean<int16_t>, 0);
  } else if constexpr (sizeof(T) == 4) {
    // For INT32_MIN throughout, the sum is -(2^31 - 1) · 2^31. Factor 31 gives -2147483647, just
    // inside the range, and factor 32 gives -1073741823.5, a half that goes to the even
    // -1073741824.
    for (const int sf : {0, 31, 32}) expect(veksSum_32s_Sfs, kSum32, sf);
    expect(veksMean_32s_Sfs, Mean32, 0);
  } else {
    for (const int sf : {0, 16, 31}) expect(veksSum_16s32s_Sfs, kSum32, sf);
    // Factor 31 brings a sum of magnitude near 2^46 down to about 2^15, the edge of the 16-bit
    // result.
    expect(veksSum_16s_Sfs, kSum16, 31);
    expect(veksMean_16s_Sfs, ScaledMean<int16_t>, 0);
  }
}

TEST(LargeSumsInt, ExactAtTheLongestLength) {
  ExpectExactAtTheLongestLength<int16_t>({INT16_MIN});
  ExpectExactAtTheLongestLength<int16_t>({INT16_MAX});
  ExpectExactAtTheLongestLength<int16_t>({INT16_MIN, INT16_MAX, INT16_MIN, INT16_MIN});
  ExpectExactAtTheLongestLength<Vek16sc>({{INT16_MIN, INT16_MIN}});
  ExpectExactAtTheLongestLength<Vek16sc>({{INT16_MAX, INT16_MIN}});
  ExpectExactAtTheLongestLength<int32_t>({INT32_MIN});
  ExpectExactAtTheLongestLength<int32_t>({INT32_MAX, INT32_MAX, INT32_MIN, INT32_MAX});
}

TEST(SumsInt, Examples) {
  const auto sum16 = [](std::vector<int16_t> v, int sf) {
    int32_t got = 0;
    EXPECT_EQ(veksSum_16s32s_Sfs(v.data(), v.size(), &got, sf), vekResultOk);
    return got;
  };
  // Halves go to the even neighbour: 3/2 gives 2, 5/2 gives 2 and -3/2 gives -2.
  EXPECT_EQ(sum16({1, 2}, 1), 2);
  EXPECT_EQ(sum16({5}, 1), 2);
  EXPECT_EQ(sum16({-3}, 1), -2);
  // 2^12 · 2^20 is 2^32, past the 32-bit range. Zero stays zero at whatever factor, as the next
  // case shows.
  EXPECT_EQ(sum16({4096}, -20), INT32_MAX);
  EXPECT_EQ(sum16({0, 0}, -5000), 0);
  EXPECT_EQ(sum16({-1}, INT_MIN), INT32_MIN);
  const auto mean32 = [](std::vector<int32_t> v, int sf) {
    int32_t got = 0;
    EXPECT_EQ(veksMean_32s_Sfs(v.data(), v.size(), &got, sf), vekResultOk);
    return got;
  };
  EXPECT_EQ(mean32({1, 2}, 0), 2);
  EXPECT_EQ(mean32({-1, -2}, 0), -2);
  EXPECT_EQ(mean32({1, 4}, 0), 2);
  // 6/4 is computed as (6 + 2) >> 2 = 2, and -6 mirrors it.
  EXPECT_EQ(mean32({6}, 2), 2);
  EXPECT_EQ(mean32({-6}, 2), -2);
  EXPECT_EQ(mean32({1, 2}, 1), 1);
  EXPECT_EQ(mean32({1}, -40), INT32_MAX);
  EXPECT_EQ(mean32({0, 1}, -40), 0);
  EXPECT_EQ(mean32({1}, INT_MIN), INT32_MAX);
  EXPECT_EQ(mean32({INT32_MAX, INT32_MAX, -INT32_MAX + 3}, -1), 1431655766);
  int16_t mean = 0;
  const int16_t pair[] = {1, 2};
  EXPECT_EQ(veksMean_16s_Sfs(pair, 2, &mean, 0), vekResultOk);
  EXPECT_EQ(mean, 2);
}

TEST(SumsInt, Errors) {
  const int16_t values[] = {1, 2};
  int16_t small = 9;
  int32_t wide = 9;
  EXPECT_EQ(veksSum_16s_Sfs(values, 2, nullptr, 0), vekResultNullPointer);
  EXPECT_EQ(veksSum_16s_Sfs(nullptr, 0, &small, 0), vekResultNullPointer);
  EXPECT_EQ(veksSum_16s32s_Sfs(values, 0, &wide, 0), vekResultBadLength);
  EXPECT_EQ(veksMean_16s_Sfs(values, -1, &small, 0), vekResultBadLength);
  Vek16sc complex{9, 9};
  EXPECT_EQ(veksSum_16sc_Sfs(reinterpret_cast<const Vek16sc*>(values), 1, nullptr, 0), vekResultNullPointer);
  EXPECT_EQ(veksMean_16sc_Sfs(reinterpret_cast<const Vek16sc*>(values), 0, &complex, 0), vekResultBadLength);
  // Three nines: the refused calls wrote none of the results.
  EXPECT_EQ(small + wide + complex.re, 27);
}

// Small whole numbers make every order exact, so that a dropped or doubled element shows at any address.
template <class T, class Call>
void ExpectExactSums(Call call) {
  for (int len : ReductionLengths()) {
    const auto values = Generate<T>(len, Uniform<T>(-8, 8), len);
    std::vector<T> rounded = values;
    for (T& v : rounded) {
      if constexpr (ComplexElement<T>) v = {std::round(v.re), std::round(v.im)};
      if constexpr (!ComplexElement<T>) v = std::round(v);
    }
    const auto sums = ExactSums(rounded);
    AtEveryPlacement(
        rounded,
        [&](const T* src) {
          // The call returns two doubles; for a real type the second is a filler and is not
          // compared.
          const auto [re, im] = call(src, len);
          ASSERT_EQ(re, static_cast<double>(sums[0]));
          if constexpr (ComplexElement<T>) {
            ASSERT_EQ(im, static_cast<double>(sums[1]));
          }
        },
        len < 100 ? 1 : sizeof(Part<T>));
  }
}

TEST(SumsFloat, ExactOnWholeNumbers) {
  for (VekHint hint : {vekHintDefault, vekHintSpeed}) {
    ExpectExactSums<float>([=](const float* src, int len) {
      float sum, mean;
      EXPECT_EQ(veksSum_32f(src, len, &sum, hint), vekResultOk);
      EXPECT_EQ(veksMean_32f(src, len, &mean, hint), vekResultOk);
      // The expected mean divides in double and rounds to single precision once.
      EXPECT_EQ(mean, static_cast<float>(double{sum} / len));
      return std::array<double, 2>{sum, 0};
    });
    ExpectExactSums<Vek32fc>([=](const Vek32fc* src, int len) {
      Vek32fc sum, mean;
      EXPECT_EQ(veksSum_32fc(src, len, &sum, hint), vekResultOk);
      EXPECT_EQ(veksMean_32fc(src, len, &mean, hint), vekResultOk);
      EXPECT_EQ(mean.re, static_cast<float>(double{sum.re} / len));
      return std::array<double, 2>{sum.re, sum.im};
    });
  }
  ExpectExactSums<double>([](const double* src, int len) {
    double sum, mean;
    EXPECT_EQ(veksSum_64f(src, len, &sum), vekResultOk);
    EXPECT_EQ(veksMean_64f(src, len, &mean), vekResultOk);
    EXPECT_EQ(mean, sum / len);
    return std::array<double, 2>{sum, 0};
  });
  ExpectExactSums<Vek64fc>([](const Vek64fc* src, int len) {
    Vek64fc sum, mean;
    EXPECT_EQ(veksSum_64fc(src, len, &sum), vekResultOk);
    EXPECT_EQ(veksMean_64fc(src, len, &mean), vekResultOk);
    // The complex mean multiplies by the reciprocal, which can differ from a quotient in the last
    // bit: in double, 49 · (1.0 / 49) is not 1. The real mean above is a true quotient.
    EXPECT_EQ(mean.im, sum.im * (1.0 / len));
    return std::array<double, 2>{sum.re, sum.im};
  });
}

// Against long double, within n·eps·Σ|x| for the double accumulator, and for the single-precision blocks of the hint
// within 8192·eps of single precision.
template <class T, class Call>
void ExpectCloseSums(Call call, double eps) {
  for (int len : ReductionLengths()) {
    const auto values = Generate<T>(len, Uniform<T>(-1e3, 1e3), len + 99);
    long double want = 0, magnitude = 0;
    // The tolerance follows the sum of magnitudes, because positive and negative values cancel and
    // the sum itself may be near zero.
    for (T v : values) want += v, magnitude += std::abs(v);
    AtEveryPlacement(
        values, [&](const T* src) { ASSERT_NEAR(call(src, len), want, len * eps * magnitude + 1e-300); },
        len < 100 ? 1 : 4 * sizeof(T));
  }
}

TEST(SumsFloat, CloseToLongDouble) {
  const double eps = std::numeric_limits<double>::epsilon(), single = std::numeric_limits<float>::epsilon();
  ExpectCloseSums<double>(
      [](const double* src, int len) {
        double sum;
        veksSum_64f(src, len, &sum);
        return sum;
      },
      eps);
  // The result is rounded to single precision; its own rounding is half an ulp of the sum.
  for (VekHint hint : {vekHintDefault, vekHintSpeed}) {
    ExpectCloseSums<float>(
        [=](const float* src, int len) {
          float sum;
          veksSum_32f(src, len, &sum, hint);
          return sum;
        },
        hint == vekHintSpeed ? single : single / 2);
  }
}

TEST(SumsFloat, Examples) {
  // 2^24 and two ones: the fast kernel adds the first one to 2^24 in single precision, where it is lost.
  GuardedArray<float> big(17, AtOffset(0));
  std::fill(big.begin(), big.end(), 0.0f);
  big[0] = 0x1p24f, big[8] = 1, big[16] = 1;
  float fast, precise;
  EXPECT_EQ(veksSum_32f(big.data(), 17, &fast, vekHintSpeed), vekResultOk);
  EXPECT_EQ(veksSum_32f(big.data(), 17, &precise, vekHintPrecision), vekResultOk);
  // Floats from 2^24 on are 2 apart, so adding a single 1 is a tie that goes back to 2^24. The
  // exact total, 2^24 + 2, is itself a float and survives the final rounding.
  EXPECT_EQ(fast, 0x1p24f);
  EXPECT_EQ(precise, 0x1p24f + 2);

  const float huge[] = {3.0e38f, 3.0e38f};
  float sum, mean;
  // The sum 6e38 exceeds the largest float, about 3.4e38. The real mean is expected to be infinite
  // with it, while the complex mean below is expected to stay at 3e38.
  EXPECT_EQ(veksSum_32f(huge, 2, &sum, vekHintDefault), vekResultOk);
  EXPECT_EQ(veksMean_32f(huge, 2, &mean, vekHintDefault), vekResultOk);
  EXPECT_EQ(sum, std::numeric_limits<float>::infinity());
  EXPECT_EQ(mean, std::numeric_limits<float>::infinity());
  const Vek32fc hugeComplex[] = {{3.0e38f, 0}, {3.0e38f, 0}};
  Vek32fc complexMean;
  EXPECT_EQ(veksMean_32fc(hugeComplex, 2, &complexMean, vekHintDefault), vekResultOk);
  EXPECT_EQ(complexMean.re, 3.0e38f);

  // Adding -0 to a total of +0 gives +0 in the default rounding, whereas adding negative zeros to
  // each other would keep the sign.
  for (int len : {1, 5, 40}) {
    AtEveryPlacement(std::vector<double>(len, -0.0), [&](const double* src) {
      double zero = 1;
      EXPECT_EQ(veksSum_64f(src, len, &zero), vekResultOk);
      EXPECT_FALSE(std::signbit(zero));
    });
    AtEveryPlacement(std::vector<float>(len, -0.0f), [&](const float* src) {
      float zero = 1;
      EXPECT_EQ(veksSum_32f(src, len, &zero, vekHintSpeed), vekResultOk);
      EXPECT_FALSE(std::signbit(zero));
    });
  }
}

// 2^53 with ones at 1 and 3: the aligned order adds lanes 0 and 1 first, which loses a one to 2^53; the order of an
// address that is no multiple of 8 adds lanes 0 and 2 first, and keeps both.
TEST(SumsFloat, LanesOfTheTwoPaths) {
  std::vector<double> values(16, 0.0);
  values[0] = 0x1p53, values[1] = values[3] = 1;
  AtEveryPlacement(
      values,
      [](const double* src) {
        double sum = 0;
        ASSERT_EQ(veksSum_64f(src, 16, &sum), vekResultOk);
        // 2^53 + 1 ties back to 2^53, but 1 + 1 added first gives 2^53 + 2, which a double holds.
        // Addresses that are a multiple of 8 but not of 32 have just their result code checked.
        if (simd::IsAligned(src, 32)) {
          EXPECT_EQ(sum, 0x1p53);
        }
        if (!simd::IsAligned(src, 8)) {
          EXPECT_EQ(sum, 0x1p53 + 2);
        }
      },
      1);
}

TEST(SumsFloat, Errors) {
  const double values[] = {1, 2};
  double result = 9;
  EXPECT_EQ(veksSum_64f(values, 2, nullptr), vekResultNullPointer);
  EXPECT_EQ(veksSum_64f(nullptr, 0, &result), vekResultNullPointer);
  EXPECT_EQ(veksMean_64f(values, 0, &result), vekResultBadLength);
  Vek32fc complex{9, 9};
  EXPECT_EQ(veksMean_32fc(nullptr, 1, &complex, vekHintDefault), vekResultNullPointer);
  EXPECT_EQ(veksSum_32fc(reinterpret_cast<const Vek32fc*>(values), -3, &complex, vekHintSpeed), vekResultBadLength);
  EXPECT_EQ(result + complex.re, 18);
}

}  // namespace
}  // namespace vek::test

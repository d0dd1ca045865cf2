#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

#include <gtest/gtest.h>

#include "simd/memory.h"
#include "tests/stats/placements.h"
#include "tests/support/exact.h"
#include "tests/support/fp_state.h"
#include "tests/support/repeated.h"
#include "tests/support/values.h"
#include "veks/stats.h"

namespace vek::test {
namespace {

struct Exacts {
  Exact s1 = 0, s2 = 0;
};

template <class T>
Exacts ExactMoments(const std::vector<T>& values) {
  Exacts m;
  for (T v : values) {
    const Exact x = static_cast<Exact>(v);
    m.s1 += x, m.s2 += x * x;
  }
  return m;
}

// The formula in double from exact sums, as the result is defined.
double Deviation(Exacts m, double n) {
  const double s1 = static_cast<double>(m.s1), num = static_cast<double>(m.s2) * n - s1 * s1;
  return std::sqrt(std::max(num, 0.0) / (n * (n - 1)));
}

std::vector<int> Lengths() {
  std::vector<int> lengths = ReductionLengths(100);
  lengths.erase(lengths.begin());
  return lengths;
}

// The four 16-bit forms of one vector against the formula from exact sums, at each factor.
void ExpectScaledMoments(const std::vector<int16_t>& values, const std::vector<int>& factors) {
  const int len = values.size();
  const Exacts m = ExactMoments(values);
  for (int sf : factors) {
    SCOPED_TRACE(testing::Message() << "scale factor " << sf);
    const double deviation = Deviation(m, len), scale = std::ldexp(1.0, -std::clamp(sf, -1100, 1100));
    const auto round = [](double v, double low, double high) {
      return static_cast<int32_t>(std::nearbyint(std::clamp(v, low, high)));
    };
    const int32_t wantDeviation = deviation == 0 ? 0 : round(deviation * scale, 0, INT32_MAX);
    const double mean = static_cast<double>(m.s1) / len;
    const int32_t wantMean = mean == 0 ? 0 : round(mean * scale, INT32_MIN, INT32_MAX);
    AtEveryPlacement(
        values,
        [&](const int16_t* src) {
          int32_t wideMean = 7, wideDeviation = 7;
          int16_t narrowMean = 7, narrowDeviation = 7;
          ASSERT_EQ(veksStdDev_16s32s_Sfs(src, len, &wideDeviation, sf), vekResultOk);
          ASSERT_EQ(wideDeviation, wantDeviation);
          ASSERT_EQ(veksStdDev_16s_Sfs(src, len, &narrowDeviation, sf), vekResultOk);
          ASSERT_EQ(narrowDeviation, std::min(wantDeviation, 32767));
          ASSERT_EQ(veksMeanStdDev_16s32s_Sfs(src, len, &wideMean, &wideDeviation, sf), vekResultOk);
          ASSERT_EQ(wideMean, wantMean);
          ASSERT_EQ(wideDeviation, wantDeviation);
          ASSERT_EQ(veksMeanStdDev_16s_Sfs(src, len, &narrowMean, &narrowDeviation, sf), vekResultOk);
          ASSERT_EQ(narrowMean, Saturated<int16_t>(wantMean));
          ASSERT_EQ(narrowDeviation, Saturated<int16_t>(wantDeviation));
        },
        len < 40       ? 2
        : len < 100000 ? 32
                       : 64);
  }
}

TEST(StdDev, ScaledIntegers) {
  for (int len : Lengths()) {
    SCOPED_TRACE(testing::Message() << len << " elements");
    ExpectScaledMoments(Generate<int16_t>(len, len % 3 ? Mixed<int16_t> : Uniform<int16_t>(-3, 3), len),
                        ScaleFactors(16, 32));
  }
}

// In the default kernel, element 0 goes to the sums A and C and element 4 to B and D, lane 0 of each; then B = B + A
// and D = D + C, and a sum of two NaNs returns its first operand's. So the payload of element 4 comes through.
TEST(StdDev, TakesTheNaNOfTheOrderedSums) {
  alignas(32) float src[16] = {};
  const uint32_t first = 0x7fc00001, second = 0x7fc12345;
  std::memcpy(&src[0], &first, 4);
  std::memcpy(&src[4], &second, 4);
  for (const int len : {8, 13, 16}) {
    float deviation = 0;
    ASSERT_EQ(veksStdDev_32f(src, len, &deviation, vekHintDefault), vekResultOk);
    uint32_t bits;
    std::memcpy(&bits, &deviation, 4);
    EXPECT_EQ(bits, second) << len << " elements";
  }
}

// The elements gather in 32-bit lanes, which 2^16 of -32768 fill: 2^19 elements in all. At that length, one more and
// twice as many, the sums are still exact, and a constant vector still has the deviation 0.
TEST(StdDev, ExactWhereTheLanesFill) {
  constexpr int kFull = 1 << 19;
  const std::vector<int> factors = {-3, 0, 4};
  for (const int len : {kFull, kFull + 1, 2 * kFull, 2 * kFull + 1}) {
    SCOPED_TRACE(testing::Message() << len << " elements");
    for (const int16_t v : {INT16_MIN, INT16_MAX}) ExpectScaledMoments(std::vector<int16_t>(len, v), factors);
    std::vector<int16_t> alternating(len, INT16_MIN);
    for (int i = 1; i < len; i += 2) alternating[i] = INT16_MAX;
    ExpectScaledMoments(alternating, factors);
  }
  ExpectScaledMoments(Generate<int16_t>(2 * kFull + 3, Mixed<int16_t>, 5), factors);
}

// INT_MAX elements of a pattern of extreme values: the most that any lane or run can take.
TEST(LargeStdDev, ExactAtTheLongestLength) {
  const int len = INT_MAX;
  const std::vector<std::vector<int16_t>> patterns = {{INT16_MIN}, {INT16_MAX}, {INT16_MIN, INT16_MAX}};
  for (const auto& pattern : patterns) {
    const RepeatedArray<int16_t> src(pattern, len);
    std::vector<int16_t> rest(pattern);
    rest.resize(len % pattern.size());
    Exacts m = ExactMoments(rest);
    const Exacts whole = ExactMoments(pattern);
    m.s1 += whole.s1 * (len / pattern.size()), m.s2 += whole.s2 * (len / pattern.size());
    const double deviation = Deviation(m, len), mean = static_cast<double>(m.s1) / len;
    SCOPED_TRACE(testing::Message() << "mean " << mean << ", deviation " << deviation);
    int32_t gotMean = 7, gotDeviation = 7, alone = 7;
    ASSERT_EQ(veksMeanStdDev_16s32s_Sfs(src.data(), len, &gotMean, &gotDeviation, -8), vekResultOk);
    ASSERT_EQ(veksStdDev_16s32s_Sfs(src.data(), len, &alone, -8), vekResultOk);
    EXPECT_EQ(gotMean, std::nearbyint(mean * 256));
    EXPECT_EQ(gotDeviation, std::nearbyint(deviation * 256));
    EXPECT_EQ(alone, gotDeviation);
  }
}

// Whole numbers make S1 and S2 exact in every lane order, so the results are those of the formula at any address.
template <class T, class Call>
void ExpectWholeNumbers(Call call) {
  for (int len : Lengths()) {
    std::vector<T> values = Generate<T>(len, Uniform<T>(-100, 100), len);
    for (T& v : values) v = std::round(v);
    const Exacts m = ExactMoments(values);
    AtEveryPlacement(
        values, [&](const T* src) { call(src, len, m); }, len < 100 ? 1 : sizeof(T));
  }
}

TEST(StdDev, WholeNumbersAtEveryAddress) {
  ExpectWholeNumbers<double>([](const double* src, int len, Exacts m) {
    double mean = 0, deviation = 0;
    ASSERT_EQ(veksMeanStdDev_64f(src, len, &mean, &deviation), vekResultOk);
    ASSERT_EQ(mean, static_cast<double>(m.s1) / len);
    ASSERT_EQ(deviation, Deviation(m, len));
    ASSERT_EQ(veksStdDev_64f(src, len, &deviation), vekResultOk);
    ASSERT_EQ(deviation, Deviation(m, len));
  });
  ExpectWholeNumbers<float>([](const float* src, int len, Exacts m) {
    float mean = 0, deviation = 0;
    ASSERT_EQ(veksMeanStdDev_32f(src, len, &mean, &deviation), vekResultOk);
    ASSERT_EQ(mean, static_cast<float>(static_cast<double>(m.s1) / len));
    ASSERT_EQ(deviation, static_cast<float>(Deviation(m, len)));
    // The single-precision end: numerator, denominator, quotient and root each rounded to single precision.
    const double s1 = static_cast<double>(m.s1), num = std::max(static_cast<double>(m.s2) * len - s1 * s1, 0.0);
    const float want = std::sqrt(static_cast<float>(num) / static_cast<float>(static_cast<double>(len) * (len - 1.0)));
    for (VekHint hint : {vekHintDefault, vekHintSpeed}) {
      ASSERT_EQ(veksStdDev_32f(src, len, &deviation, hint), vekResultOk);
      ASSERT_EQ(deviation, want);
    }
  });
}

// Against a two-pass deviation in long double, within the cancellation that the one-pass formula allows.
TEST(StdDev, CloseToTwoPasses) {
  for (int len : {2, 3, 17, 100, 1000, 9000, 20000}) {
    const auto values = Generate<double>(len, Uniform<double>(-40, 60), len);
    long double mean = 0, squares = 0, sum2 = 0;
    for (double v : values) mean += v, sum2 += static_cast<long double>(v) * v;
    mean /= len;
    for (double v : values) squares += (v - mean) * (v - mean);
    const long double want = std::sqrt(squares / (len - 1));
    const long double bound = 8 * (len + 2) * std::numeric_limits<double>::epsilon() * sum2 / (len - 1) / (2 * want);
    std::vector<float> singles(values.begin(), values.end());
    double deviation;
    ASSERT_EQ(veksStdDev_64f(values.data(), len, &deviation), vekResultOk);
    EXPECT_NEAR(deviation, want, bound);
    float single;
    long double singleMean = 0, singleSquares = 0;
    for (float v : singles) singleMean += v;
    singleMean /= len;
    for (float v : singles) singleSquares += (v - singleMean) * (v - singleMean);
    const long double singleWant = std::sqrt(singleSquares / (len - 1));
    const double eps = std::numeric_limits<float>::epsilon();
    for (VekHint hint : {vekHintDefault, vekHintSpeed}) {
      ASSERT_EQ(veksStdDev_32f(singles.data(), len, &single, hint), vekResultOk);
      EXPECT_NEAR(single, singleWant,
                  (hint == vekHintSpeed ? 8192 : 4) * eps * sum2 / (len - 1) / singleWant + 4 * eps * singleWant);
    }
  }
}

TEST(StdDev, Examples) {
  const double four[] = {1, 2, 3, 4};
  double mean, deviation;
  ASSERT_EQ(veksMeanStdDev_64f(four, 4, &mean, &deviation), vekResultOk);
  EXPECT_EQ(mean, 2.5);
  EXPECT_NEAR(deviation, std::sqrt(20.0 / 12), 1e-15);
  const int16_t pair[] = {0, 1};
  int32_t wideMean, wideDeviation;
  int16_t narrow;
  EXPECT_EQ(veksStdDev_16s32s_Sfs(pair, 2, &wideDeviation, 0), vekResultOk);
  EXPECT_EQ(wideDeviation, 1);
  EXPECT_EQ(veksMeanStdDev_16s32s_Sfs(pair, 2, &wideMean, &wideDeviation, 0), vekResultOk);
  EXPECT_EQ(wideMean, 0);
  EXPECT_EQ(veksStdDev_16s32s_Sfs(pair, 2, &wideDeviation, -16), vekResultOk);
  EXPECT_EQ(wideDeviation, 46341);
  EXPECT_EQ(veksStdDev_16s_Sfs(pair, 2, &narrow, -16), vekResultOk);
  EXPECT_EQ(narrow, 32767);
  EXPECT_EQ(veksStdDev_16s32s_Sfs(pair, 2, &wideDeviation, -2000), vekResultOk);
  EXPECT_EQ(wideDeviation, INT32_MAX);
  const int16_t constant[] = {-5, -5, -5};
  EXPECT_EQ(veksStdDev_16s32s_Sfs(constant, 3, &wideDeviation, -2000), vekResultOk);
  EXPECT_EQ(wideDeviation, 0);
  // One place for both keeps the deviation.
  EXPECT_EQ(veksMeanStdDev_64f(four, 4, &mean, &mean), vekResultOk);
  EXPECT_EQ(mean, deviation);
  EXPECT_EQ(veksMeanStdDev_16s32s_Sfs(pair, 2, &wideMean, &wideMean, -16), vekResultOk);
  EXPECT_EQ(wideMean, 46341);
}

// Where S2·n passes 2^53 the products of the numerator round, and their difference cancels where the deviation is
// small against the mean: 2897 elements of 32766 and one of 32767 have the deviation 2^16/sqrt(2898) = 1217.40 at a
// scaleFactor of -16, and 8548255 of 32463 the deviation 0, also at -2000. In every mode, as the numerator is exact.
TEST(StdDev, NumeratorsOfNearlyConstantData) {
  struct Case {
    int len;
    int16_t value, first;
    int scaleFactor;
    int32_t nearest, down, up;
  };
  const Case cases[] = {
      {2898, 32766, 32767, -16, 1217, 1217, 1218},
      {8548255, 32463, 32463, -16, 0, 0, 0},
      {8548255, 32463, 32463, -2000, 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<int16_t> values(c.len, c.value);
    values[0] = c.first;
    for (const uint32_t mode : kCallerModes) {
      SCOPED_TRACE(testing::Message() << std::hex << "MXCSR " << mode << std::dec << ", len " << c.len << ", scale "
                                      << c.scaleFactor);
      int32_t alone = -1, mean = 0, deviation = -1;
      RunUnderMxcsr(mode, [&] {
        ASSERT_EQ(veksStdDev_16s32s_Sfs(values.data(), c.len, &alone, c.scaleFactor), vekResultOk);
        ASSERT_EQ(veksMeanStdDev_16s32s_Sfs(values.data(), c.len, &mean, &deviation, c.scaleFactor), vekResultOk);
      });
      const uint32_t rounding = mode & mxcsr::kRounding;
      const int32_t want = rounding == mxcsr::kUpward ? c.up : rounding == mxcsr::kNearest ? c.nearest : c.down;
      EXPECT_EQ(alone, want);
      EXPECT_EQ(deviation, want);
    }
  }
}

// Means whose quotient in double rounds onto a half of the scaled result: 5242879 = 40·2^17 - 1 elements of m but
// one of m ± 40, whose mean lies 2^-17/5242879 beyond m ± 2^-17 and rounds to it. Scaled by 2^16, that half would go
// to even, on the wrong side for one of the two. Rounded down, up or toward zero the formula holds as it is.
TEST(StdDev, MeansJustOffAHalf) {
  const int len = 5242879;
  struct Case {
    int16_t m, one;
    int32_t nearest, down, up;
  };
  const Case cases[] = {
      {32767, 32727, 2147418111, 2147418111, 2147418112},  // 2147418111.4999999...
      {32000, 32040, 2097152001, 2097152000, 2097152001},  // 2097152000.5000000...
  };
  for (const Case& c : cases) {
    std::vector<int16_t> values(len, c.m);
    values[1000] = c.one;
    for (const uint32_t mode : kCallerModes) {
      SCOPED_TRACE(testing::Message() << std::hex << "MXCSR " << mode << std::dec << ", m " << c.m);
      int32_t mean = 0, deviation = 0;
      RunUnderMxcsr(
          mode, [&] { ASSERT_EQ(veksMeanStdDev_16s32s_Sfs(values.data(), len, &mean, &deviation, -16), vekResultOk); });
      const uint32_t rounding = mode & mxcsr::kRounding;
      EXPECT_EQ(mean, rounding == mxcsr::kUpward ? c.up : rounding == mxcsr::kNearest ? c.nearest : c.down);
    }
  }
}

// Where S2·n or S1·S1 leaves the range of the precision in which the formula rounds, or StdDev_32f's single-precision
// quotient falls below the normal range, the deviation is still the formula's, in every mode and with no overflow
// raised: {2^63, -2^63} has the numerator 2^128, {2^511, -2^511} 2^1024, and {2^-64, -2^-64} the quotient 2^-128.
TEST(StdDev, NumeratorsBeyondTheirPrecision) {
  const float singles[][2] = {{0x1p+63f, -0x1p+63f}, {0x1p+100f, -0x1p+100f}, {0x1p-64f, -0x1p-64f}};
  const double doubles[][2] = {{0x1p+511, -0x1p+511}, {0x1.8p+511, 0x1p+511}};
  for (const uint32_t mode : kCallerModes) {
    SCOPED_TRACE(testing::Message() << std::hex << "MXCSR " << mode);
    for (const auto& pair : singles) {
      const double want = std::sqrt(2.0) * pair[0];
      // With vekHintSpeed the squares are single, and only those of 2^63 fit.
      float got[3] = {0, 0, pair[0] == 0x1p+63f ? 0 : static_cast<float>(want)};
      const uint32_t raised = MxcsrAfter(mode, [&] {
        veksStdDev_32f(pair, 2, &got[0], vekHintDefault);
        veksMeanStdDev_32f(pair, 2, &got[1], &got[1]);
        if (pair[0] == 0x1p+63f) veksStdDev_32f(pair, 2, &got[2], vekHintSpeed);
      });
      EXPECT_EQ(raised & mxcsr::kOverflowFlag, 0u) << pair[0];
      for (const float deviation : got) EXPECT_NEAR(deviation, want, want * 0x1p-23) << pair[0];
    }
    for (const auto& pair : doubles) {
      const long double want = std::abs(static_cast<long double>(pair[0]) - pair[1]) / std::sqrt(2.0L);
      double got[2];
      const uint32_t raised = MxcsrAfter(mode, [&] {
        veksStdDev_64f(pair, 2, &got[0]);
        veksMeanStdDev_64f(pair, 2, &got[1], &got[1]);
      });
      EXPECT_EQ(raised & mxcsr::kOverflowFlag, 0u) << pair[0];
      for (const double deviation : got) EXPECT_NEAR(deviation, want, want * 0x1p-51) << pair[0];
    }
  }
  // The pair, as MeanStdDev_32f rounds it.
  float deviation;
  ASSERT_EQ(veksStdDev_32f(singles[0], 2, &deviation, vekHintDefault), vekResultOk);
  EXPECT_EQ(deviation, 0x1.6a09e6p+63f);
}

// The deviation of two passes in long double, whose range holds every square of a double.
template <class T>
long double TwoPassDeviation(const std::vector<T>& values) {
  long double mean = 0, squares = 0;
  for (const T v : values) mean += v;
  mean /= values.size();
  for (const T v : values) squares += (v - mean) * (v - mean);
  return std::sqrt(squares / (values.size() - 1));
}

// Small single-precision data whose numerator lies below 2^-64 but whose every step is normal: no underflow, in any
// mode, with either hint. The mean is 32 times the deviation, which the one pass loses to cancellation squared, in
// the precision of its sums.
TEST(StdDev, SmallDataRaiseNoUnderflow) {
  const std::vector<float> values = {-0x1.0ab106p-56f, -0x1.0ab0e6p-56f, -0x1.051524p-56f, -0x1.2fff74p-56f,
                                     -0x1.0c5ee8p-56f, -0x1.0ab07cp-56f, -0x1.0a5454p-56f, -0x1.0ab03cp-56f};
  const long double want = TwoPassDeviation(values), mean = std::accumulate(values.begin(), values.end(), 0.0L) / 8;
  const long double cancellation = 8 * (8 + 2) * (1 + mean * mean / (want * want));
  AtEveryPlacement(values, [&](const float* src) {
    for (const uint32_t mode : kCallerModes)
      for (const VekHint hint : {vekHintDefault, vekHintSpeed}) {
        SCOPED_TRACE(testing::Message() << std::hex << "MXCSR " << mode << ", hint " << hint);
        float deviation = 0;
        const uint32_t raised = MxcsrAfter(mode, [&] { veksStdDev_32f(src, 8, &deviation, hint); });
        EXPECT_EQ(raised & mxcsr::kUnderflowFlag, 0u);
        const long double u = hint == vekHintSpeed ? 0x1p-24L : 0x1p-53L;
        EXPECT_NEAR(deviation, want, want * (0x1p-22L + cancellation * u));
      }
  });
}

// Where the sum of squares, and the sum too, overflow on the way, the deviation of finite elements is still the
// formula's, and infinite (or the largest double, rounded down or toward zero) only where it is itself beyond the
// range: {DBL_MAX, -DBL_MAX} has the deviation sqrt(2)·DBL_MAX. Partial sums of both signs overflow in the third.
// The mean of finite elements is finite, and their mean within the rounding of a sum of their magnitudes: a sum that
// overflowed had given {DBL_MAX, DBL_MAX, DBL_MAX/2, 0} an infinite mean, or 0.25·DBL_MAX rounded downward, where it is
// 0.625·DBL_MAX; and in the last, DBL_MAX/8, one lane reaches the end of the range and the other takes it back.
TEST(StdDev, SumsOfSquaresThatOverflow) {
  constexpr double kMax = std::numeric_limits<double>::max();
  const std::vector<std::vector<double>> cases = {
      {1, kMax, 2},
      {-0x1.94b070064de36p-35, kMax},
      {kMax, kMax, -kMax, -kMax, 0, 0, 0, 0, 0},
      {0x1.8p+1020, -0x1p+1021, 0x1p+1019, 0x1.4p+1022, -0x1.cp+1020, 3, -0x1p-1074, 0x1p+1000, 0x1.2p+1021, -7,
       0x1.6p+1021},
      {kMax, -kMax},
      {kMax, kMax, kMax / 2, 0},
      {kMax, 0, -kMax, 0, kMax, 0, 0, 0},
  };
  for (const auto& values : cases) {
    const long double want = TwoPassDeviation(values);
    const int len = values.size();
    long double sum = 0, magnitudes = 0;
    for (const double x : values) sum += x, magnitudes += std::abs(x);
    const long double wantMean = sum / len;
    AtEveryPlacement(values, [&](const double* src) {
      for (const uint32_t mode : kCallerModes) {
        SCOPED_TRACE(testing::Message() << std::hex << "MXCSR " << mode);
        double alone = 0, mean = 0, deviation = 0;
        RunUnderMxcsr(mode, [&] {
          ASSERT_EQ(veksStdDev_64f(src, len, &alone), vekResultOk);
          ASSERT_EQ(veksMeanStdDev_64f(src, len, &mean, &deviation), vekResultOk);
        });
        const uint32_t rounding = mode & mxcsr::kRounding;
        EXPECT_NEAR(mean, wantMean, magnitudes / len * 0x1p-50);
        for (const double got : {alone, deviation}) {
          if (want > kMax) {
            const bool down = rounding == mxcsr::kDownward || rounding == mxcsr::kTowardZero;
            EXPECT_EQ(got, down ? kMax : std::numeric_limits<double>::infinity());
          } else {
            EXPECT_NEAR(got, want, want * 0x1p-50);
          }
        }
      }
    });
  }
}

// 2^53 and three ones: from an even multiple of 8 bytes, elements 0 and 2 meet first and lose a one; from an odd
// one, element 0 stands alone in lane 0 and takes the other two of that lane one at a time, losing both.
TEST(StdDev, LanesOfTheDoubleSums) {
  AtEveryPlacement(std::vector<double>{0x1p53, 1, 1, 1}, [](const double* src) {
    double mean = 0, deviation = 0;
    ASSERT_EQ(veksMeanStdDev_64f(src, 4, &mean, &deviation), vekResultOk);
    if (simd::Misalignment(src, 16) == 0) {
      EXPECT_EQ(mean, 0x1p51 + 0.5);
    }
    if (simd::Misalignment(src, 16) == 8) {
      EXPECT_EQ(mean, 0x1p51);
    }
  });
}

// A NaN or an infinity is not constant data: the deviation is a NaN, not 0.
TEST(StdDev, NaNAndInfinityGiveNaN) {
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    for (int len : {2, 9, 40}) {
      std::vector<double> values(len, 1);
      values[len / 2] = bad;
      double mean, deviation;
      ASSERT_EQ(veksMeanStdDev_64f(values.data(), len, &mean, &deviation), vekResultOk);
      EXPECT_TRUE(std::isnan(deviation));
      ASSERT_EQ(veksStdDev_64f(values.data(), len, &deviation), vekResultOk);
      EXPECT_TRUE(std::isnan(deviation));
      std::vector<float> singles(values.begin(), values.end());
      float single, singleMean;
      ASSERT_EQ(veksMeanStdDev_32f(singles.data(), len, &singleMean, &single), vekResultOk);
      EXPECT_TRUE(std::isnan(single));
      for (VekHint hint : {vekHintDefault, vekHintSpeed}) {
        ASSERT_EQ(veksStdDev_32f(singles.data(), len, &single, hint), vekResultOk);
        EXPECT_TRUE(std::isnan(single));
      }
    }
  }
}

TEST(StdDev, Errors) {
  const float values[] = {1, 2};
  float mean = 9, deviation = 9;
  EXPECT_EQ(veksStdDev_32f(values, 1, &deviation, vekHintDefault), vekResultBadLength);
  EXPECT_EQ(veksStdDev_32f(nullptr, 1, &deviation, vekHintDefault), vekResultNullPointer);
  EXPECT_EQ(veksMeanStdDev_32f(values, 2, nullptr, &deviation), vekResultNullPointer);
  EXPECT_EQ(veksMeanStdDev_32f(values, 2, &mean, nullptr), vekResultNullPointer);
  int16_t small = 9;
  EXPECT_EQ(veksStdDev_16s_Sfs(nullptr, 0, &small, 0), vekResultNullPointer);
  EXPECT_EQ(veksMeanStdDev_16s_Sfs(reinterpret_cast<const int16_t*>(values), 1, &small, &small, 0), vekResultBadLength);
  EXPECT_EQ(mean + deviation + small, 27);
  EXPECT_EQ(veksStdDev_32f(values, 2, &deviation, vekHintDefault), vekResultOk);
}

}  // namespace
}  // namespace vek::test

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "tests/stats/placements.h"
#include "tests/support/fp_state.h"
#include "tests/support/values.h"
#include "veks/stats.h"

namespace vek::test {
namespace {

template <class T, class R>
using SumLnFunction = VekResult (*)(const T*, int, R*);

// Positive values of every magnitude, subnormal ones among them.
template <class T>
T Positive(Random& random) {
  if constexpr (std::integral<T>) {
    return static_cast<T>(1 + random() % (random() % 2 ? 32767 : 30));
  } else {
    using Limits = std::numeric_limits<T>;
    if (random() % 16 == 0) return Limits::denorm_min() * static_cast<T>(1 + random() % 1000);
    const int reach = random() % 4 ? 20 : Limits::max_exponent - 1;
    return std::ldexp(std::uniform_real_distribution<T>(1, 2)(random),
                      std::uniform_int_distribution(-reach, reach)(random));
  }
}

// Within n·eps + 8·eps·Σ|ln x|, with the eps of the result.
template <class T, class R>
void ExpectClose(SumLnFunction<T, R> sumLn) {
  for (int len : ReductionLengths()) {
    const auto values = Generate<T>(len, Positive<T>, len);
    long double want = 0, magnitude = 0;
    for (T v : values) want += logl(v), magnitude += std::abs(logl(v));
    const long double eps = std::numeric_limits<R>::epsilon(), bound = len * eps + 8 * eps * magnitude;
    AtEveryPlacement(
        values,
        [&](const T* src) {
          R sum = 0;
          ASSERT_EQ(sumLn(src, len, &sum), vekResultOk);
          ASSERT_NEAR(sum, want, bound);
        },
        len < 70 ? 2 : 8 * sizeof(T));
  }
}

TEST(SumLn, CloseToLongDouble) {
  ExpectClose<float, float>(veksSumLn_32f);
  ExpectClose<float, double>(veksSumLn_32f64f);
  ExpectClose<double, double>(veksSumLn_64f);
  ExpectClose<int16_t, float>(veksSumLn_16s32f);
}

TEST(SumLn, Examples) {
  float single;
  double twice;
  const float one[] = {1}, pair[] = {2, 0.5f};
  EXPECT_EQ(veksSumLn_32f(one, 1, &single), vekResultOk);
  EXPECT_EQ(single, 0);
  EXPECT_EQ(veksSumLn_32f(pair, 2, &single), vekResultOk);
  EXPECT_EQ(single, 0);
  const std::vector<double> twos(1000, 2.0);
  EXPECT_EQ(veksSumLn_64f(twos.data(), 1000, &twice), vekResultOk);
  EXPECT_NEAR(twice, 1000 * std::log(2.0), 1e-12);
  // Subnormals count at their true value.
  const float tiny[] = {std::numeric_limits<float>::denorm_min()};
  EXPECT_EQ(veksSumLn_32f64f(tiny, 1, &twice), vekResultOk);
  EXPECT_NEAR(twice, -149 * std::log(2.0), 1e-12);
  const double tinier[] = {std::numeric_limits<double>::denorm_min(), 4};
  EXPECT_EQ(veksSumLn_64f(tinier, 2, &twice), vekResultOk);
  EXPECT_NEAR(twice, -1072 * std::log(2.0), 1e-12);
}

struct Outcome {
  VekResult result;
  double sum;
};

template <class T, class R>
Outcome Call(SumLnFunction<T, R> sumLn, const std::vector<T>& values) {
  R sum = 0;
  const VekResult result = sumLn(values.data(), values.size(), &sum);
  return {result, sum};
}

void ExpectOutcome(Outcome got, VekResult result, double sum) {
  EXPECT_EQ(got.result, result);
  EXPECT_TRUE(SameValue(got.sum, sum) && std::signbit(got.sum) == std::signbit(sum)) << got.sum << ", not " << sum;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN(), kInf = std::numeric_limits<double>::infinity();

// One special element anywhere: in the vector part, in a tail, in a later block.
TEST(SumLn, SpecialElements) {
  for (int len : {1, 9, 40, 519, 600, 1100}) {
    for (int at : {0, len / 2, len - 1}) {
      for (double special : {0.0, -1.0, -0.0, kInf, kNaN, -kInf}) {
        SCOPED_TRACE(testing::Message() << special << " at " << at << " of " << len);
        const double want = special == 0 && !std::signbit(special) ? -kInf
                            : special < 0 || std::signbit(special) ? -kNaN
                                                                   : kNaN;
        const VekResult result = want == -kInf        ? vekResultLogOfZero
                                 : std::signbit(want) ? vekResultLogOfNegative
                                                      : vekResultOk;
        std::vector<float> singles(len, 1.5f);
        std::vector<double> doubles(len, 0.75);
        singles[at] = special, doubles[at] = special;
        ExpectOutcome(Call(veksSumLn_32f, singles), result, want);
        ExpectOutcome(Call(veksSumLn_32f64f, singles), result, want);
        ExpectOutcome(Call(veksSumLn_64f, doubles), result, want);
        if (std::isfinite(special) && !std::signbit(special) == (special == 0)) {
          std::vector<int16_t> shorts(len, 3);
          shorts[at] = static_cast<int16_t>(special);
          ExpectOutcome(Call(veksSumLn_16s32f, shorts), result, want);
        }
      }
    }
  }
}

// A subnormal element counts with its exact value under a flush too, where the caller's denormals-are-zero once made
// it 2^-152 (2^-1077) in a normalising product, or a zero in the lane minimum of the doubles; a zero that shares its
// lane with one is still a zero. Rounded to nearest, every mode gives the default's bits, and no overflow is raised
// where a subnormal and a huge element meet in one vector.
TEST(SumLn, SubnormalsKeepTheirValueInEveryMode) {
  struct Case {
    std::vector<float> singles;
    std::vector<double> doubles;
  };
  std::vector<double> sixteen(16, 0.75), zeroInItsLane = sixteen;
  sixteen[3] = 0x1p-1070, zeroInItsLane[1] = 0, zeroInItsLane[5] = 0x1p-1070;
  std::vector<float> singles(16, 1.5f);
  singles[9] = 0x1p-140f;
  const Case cases[] = {
      {{0x1p-140f, 1, 1, 1}, {0x1p-1070, 1, 1, 1}},
      {{0x1p-149f, 0x1p+120f}, {0x1p-1074, 0x1p+1000}},
      {singles, sixteen},
      {singles, zeroInItsLane},
  };
  for (const Case& c : cases) {
    const Outcome single = Call(veksSumLn_32f, c.singles), wide = Call(veksSumLn_32f64f, c.singles),
                  doubled = Call(veksSumLn_64f, c.doubles);
    for (const uint32_t mode : {kCallerModes[0], kCallerModes[1], kCallerModes[2], kCallerModes[3]}) {
      SCOPED_TRACE(testing::Message() << std::hex << "MXCSR " << mode << std::dec << ", " << c.doubles.size()
                                      << " elements");
      Outcome got[3];
      const uint32_t raised = MxcsrAfter(mode, [&] {
        got[0] = Call(veksSumLn_32f, c.singles), got[1] = Call(veksSumLn_32f64f, c.singles);
        got[2] = Call(veksSumLn_64f, c.doubles);
      });
      EXPECT_EQ(raised & mxcsr::kOverflowFlag, 0u);
      ExpectOutcome(got[0], single.result, single.sum);
      ExpectOutcome(got[1], wide.result, wide.sum);
      ExpectOutcome(got[2], doubled.result, doubled.sum);
    }
  }
  // The exact sums of the first case, as ln 2^-140 and ln 2^-1070 give them.
  EXPECT_EQ(static_cast<float>(Call(veksSumLn_32f, cases[0].singles).sum), -0x1.842994p+6f);
  EXPECT_NEAR(Call(veksSumLn_64f, cases[0].doubles).sum, -1070 * std::log(2.0), 1e-12);
  EXPECT_EQ(Call(veksSumLn_64f, cases[3].doubles).result, vekResultLogOfZero);
}

// Within a block, lanes decide: a zero that shares a lane with a negative element is not reported.
TEST(SumLn, LanesDecideWithinABlock) {
  std::vector<float> values = {0, -1, 1, 1, 1, 1, 1, 1, 1};
  ExpectOutcome(Call(veksSumLn_32f, values), vekResultLogOfZero, -kInf);
  std::swap(values[1], values[8]);
  ExpectOutcome(Call(veksSumLn_32f, values), vekResultLogOfNegative, -kNaN);
  std::vector<float> blocks(1000, 1);
  blocks[3] = -1, blocks[700] = 0;
  ExpectOutcome(Call(veksSumLn_32f, blocks), vekResultLogOfNegative, -kNaN);
  std::vector<int16_t> shorts(100, 1);
  shorts[3] = -1, shorts[5] = 0;
  ExpectOutcome(Call(veksSumLn_16s32f, shorts), vekResultLogOfNegative, -kNaN);
  std::swap(shorts[3], shorts[5]);
  ExpectOutcome(Call(veksSumLn_16s32f, shorts), vekResultLogOfZero, -kInf);
  std::vector<double> tail(520, 1);
  tail[515] = kInf;
  ExpectOutcome(Call(veksSumLn_64f, tail), vekResultOk, kNaN);
}

// A group of 16-bit elements that holds one that is not positive goes back to find it, and the products of the
// elements before it, which go unused, must leave no inexact flag, whichever compiler built the loop.
TEST(SumLn, ShortsFoundNotPositiveInAGroupRaiseNoFlag) {
  alignas(64) int16_t shorts[32];
  for (const int16_t special : {0, -1}) {
    for (int len : {16, 20, 31}) {
      for (int at = 0; at < 16; ++at) {
        for (int n = 0; n < 32; ++n) shorts[n] = static_cast<int16_t>(32767 - 97 * n);
        shorts[at] = special;
        float sum = 0;
        const auto [result, flags] = ResultAndFlags([&] { return veksSumLn_16s32f(shorts, len, &sum); });
        EXPECT_EQ(result, special == 0 ? vekResultLogOfZero : vekResultLogOfNegative) << len << " " << at;
        EXPECT_EQ(flags, 0u) << special << " at " << at << " of " << len;
      }
    }
  }
}

TEST(SumLn, Errors) {
  const float values[] = {1, 2};
  float sum = 9;
  EXPECT_EQ(veksSumLn_32f(nullptr, 0, &sum), vekResultNullPointer);
  EXPECT_EQ(veksSumLn_32f(values, 2, nullptr), vekResultNullPointer);
  EXPECT_EQ(veksSumLn_32f(values, 0, &sum), vekResultBadLength);
  EXPECT_EQ(veksSumLn_16s32f(reinterpret_cast<const int16_t*>(values), -1, &sum), vekResultBadLength);
  EXPECT_EQ(sum, 9);
}

}  // namespace
}  // namespace vek::test

/*
 * Draws numbers from seeded uniform and Gaussian generators and compares them with values computed
 * from known random words, then with the moments of the distribution. A Family bundles the size,
 * init and generate functions of one element type. Its Draw goes through them in that order and
 * carries one record through successive calls, so the checks can split a sequence over several
 * lengths and expect the same numbers. CheckUniform and CheckGauss end in CheckRecord, which
 * covers record sizes and error results.
 */
#include "veks/random.h"

#include <numeric>

#include <gtest/gtest.h>

#include "tests/gen/parts.h"

// The outer parentheses keep the commas between the braces from splitting an argument when
// EXPECT_EQ passes it on to further macros.
#define FAMILY(name, type) \
  (Family{veksRand##name##GetSize_##type, veksRand##name##Init_##type, veksRand##name##_##type})

namespace vek::test {
namespace {

// The first words of each width from kSeed, worked out in exact integers.
constexpr uint32_t kSeed = 12345;
constexpr int32_t kWords32[] = {-852021644, 1853869290, 53130500,  1735112000,  1512398141,  1894285325,
                                1387043057, 1879143389, 273001083, -1114372191, -1856491976, -236423496};
constexpr int64_t kWords64[] = {-5167283284357390478, 4369751505492635157, 5640143061088994808,
                                -5767572749143412016, 7483189958450972470, 6803738876206357991};

template <class T, class State>
struct Family {
  VekResult (*getSize)(int*);
  VekResult (*init)(State*, T, T, uint32_t);
  VekResult (*generate)(T*, int, State*);

  int Size() const {
    int size = 0;
    EXPECT_EQ(getSize(&size), vekResultOk);
    return size;
  }

  // What calls of these lengths draw from a new generator.
  Numbers Draw(T first, T second, std::vector<int> lengths, uint32_t seed = kSeed) const {
    // A single length puts the record at the end of a page, several put it at the worst alignment,
    // so comparing split and unsplit draws also compares the two placements.
    GuardedBytes record(Size(), lengths.size() == 1 ? kAtPageEnd : kWorstAlignment);
    State* const state = reinterpret_cast<State*>(record.data());
    EXPECT_EQ(init(state, first, second, seed), vekResultOk);
    Numbers values;
    for (int len : lengths)
      for (auto value : Filled<T>(len, AtOffset(1), [&](T* dst) { return generate(dst, len, state); }))
        values.push_back(value);
    return values;
  }
};
template <class T, class State>
Family(VekResult (*)(int*), VekResult (*)(State*, T, T, uint32_t), VekResult (*)(T*, int, State*)) -> Family<T, State>;

// Both within five standard errors.
void ExpectMoments(const Numbers& values, long double mean, long double deviation) {
  const long double count = values.size();
  long double squares = 0;
  for (auto value : values) squares += std::pow((value - mean) / deviation, 2);
  EXPECT_NEAR((std::accumulate(values.begin(), values.end(), 0.0L) / count - mean) / deviation, 0,
              5 / std::sqrt(count));
  // The square of a normal deviate has variance 2, hence the 2 here. A uniform one has only 0.8,
  // so for it this bound is looser than five standard errors.
  EXPECT_NEAR(squares / count, 1, 5 * std::sqrt(2 / count));
}

// The error calls fix an order of checks: pointers come before the length, and the length before
// the record's type, since length 0 with a foreign record must still give vekResultBadLength.
template <class T, class State>
void CheckRecord(Family<T, State> family, int size) {
  EXPECT_EQ(family.Size(), size);
  EXPECT_EQ(family.getSize(nullptr), vekResultNullPointer);
  EXPECT_EQ(family.init(nullptr, 0, 1, 0), vekResultNullPointer);

  // The shortest kind of record, of another type, at the end of its page.
  GuardedBytes other(56, kAtPageEnd);
  auto* const uniform = reinterpret_cast<VekRandUniformGenerator*>(other.data());
  ASSERT_EQ(sizeof(T) == 1 ? veksRandUniformInit_16s(uniform, 0, 1, 0) : veksRandUniformInit_8u(uniform, 0, 1, 0),
            vekResultOk);
  T x;
  State* const state = reinterpret_cast<State*>(uniform);
  EXPECT_EQ(family.generate(nullptr, 0, state), vekResultNullPointer);
  EXPECT_EQ(family.generate(&x, 0, nullptr), vekResultNullPointer);
  EXPECT_EQ(family.generate(&x, 0, state), vekResultBadLength);
  EXPECT_EQ(family.generate(&x, 1, state), vekResultRecordMismatch);
}

template <class T, class State>
void CheckUniform(Family<T, State> family, std::type_identity_t<T> low, std::type_identity_t<T> high) {
  SCOPED_TRACE(Describe(low) + " to " + Describe(high));
  const long double width = static_cast<long double>(high) - low, mean = low + width / 2;
  const auto want = [=](int n) {
    // A signed word becomes a fraction of the width around the mean. For 3 to 255 the first word
    // gives 129 - 252 * 0.1984 = 79.01, so only 79 passes. The factor 1 + 2^-22 stretches the
    // 64-bit fraction slightly past one half, so the most extreme words would land outside the
    // bounds unless clamped.
    return mean + width * (sizeof(T) == 8 ? kWords64[n] * 0x1p-64L * (1 + 0x1p-22L) : kWords32[n] * 0x1p-32L);
  };
  const long double tolerance = std::integral<T> ? 0.5 : std::abs(width) * ByPart<T>(0, 2e-7, 4e-16);
  EXPECT_TRUE(Follows(family.Draw(low, high, {std::size(kWords64)}), want, tolerance));

  const Numbers values = family.Draw(low, high, {20000});
  EXPECT_EQ(family.Draw(low, high, {1, 2, 3, 19994}), values);
  EXPECT_TRUE(Follows(
      values, [=](int) { return mean; }, std::abs(width) / 2));
  // With reversed bounds the width is negative, which does no harm: ExpectMoments squares the
  // deviation or compares symmetrically around 0.
  ExpectMoments(values, mean, width / std::sqrt(12.0L));
  CheckRecord(family, sizeof(T) == 8 ? 80 : 56);
}

TEST(Random, Uniform) {
  CheckUniform(FAMILY(Uniform, 8u), 3, 255);
  CheckUniform(FAMILY(Uniform, 16s), INT16_MAX, INT16_MIN);
  CheckUniform(FAMILY(Uniform, 32f), -1, 3);
  CheckUniform(FAMILY(Uniform, 64f), 3, -1);
}

// Here the width (6e38) or the sum of the bounds (4e38) overflows the element type, though both
// bounds fit in it.
TEST(Random, UniformBetweenHugeBounds) {
  CheckUniform(FAMILY(Uniform, 32f), -3e38f, 3e38f);
  CheckUniform(FAMILY(Uniform, 32f), 1e38f, 3e38f);
  CheckUniform(FAMILY(Uniform, 64f), 1.7e308, -1.7e308);
}

TEST(Random, UniformStaysWithinItsBounds) {
  EXPECT_EQ(FAMILY(Uniform, 64f).Draw(0, 1, {10}, 400128)[9], 0);
  // The sum of these bounds rounds down, and the floats are twice as dense below 1.
  const float high = std::nextafter(1.0f, 2.0f);
  // The midpoint rounds to 1, and 1 - 2^-24 is a float, so subtracting half the width from it
  // could fall below the low bound.
  for (auto value : FAMILY(Uniform, 32f).Draw(1, high, {100})) ASSERT_TRUE(value == 1 || value == high);
}

// Expected values come from the polar method: a pair of words gives a point, points outside the
// unit circle are dropped, and v is emitted before u. The first pair has square 0.903 and gives
// 128.22, then 116.22; the third has 1.274 and is skipped. The 32-bit words serve 64f too.
template <class T, class State>
void CheckGauss(Family<T, State> family, int size) {
  const T mean = 120, deviation = 20;
  Numbers want;
  for (size_t i = 0; i < std::size(kWords32); i += 2) {
    const long double u = kWords32[i] * 0x1p-31L, v = kWords32[i + 1] * 0x1p-31L, square = u * u + v * v;
    if (square >= 1) continue;
    for (auto coordinate : {v, u})
      want.push_back(mean + deviation * coordinate * std::sqrt(-2 * std::log(square) / square));
  }
  const double tolerance = ByPart<T>(0.5, 2e-5, 1e-13);
  EXPECT_TRUE(Follows(
      family.Draw(mean, deviation, {static_cast<int>(want.size())}), [&](int n) { return want[n]; }, tolerance));

  const Numbers values = family.Draw(mean, deviation, {20000});
  // Odd lengths end a call in the middle of a pair, and the next call must go on with the other
  // half.
  EXPECT_TRUE(Follows(
      family.Draw(mean, deviation, {1, 1, 3, 2, 3, 90}), [&](int n) { return values[n]; }, tolerance));
  ExpectMoments(values, mean, deviation);
  CheckRecord(family, size);
}

TEST(Random, Gauss) {
  CheckGauss(FAMILY(Gauss, 8u), 64);
  CheckGauss(FAMILY(Gauss, 16s), 64);
  CheckGauss(FAMILY(Gauss, 32f), 72);
  CheckGauss(FAMILY(Gauss, 64f), 80);
}

TEST(Random, GaussSaturates) {
  // The same seed gives the same deviates at each type, so the 64f ones predict the others. Bytes
  // saturate below -0.5 and above 0.775; the negative deviation flips the signs of the shorts.
  const Numbers deviates = FAMILY(Gauss, 64f).Draw(0, 1, {200});
  const auto bytes = [&](int n) { return std::clamp(100 + 200 * deviates[n], 0.0L, 255.0L); };
  const auto shorts = [&](int n) { return std::clamp(-30000 * deviates[n], -32768.0L, 32767.0L); };
  EXPECT_TRUE(Follows(FAMILY(Gauss, 8u).Draw(100, 200, {200}), bytes, 0.5));
  EXPECT_TRUE(Follows(FAMILY(Gauss, 16s).Draw(0, -30000, {200}), shorts, 0.5));
}

// Init accepts any parameters: a NaN among them is kept, and every value carries it.
TEST(Random, NanParametersAreKept) {
  const auto allNan = [](const Numbers& values) {
    return std::ranges::all_of(values, [](long double x) { return std::isnan(x); });
  };
  EXPECT_TRUE(allNan(FAMILY(Uniform, 32f).Draw(NAN, 1, {9})));
  EXPECT_TRUE(allNan(FAMILY(Uniform, 64f).Draw(0, NAN, {9})));
  EXPECT_TRUE(allNan(FAMILY(Gauss, 32f).Draw(0, NAN, {9})));
  EXPECT_TRUE(allNan(FAMILY(Gauss, 64f).Draw(NAN, 1, {9})));
}

}  // namespace
}  // namespace vek::test

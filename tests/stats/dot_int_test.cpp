/*
 * Checks the integer dot products against sums taken in the wide type Exact. Sweep cuts the inputs
 * to each length, lays them at many placements, and compares the function's result with what a
 * want callback makes of the exact real and imaginary sums. That callback carries the rule of each
 * form: plain conversion, rounding to float, or scaling with saturation. The other tests fix
 * rounding modes, the order of the argument checks, and the totals at INT_MAX elements.
 */
#include <climits>

#include <gtest/gtest.h>

#include "tests/stats/placements.h"
#include "tests/support/exact.h"
#include "tests/support/fp_state.h"
#include "tests/support/repeated.h"
#include "tests/support/values.h"
#include "veks/dot.h"

namespace vek::test {
namespace {

// Returning Exact makes the callers multiply and add in that type; as int, two products of -32768
// squared would already overflow at 2^31.
template <class T>
Exact Re(T x) {
  if constexpr (ComplexElement<T>) return x.re;
  if constexpr (!ComplexElement<T>) return x;
}
// Zero for a real element, so one complex formula serves real, mixed and complex inputs.
template <class T>
Exact Im(T x) {
  if constexpr (ComplexElement<T>) return x.im;
  if constexpr (!ComplexElement<T>) return 0;
}

// Returns the real and imaginary sums, without conjugating: (1 + 2i)(3 + 4i) adds 3 - 8 = -5 and 4
// + 6 = 10. Here y must be at least as long as x.
template <class T, class U>
std::pair<Exact, Exact> ExactDot(const std::vector<T>& x, const std::vector<U>& y) {
  Exact re = 0, im = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    re += Re(x[i]) * Re(y[i]) - Im(x[i]) * Im(y[i]);
    im += Re(x[i]) * Im(y[i]) + Im(x[i]) * Re(y[i]);
  }
  return {re, im};
}

// Runs call(src1, src2, len) on the first len values at every placement and compares with want(exact sums).
template <class T, class U, class Call, class Want>
void Sweep(const std::vector<T>& x, const std::vector<U>& y, std::vector<int> lengths, Call call, Want want) {
  for (int len : lengths) {
    // The copies have exactly len elements, so the guarded arrays end where the function has to
    // stop reading.
    const std::vector<T> xs(x.begin(), x.begin() + len);
    const std::vector<U> ys(y.begin(), y.begin() + len);
    const auto exact = ExactDot(xs, ys);
    for (Placement px : Placements(len > 1000 ? 31 : 1)) {
      // Offsets p and 5p + 1 differ by 4p + 1, which is odd, so the two sources never share an
      // offset modulo 64. Offset 0 goes with 1, and 13 with 2. At the end placement both sources
      // use the same one.
      const Placement py = px.anchor == Placement::kEnd ? px : AtOffset((px.offset * 5 + 1) % 64);
      const GuardedArray<T> src1(xs, px);
      const GuardedArray<U> src2(ys, py);
      const auto got = call(src1.data(), src2.data(), len);
      ASSERT_TRUE(SameValue(got, want(exact))) << Describe(got) << ", not " << Describe(want(exact)) << ", len " << len
                                               << ", " << px.Describe() << ", " << py.Describe();
    }
  }
}

// The arrays swept must hold at least 1000 elements even if longest is smaller, because 1000 is
// always in the list.
std::vector<int> Lengths(int longest) {
  std::vector<int> lengths;
  for (int len = 1; len <= 100; ++len) lengths.push_back(len);
  for (int len : {255, 256, 257, 1000, longest}) lengths.push_back(len);
  return lengths;
}

// Runs five exact forms on the same four arrays: real by real to 64 bits, to float and scaled,
// then real by complex, and complex by complex. Pass a longest of 1000 or more, as Lengths needs.
template <class T>
void CheckExactForms(const Generator<T>& complexValues, const Generator<int16_t>& values, int longest) {
  const auto x = Generate<int16_t>(longest, values, 3), y = Generate<int16_t>(longest, values, 4);
  const auto z = Generate<Vek16sc>(longest, complexValues, 5), w = Generate<Vek16sc>(longest, complexValues, 6);
  const auto re = [](auto e) { return static_cast<int64_t>(e.first); };
  Sweep(
      x, y, Lengths(longest),
      [](auto* a, auto* b, int len) {
        int64_t s;
        EXPECT_EQ(veksDotProd_16s64s(a, b, len, &s), vekResultOk);
        return s;
      },
      re);
  // The expected float is the whole integer sum rounded once; adding up in float would round along
  // the way and differ.
  Sweep(
      x, y, Lengths(longest),
      [](auto* a, auto* b, int len) {
        float s;
        EXPECT_EQ(veksDotProd_16s32f(a, b, len, &s), vekResultOk);
        return s;
      },
      [](auto e) { return static_cast<float>(static_cast<int64_t>(e.first)); });
  // The expected scale stops at -31 and 31: factors 32, 40 and INT_MAX must give the result of 31,
  // and -32, -40 and INT_MIN that of -31.
  for (int sf : {INT_MIN, -40, -32, -31, -30, -1, 0, 1, 2, 15, 30, 31, 32, 40, INT_MAX})
    Sweep(
        x, y, {1, 7, 16, 17, 100, 256, 257, longest},
        [sf](auto* a, auto* b, int len) {
          int32_t s;
          EXPECT_EQ(veksDotProd_16s32s_Sfs(a, b, len, &s, sf), vekResultOk);
          return s;
        },
        [sf](auto e) { return Scaled<int32_t>(e.first, std::clamp(sf, -31, 31)); });
  const auto both = [](auto e) { return Vek64sc{static_cast<int64_t>(e.first), static_cast<int64_t>(e.second)}; };
  Sweep(
      x, z, Lengths(longest),
      [](auto* a, auto* b, int len) {
        Vek64sc s;
        EXPECT_EQ(veksDotProd_16s16sc64sc(a, b, len, &s), vekResultOk);
        return s;
      },
      both);
  Sweep(
      z, w, Lengths(longest),
      [](auto* a, auto* b, int len) {
        Vek64sc s;
        EXPECT_EQ(veksDotProd_16sc64sc(a, b, len, &s), vekResultOk);
        return s;
      },
      both);
}

TEST(DotProdInt, ExactForms) {
  CheckExactForms<Vek16sc>(Mixed<Vek16sc>, Mixed<int16_t>, 5000);
  // Pairs of -32768 squared are the one pair sum that overflows 32 bits: a run longer than 65536 of them.
  const auto lowest = [](Random&) { return int16_t{-32768}; };
  // With both parts at -32768, each complex product has real part 0 and imaginary part 2^31, so
  // one element already exceeds int32_t.
  CheckExactForms<Vek16sc>([](Random&) { return Vek16sc{-32768, -32768}; }, lowest, 70001);
}

TEST(DotProdInt, SumsInDouble) {
  // Products below 2^40 and sums below 2^53 are exact, whatever the order.
  const auto x = Generate<int32_t>(3000, Uniform<int32_t>(-(1 << 20), 1 << 20), 7);
  // Products reach 2^39, and 3000 of them stay below 2^51, so a double holds each partial sum
  // exactly.
  const auto y = Generate<int32_t>(3000, Uniform<int32_t>(-(1 << 19), 1 << 19), 8);
  // With 16-bit values the products reach only 2^34, well inside the same limit.
  const auto h = Generate<int16_t>(3000, Mixed<int16_t>, 9);
  for (int sf : {INT_MIN, -50, -32, -31, -1, 0, 1, 20, 40, 52, 93, 94, INT_MAX}) {
    SCOPED_TRACE(sf);
    // The upper limit is 93 here, not 31 as in the 16-bit form, so 94 and INT_MAX must act as 93.
    const auto want = [sf](auto e) { return Scaled<int32_t>(e.first, std::clamp(sf, -31, 93)); };
    Sweep(
        x, y, {1, 5, 11, 12, 13, 17, 18, 23, 24, 100, 3000},
        [sf](auto* a, auto* b, int len) {
          int32_t s;
          EXPECT_EQ(veksDotProd_32s_Sfs(a, b, len, &s, sf), vekResultOk);
          return s;
        },
        want);
    Sweep(
        h, y, {1, 7, 8, 9, 15, 16, 17, 100, 3000},
        [sf](auto* a, auto* b, int len) {
          int32_t s;
          EXPECT_EQ(veksDotProd_16s32s32s_Sfs(a, b, len, &s, sf), vekResultOk);
          return s;
        },
        want);
  }
}

TEST(DotProdInt, RoundingOfTheSumsInDouble) {
  const int32_t five[] = {5}, seven[] = {7}, one[] = {1}, minus[] = {-5};
  int32_t s;
  const auto dot = [&](const int32_t* a, int sf) {
    EXPECT_EQ(veksDotProd_32s_Sfs(a, one, 1, &s, sf), vekResultOk);
    return s;
  };
  // Ties go to even: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Truncation would fail on the
  // second, and rounding halves away from zero on the first.
  EXPECT_EQ(dot(five, 1), 2);
  EXPECT_EQ(dot(seven, 1), 4);
  EXPECT_EQ(dot(minus, 1), -2);
  // The mode is forced to nearest, and the caller's comes back.
  RunUnderMxcsr(mxcsr::kDefault | mxcsr::kTowardZero, [&] { EXPECT_EQ(dot(seven, 1), 4); });
  RunUnderMxcsr(mxcsr::kDefault | mxcsr::kUpward, [&] {
    const int16_t a[] = {5};
    EXPECT_EQ(veksDotProd_16s32s32s_Sfs(a, one, 1, &s, 1), vekResultOk);
    // Upward rounding would make 3 of 2.5, so a 2 shows that the caller's mode was not used.
    EXPECT_EQ(s, 2);
  });
  // 2^31 - 1 rounds up out of range, and saturates; zero stays zero at any scale.
  const int32_t big[] = {INT32_MAX}, zero[] = {0};
  EXPECT_EQ(dot(big, -50), INT32_MAX);
  EXPECT_EQ(dot(zero, -50), 0);
}

TEST(DotProdInt, ConversionInTheCallersMode) {
  // The sum is 2^24 + 1, halfway between two floats: to nearest it becomes 2^24, upward 2^24 + 2.
  // Unlike the scaled sums in double, this form follows the caller's mode.
  const int16_t a[] = {4096, 1}, b[] = {4096, 1};
  float s;
  ASSERT_EQ(veksDotProd_16s32f(a, b, 2, &s), vekResultOk);
  EXPECT_EQ(s, 0x1p24f);
  RunUnderMxcsr(mxcsr::kDefault | mxcsr::kUpward, [&] {
    ASSERT_EQ(veksDotProd_16s32f(a, b, 2, &s), vekResultOk);
    EXPECT_EQ(s, 0x1p24f + 2);
  });
}

TEST(DotProdInt, OrderOfChecks) {
  int16_t x[1] = {1};
  int32_t r = 9;
  // Both the pointer and the length are bad, and the null pointer is reported.
  EXPECT_EQ(veksDotProd_16s32s_Sfs(nullptr, x, 0, &r, 0), vekResultNullPointer);
  EXPECT_EQ(veksDotProd_16s32s_Sfs(x, x, 1, nullptr, 0), vekResultNullPointer);
  EXPECT_EQ(veksDotProd_16s32s_Sfs(x, x, 0, &r, 0), vekResultBadLength);
  EXPECT_EQ(veksDotProd_32s_Sfs(&r, &r, -1, &r, 0), vekResultBadLength);
  EXPECT_EQ(veksDotProd_16s32s32s_Sfs(x, nullptr, 1, &r, 0), vekResultNullPointer);
  // None of the failing calls may write its destination, not even the one where r is source and
  // destination at once.
  EXPECT_EQ(r, 9);
}

// INT_MAX elements of the extremes: every pair sum of -32768 squared overflows 32 bits, and the totals need 62.
TEST(LargeDotProdInt, ExactAtTheLongestLength) {
  const int len = INT_MAX;
  // Being Exact, n keeps the expected products below from overflowing in int.
  const Exact n = len, square = Exact{1} << 30, crossed = Exact{-32768} * 32767;
  const RepeatedArray<int16_t> lowest({INT16_MIN}, len), highest({INT16_MAX}, len);
  const RepeatedArray<Vek16sc> lowestPairs({{INT16_MIN, INT16_MIN}}, len), mixedPairs({{INT16_MIN, INT16_MAX}}, len);
  int64_t s = 0;
  ASSERT_EQ(veksDotProd_16s64s(lowest.data(), lowest.data(), len, &s), vekResultOk);
  EXPECT_EQ(s, n * square);
  ASSERT_EQ(veksDotProd_16s64s(lowest.data(), highest.data(), len, &s), vekResultOk);
  EXPECT_EQ(s, n * crossed);
  float f = 0;
  ASSERT_EQ(veksDotProd_16s32f(lowest.data(), lowest.data(), len, &f), vekResultOk);
  EXPECT_EQ(f, static_cast<float>(n * square));
  int32_t scaled = 0;
  ASSERT_EQ(veksDotProd_16s32s_Sfs(lowest.data(), lowest.data(), len, &scaled, 31), vekResultOk);
  // The exact quotient is (2^31 - 1) / 2, which lies halfway between two integers, so this also
  // tests the rounding.
  EXPECT_EQ(scaled, Scaled<int32_t>(n * square, 31));
  Vek64sc c{};
  ASSERT_EQ(veksDotProd_16s16sc64sc(lowest.data(), lowestPairs.data(), len, &c), vekResultOk);
  EXPECT_TRUE(c.re == n * square && c.im == n * square) << Describe(c);
  ASSERT_EQ(veksDotProd_16sc64sc(lowestPairs.data(), lowestPairs.data(), len, &c), vekResultOk);
  // The real products cancel in every element, while the imaginary total is just under 2^62 and
  // still fits 64 bits.
  EXPECT_TRUE(c.re == 0 && c.im == n * 2 * square) << Describe(c);
  ASSERT_EQ(veksDotProd_16sc64sc(lowestPairs.data(), mixedPairs.data(), len, &c), vekResultOk);
  // For each element the real part is 2147450880, but the imaginary part only 32768, left over
  // from two products near 2^30 of opposite sign.
  EXPECT_TRUE(c.re == n * (square - crossed) && c.im == n * (crossed + square)) << Describe(c);
}

}  // namespace
}  // namespace vek::test

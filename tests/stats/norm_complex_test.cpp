/*
 * Checks the infinity, L1 and L2 norms of complex vectors, and of the difference of two vectors,
 * against sums in long double. CheckComplex takes the norm and its difference form as a pair and
 * runs them on whole-magnitude data, with tight bounds, and on uniform data, with an error bound
 * that grows with the length. The fixed cases then pin what a tolerance would hide: overflow and
 * underflow of the squares, NaN handling, the precision of partial results and the order of the
 * argument checks.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "tests/stats/placements.h"
#include "tests/support/values.h"
#include "veks/norm.h"

namespace vek::test {
namespace {

enum Kind { kInf, kL1, kL2 };

// Parts of whole-number magnitudes: multiples of the triples (3, 4, 5), (5, 12, 13), (8, 15, 17), and of (1, 0, 1).
template <class T>
T Pythagorean(Random& random) {
  // Scaling a triple by k, from -3 to 3, keeps its magnitude whole: {5, 12} with k = -2 gives
  // (-10, -24), of magnitude 26.
  static constexpr int kTriples[][2] = {{3, 4}, {4, 3}, {5, 12}, {-12, 5}, {8, -15}, {1, 0}, {0, -1}, {0, 0}};
  const auto& t = kTriples[random() % std::size(kTriples)];
  const int k = static_cast<int>(random() % 7) - 3;
  return {static_cast<Part<T>>(k * t[0]), static_cast<Part<T>>(k * t[1])};
}

// Checks norm (or, with two sources, the norm of the difference) against long double at every length to maxLen and
// every placement: exact for whole-number magnitudes, else within a bound of len·eps·Σ|term|.
template <class T, class R, class Norm, class Diff>
void CheckComplex(Kind kind, Norm norm, Diff diff, int maxLen) {
  using P = Part<T>;
  for (bool whole : {true, false}) {
    const auto x = Generate<T>(maxLen, whole ? Generator<T>(Pythagorean<T>) : Uniform<T>(-4, 4), 1);
    // The difference of two such numbers seldom has a whole magnitude, so in the whole pass the
    // second source is zero and the difference is x itself.
    const auto y = Generate<T>(maxLen, whole ? Generator<T>([](Random&) { return T{}; }) : Uniform<T>(-4, 4), 2);
    for (bool difference : {false, true}) {
      for (int len = 1; len <= maxLen; len += len < 40 ? 1 : 13) {
        long double exact = 0, terms = 0;
        for (int i = 0; i < len; ++i) {
          // The difference is rounded to the precision of the elements before it is widened, so
          // that rounding is part of the expected value and not of the error.
          const T v = difference ? T{static_cast<P>(x[i].re - y[i].re), static_cast<P>(x[i].im - y[i].im)} : x[i];
          const long double re = v.re, im = v.im;
          // L1 needs the root of each term. The other two kinds gather squared magnitudes and take
          // a single root after the loop.
          const long double q = re * re + im * im, term = kind == kL1 ? std::sqrt(q) : q;
          exact = kind == kInf ? std::max(exact, term) : exact + term;
          terms += term;
        }
        if (kind != kL1) exact = std::sqrt(exact);
        const long double eps = std::numeric_limits<P>::epsilon();
        // An error e in a sum of squares moves its root by about e / (2 · root), hence the
        // division for L2, plus the rounding of the result to R. The 1e-300 keeps the division
        // defined when the data are all zero.
        long double bound =
            kind == kL1 ? (len + 2) * eps * terms
                        : (len + 2) * eps * terms / (2 * exact + 1e-300L) + exact * std::numeric_limits<R>::epsilon();
        if (whole) bound = kind == kL2 ? exact * std::numeric_limits<R>::epsilon() / 2 : 0;
        // Must come after the whole-number case, as it replaces the bound for the infinity norm in
        // both passes.
        if (kind == kInf) bound = exact * eps;  // The square root rounds.
        const std::vector<T> xs(x.begin(), x.begin() + len), ys(y.begin(), y.begin() + len);
        for (Placement p : Placements(whole ? 2 : 8)) {
          // Away from the page end the second source sits 24 further on, modulo 64, so offset 48
          // goes with offset 8 and the two sources differ in alignment.
          const GuardedArray<T> src1(xs, p), src2(ys, p.anchor == Placement::kEnd ? p : AtOffset((p.offset + 24) % 64));
          R r;
          ASSERT_EQ(difference ? diff(src1.data(), src2.data(), len, &r) : norm(src1.data(), len, &r), vekResultOk);
          ASSERT_LE(std::fabs(r - exact), bound) << "len " << len << (difference ? ", diff, " : ", ") << p.Describe();
        }
        if (whole && !difference) break;  // The zero second source gives the same.
      }
    }
  }
}

TEST(NormComplex, AgainstLongDouble) {
  // The infinity norm returns the precision of its elements, while L1 and L2 return double for
  // both element types. R must match, as it sets the type of the output.
  CheckComplex<Vek32fc, float>(kInf, veksNorm_Inf_32fc32f, veksNormDiff_Inf_32fc32f, 80);
  CheckComplex<Vek64fc, double>(kInf, veksNorm_Inf_64fc64f, veksNormDiff_Inf_64fc64f, 80);
  CheckComplex<Vek32fc, double>(kL1, veksNorm_L1_32fc64f, veksNormDiff_L1_32fc64f, 80);
  CheckComplex<Vek64fc, double>(kL1, veksNorm_L1_64fc64f, veksNormDiff_L1_64fc64f, 80);
  CheckComplex<Vek32fc, double>(kL2, veksNorm_L2_32fc64f, veksNormDiff_L2_32fc64f, 80);
  CheckComplex<Vek64fc, double>(kL2, veksNorm_L2_64fc64f, veksNormDiff_L2_64fc64f, 80);
}

TEST(NormComplex, Cases) {
  float f;
  double d;
  // The squares are formed in single precision: 1e20 squared exceeds the float range and gives
  // infinity, even where the L2 result is a double, and 1e-30 squared underflows to 0.
  const Vek32fc threeFour{3, 4}, huge{1e20f, 0}, tiny{1e-30f, 0};
  ASSERT_EQ(veksNorm_Inf_32fc32f(&threeFour, 1, &f), vekResultOk);
  EXPECT_EQ(f, 5);
  ASSERT_EQ(veksNorm_Inf_32fc32f(&huge, 1, &f), vekResultOk);
  EXPECT_EQ(f, INFINITY);
  ASSERT_EQ(veksNorm_Inf_32fc32f(&tiny, 1, &f), vekResultOk);
  EXPECT_EQ(f, 0);
  ASSERT_EQ(veksNorm_L2_32fc64f(&huge, 1, &d), vekResultOk);
  EXPECT_EQ(d, INFINITY);
  // The parts of pairs give 1 + 4 + 4 + 16 = 25, so L2 is 5, and one minus other is (-3, -4),
  // again of magnitude 5.
  const Vek64fc pairs[] = {{1, 2}, {2, 4}}, one[] = {{1, 1}}, other[] = {{4, 5}};
  ASSERT_EQ(veksNorm_L2_64fc64f(pairs, 2, &d), vekResultOk);
  EXPECT_EQ(d, 5);
  ASSERT_EQ(veksNormDiff_Inf_64fc64f(one, other, 1, &d), vekResultOk);
  EXPECT_EQ(d, 5);
  // A NaN held by a partial result is replaced by the padded zero of the last block.
  std::vector<Vek64fc> nan(5, Vek64fc{1, 0});
  nan[0].re = NAN;
  ASSERT_EQ(veksNorm_Inf_64fc64f(nan.data(), 5, &d), vekResultOk);
  EXPECT_EQ(d, 1);
  // A sum carries the NaN through to the result, where the maximum above dropped it.
  ASSERT_EQ(veksNorm_L1_64fc64f(nan.data(), 5, &d), vekResultOk);
  EXPECT_TRUE(std::isnan(d));
}

TEST(NormComplex, PartialResultsMeetInDoublePrecision) {
  // 2^24 and 1 in the same single-precision partial result, or in two that meet only in double precision.
  for (auto [at, want] : {std::pair{8, 0x1p24}, {1, 0x1p24 + 1}, {4, 0x1p24 + 1}}) {
    std::vector<Vek32fc> values(16, Vek32fc{0, 0});
    values[0].re = 0x1p24f;
    // At index 8 the 1 is added to 2^24 in single precision, and 2^24 + 1 rounds back to 2^24. At
    // 1 and 4 it lands in another partial result and survives.
    values[at].re = 1;
    double d;
    ASSERT_EQ(veksNorm_L1_32fc64f(values.data(), 16, &d), vekResultOk);
    EXPECT_EQ(d, want) << at;
  }
}

TEST(NormComplex, OrderOfChecks) {
  // The 3 must still be there after the failed calls. A null source with length 0 reports the
  // pointer, so pointers come before the length.
  double d = 3;
  const Vek64fc z[1] = {};
  EXPECT_EQ(veksNorm_L1_64fc64f(nullptr, 0, &d), vekResultNullPointer);
  EXPECT_EQ(veksNormDiff_L1_64fc64f(z, nullptr, 1, &d), vekResultNullPointer);
  EXPECT_EQ(veksNorm_L2_64fc64f(z, 1, nullptr), vekResultNullPointer);
  EXPECT_EQ(veksNorm_L2_64fc64f(z, -1, &d), vekResultBadLength);
  EXPECT_EQ(d, 3);
}

}  // namespace
}  // namespace vek::test

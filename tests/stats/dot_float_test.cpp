#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "tests/stats/placements.h"
#include "tests/support/fp_state.h"
#include "tests/support/values.h"
#include "veks/dot.h"

namespace vek::test {
namespace {

template <class T>
long double Re(T x) {
  if constexpr (ComplexElement<T>) return x.re;
  if constexpr (!ComplexElement<T>) return x;
}
template <class T>
long double Im(T x) {
  if constexpr (ComplexElement<T>) return x.im;
  if constexpr (!ComplexElement<T>) return 0;
}

// The sum in long double, and the sum of the magnitudes of its terms, per part.
struct Exact {
  long double re = 0, im = 0, reMagnitude = 0, imMagnitude = 0;
};
template <class T, class U>
Exact ExactDot(const std::vector<T>& x, const std::vector<U>& y) {
  Exact e;
  for (size_t i = 0; i < x.size(); ++i) {
    const long double terms[] = {Re(x[i]) * Re(y[i]), Im(x[i]) * Im(y[i]), Re(x[i]) * Im(y[i]), Im(x[i]) * Re(y[i])};
    e.re += terms[0] - terms[1], e.im += terms[2] + terms[3];
    e.reMagnitude += std::fabs(terms[0]) + std::fabs(terms[1]);
    e.imMagnitude += std::fabs(terms[2]) + std::fabs(terms[3]);
  }
  return e;
}

template <class T>
Generator<T> Whole(int reach) {
  return [=](Random& random) {
    const auto part = [&] { return static_cast<Part<T>>(static_cast<int>(random() % (2 * reach + 1)) - reach); };
    if constexpr (ComplexElement<T>) {
      return T{part(), part()};
    } else {
      return part();
    }
  };
}

// Calls the export on x and y at every length up to maxLen and every placement, and checks the result against the
// exact sum: equal for small whole numbers, within len·eps·Σ|term| for others. eps is that of the accumulator.
template <class T, class U, class R>
void CheckDot(VekResult (*dot)(const T*, const U*, int, R*), const char* name, int maxLen, long double eps) {
  SCOPED_TRACE(name);
  for (bool whole : {true, false}) {
    const auto x = Generate<T>(maxLen, whole ? Whole<T>(8) : Uniform<T>(), 1);
    const auto y = Generate<U>(maxLen, whole ? Whole<U>(8) : Uniform<U>(), 2);
    for (int len = 1; len <= maxLen; len += len < 80 ? 1 : 17) {
      const std::vector<T> xs(x.begin(), x.begin() + len);
      const std::vector<U> ys(y.begin(), y.begin() + len);
      const Exact e = ExactDot(xs, ys);
      for (Placement px : Placements(whole ? 1 : 4)) {
        const Placement py = px.anchor == Placement::kEnd ? px : AtOffset((px.offset * 7 + 3) % 64);
        const GuardedArray<T> src1(xs, px);
        const GuardedArray<U> src2(ys, py);
        R result;
        ASSERT_EQ(dot(src1.data(), src2.data(), len, &result), vekResultOk);
        const long double bound = whole ? 0 : len * eps;
        EXPECT_LE(std::fabs(Re(result) - e.re), bound * e.reMagnitude)
            << "len " << len << ", " << px.Describe() << ", " << py.Describe();
        EXPECT_LE(std::fabs(Im(result) - e.im), bound * e.imMagnitude)
            << "len " << len << ", " << px.Describe() << ", " << py.Describe();
        if (testing::Test::HasFailure()) return;
      }
    }
  }
}

constexpr long double kFloatEps = 0x1p-24L, kDoubleEps = 0x1p-53L;

TEST(DotProdFloat, AgainstExactSums) {
  CheckDot(veksDotProd_32f, "32f", 300, kFloatEps);
  CheckDot(veksDotProd_32f32fc, "32f32fc", 300, kFloatEps);
  CheckDot(veksDotProd_32fc, "32fc", 200, kFloatEps);
  CheckDot(veksDotProd_64f, "64f", 200, kDoubleEps);
  CheckDot(veksDotProd_64f64fc, "64f64fc", 200, kDoubleEps);
  CheckDot(veksDotProd_64fc, "64fc", 200, kDoubleEps);
  CheckDot(veksDotProd_32f64f, "32f64f", 200, kDoubleEps);
  CheckDot(veksDotProd_32f32fc64fc, "32f32fc64fc", 200, kDoubleEps);
  CheckDot(veksDotProd_32fc64fc, "32fc64fc", 200, kDoubleEps);
}

// (1 + i·t)² with t = 1 + 2^-12: rounded down, t·t is 1 + 2^-11, and the real part 1 - t·t is -2^-11. Had the sign
// gone into a factor, t·t would have rounded up, to 1 + 2^-11 + 2^-23.
TEST(DotProdFloat, ComplexProductSubtractsTheRoundedProduct) {
  const Vek32fc z = {1, 1 + 0x1p-12f};
  Vek32fc dot = {};
  RunUnderMxcsr(mxcsr::kDefault | mxcsr::kDownward, [&] { EXPECT_EQ(veksDotProd_32fc(&z, &z, 1, &dot), vekResultOk); });
  EXPECT_TRUE(SameBits(dot.re, -0x1p-11f));
}

// a.re·b.re is 2^-135, below the normal floats, but it is only ever fused into the real part, which is near -2^-4: the
// mathematics raises inexact alone, for the last product alone and for one after a block.
TEST(DotProdFloat, ComplexProductRaisesNoUnderflowOfItsFusedPart) {
  const Vek32fc a = {0x1.138p-96f, 0x1.38p-7f}, b = {-0x1.1c878ap-39f, -0x1.cp+2f};
  for (const int len : {1, 9}) {
    std::vector<Vek32fc> x(len, Vek32fc{1, 0}), y(len, Vek32fc{0, 0});
    x[len - 1] = a, y[len - 1] = b;
    Vek32fc dot = {};
    EXPECT_EQ(ResultAndFlags([&] { return veksDotProd_32fc(x.data(), y.data(), len, &dot); }),
              std::pair(vekResultOk, mxcsr::kPrecisionFlag))
        << "length " << len;
    EXPECT_TRUE(SameBits(dot.re, std::fma(a.re, b.re, -(a.im * b.im)))) << "length " << len;
    EXPECT_TRUE(SameBits(dot.im, std::fma(a.re, b.im, a.im * b.re))) << "length " << len;
  }
}

// An infinite real element times a finite complex one is exact: no flag at all, in the sums taken one by one (short,
// and after a main part) as in the blocks. Lanes that multiplied it by zeros of their own raised invalid.
TEST(DotProdFloat, RealByComplexRaisesNoFlagOfItsOwnLanes) {
  const auto check = [](auto dot, auto real, auto complex) {
    using Real = decltype(real);
    using Complex = decltype(complex);
    for (const int len : {1, 7, 20, 40}) {
      for (const int at : {0, len - 1}) {
        std::vector<Real> x(len, 1);
        std::vector<Complex> y(len, Complex{1, 2});
        x[at] = std::numeric_limits<Real>::infinity();
        Complex result = {};
        EXPECT_EQ(ResultAndFlags([&] { return dot(x.data(), y.data(), len, &result); }), std::pair(vekResultOk, 0u))
            << "length " << len << ", infinity at " << at;
        EXPECT_TRUE(std::isinf(result.re) && result.re > 0 && std::isinf(result.im) && result.im > 0)
            << "length " << len << ", infinity at " << at;
      }
    }
  };
  check(veksDotProd_32f32fc, 0.0f, Vek32fc{});
  check(veksDotProd_64f64fc, 0.0, Vek64fc{});
}

TEST(DotProdFloat, OrderOfChecks) {
  float x[1] = {1};
  EXPECT_EQ(veksDotProd_32f(nullptr, x, 0, x), vekResultNullPointer);
  EXPECT_EQ(veksDotProd_32f(x, nullptr, 1, x), vekResultNullPointer);
  EXPECT_EQ(veksDotProd_32f(x, x, 1, nullptr), vekResultNullPointer);
  x[0] = 3;
  EXPECT_EQ(veksDotProd_32f(x, x, 0, x), vekResultBadLength);
  EXPECT_EQ(veksDotProd_32f64f(x, x, -1, nullptr), vekResultNullPointer);
  double d = 5;
  EXPECT_EQ(veksDotProd_32f64f(x, x, -1, &d), vekResultBadLength);
  EXPECT_EQ(x[0], 3);
  EXPECT_EQ(d, 5);
}

constexpr float kBig = 0x1p24f;

// ones[i] = 1, and values with 2^24 at element 0 and 1 at each of `ones`, laid `offset` bytes past 32-byte alignment.
struct Absorption {
  std::vector<float> unit, values;
  Absorption(int len, const std::vector<int>& ones) : unit(len, 1), values(len, 0) {
    values[0] = kBig;
    for (int i : ones) values[i] = 1;
  }
};

TEST(DotProdFloat, SingleLanesAndTheirFold) {
  // Lanes 1 and 3 meet before they meet lane 0; lanes 1 and 2 do not.
  const std::vector<std::pair<std::vector<int>, float>> cases = {
      {{1, 3}, kBig + 2}, {{1, 2}, kBig}, {{8, 9}, kBig}, {{4, 12}, kBig + 2}, {{4, 8}, kBig}, {{5, 7}, kBig + 2}};
  for (const auto& [ones, want] : cases) {
    const Absorption a(16, ones);
    const GuardedArray<float> src1(a.unit, AtOffset(0)), src2(a.values, AtOffset(0));
    float result;
    ASSERT_EQ(veksDotProd_32f(src1.data(), src2.data(), 16, &result), vekResultOk);
    EXPECT_EQ(result, want) << ones[0] << ", " << ones[1];
  }
  // Below 16 elements everything is added in order.
  const Absorption shortOne(15, {1, 3});
  float result;
  ASSERT_EQ(veksDotProd_32f(shortOne.unit.data(), shortOne.values.data(), 15, &result), vekResultOk);
  EXPECT_EQ(result, kBig);
}

TEST(DotProdFloat, EveryBlockAddsIntoTheSameSums) {
  // Element 16k + 8 of the main part meets lane 0 of B, and element 16k lane 0 of A, in every block, the last of an
  // odd number of blocks too: two ones in B make a 2 that 2^24 in A keeps, and in A each is lost on its own.
  for (int len : {32, 48, 64, 80, 112}) {
    const int last = len - 16;
    const std::vector<std::pair<std::vector<int>, float>> cases = {{{8, last + 8}, kBig + 2}, {{16, last}, kBig}};
    for (const auto& [ones, want] : cases) {
      const Absorption a(len, ones);
      const GuardedArray<float> src1(a.unit, AtOffset(0)), src2(a.values, AtOffset(0));
      float result;
      ASSERT_EQ(veksDotProd_32f(src1.data(), src2.data(), len, &result), vekResultOk);
      EXPECT_EQ(result, want) << "len " << len << ", ones at " << ones[0] << " and " << ones[1];
    }
  }
}

TEST(DotProdFloat, LongVectorsAlignTheSecondSource) {
  const Absorption a(64, {1, 3});
  const GuardedArray<float> unit(a.unit, AtOffset(0));
  const auto dot = [&](int offset) {
    const GuardedArray<float> src2(a.values, AtOffset(offset));
    float result;
    EXPECT_EQ(veksDotProd_32f(unit.data(), src2.data(), 64, &result), vekResultOk);
    return result;
  };
  EXPECT_EQ(dot(0), kBig + 2);
  EXPECT_EQ(dot(4), kBig);   // Elements 0 to 6 form the prologue, added one by one.
  EXPECT_EQ(dot(28), kBig);  // Element 0 alone is the prologue, and lane 0 of A, which element 1 joins.
  EXPECT_EQ(dot(2), kBig);   // An address that is no multiple of 4: all one by one.
}

// Products of 2^53 and of ones against a vector of ones, at an aligned address: where the ones meet 2^53.
template <class T, class U, class R>
R DoubleOrder(VekResult (*dot)(const T*, const U*, int, R*), int len, const std::vector<int>& ones) {
  std::vector<T> x(len, 0);
  x[0] = static_cast<T>(0x1p53);
  for (int i : ones) x[i] = 1;
  U one{};
  *AsParts(&one) = 1;
  const std::vector<U> y(len, one);
  const GuardedArray<T> src1(x, AtOffset(0));
  const GuardedArray<U> src2(y, AtOffset(0));
  R result;
  EXPECT_EQ(dot(src1.data(), src2.data(), len, &result), vekResultOk);
  return result;
}

TEST(DotProdFloat, DoublePrecisionLanesAndTheirFold) {
  constexpr double kBig = 0x1p53;
  // 32f64f: lanes 2 and 3 meet each other first; lanes 1 and 2 meet lane 0 one at a time. The last 0-3 products are
  // summed apart before they join lane 0 of B.
  EXPECT_EQ(DoubleOrder(veksDotProd_32f64f, 8, {2, 3}), kBig + 2);
  EXPECT_EQ(DoubleOrder(veksDotProd_32f64f, 8, {1, 2}), kBig);
  EXPECT_EQ(DoubleOrder(veksDotProd_32f64f, 10, {8, 9}), kBig + 2);
  // 64f: the last products go into lane 0 of A one by one.
  EXPECT_EQ(DoubleOrder(veksDotProd_64f, 16, {2, 3}), kBig + 2);
  EXPECT_EQ(DoubleOrder(veksDotProd_64f, 18, {16, 17}), kBig);
  EXPECT_EQ(DoubleOrder(veksDotProd_64f, 26, {8, 12}), kBig);
  // 64f64fc: elements 0-3 and 8-11 share the lanes of A, and (v0 + v2) + (v1 + v3) folds them. What remains after the
  // blocks is taken four at a time into lanes seeded with the running sum, then one by one.
  EXPECT_EQ(DoubleOrder(veksDotProd_64f64fc, 16, {1, 3}).re, kBig + 2);
  EXPECT_EQ(DoubleOrder(veksDotProd_64f64fc, 16, {1, 2}).re, kBig);
  EXPECT_EQ(DoubleOrder(veksDotProd_64f64fc, 16, {8, 13}).re, kBig);
  EXPECT_EQ(DoubleOrder(veksDotProd_64f64fc, 24, {17, 19}).re, kBig + 2);
  EXPECT_EQ(DoubleOrder(veksDotProd_64f64fc, 23, {20, 21}).re, kBig);
}

TEST(DotProdFloat, ComplexAsTheyStand) {
  const Vek32fc i{0, 1};
  Vek32fc result;
  ASSERT_EQ(veksDotProd_32fc(&i, &i, 1, &result), vekResultOk);
  EXPECT_EQ(result.re, -1);
  EXPECT_EQ(result.im, 0);
  // The product by a.im is rounded and that by a.re fused: 1 + 2^-23 squared keeps its 2^-46 through the fusion.
  const float e = 1 + 0x1p-23f;
  const Vek32fc a{e, e}, b{e, -e};
  ASSERT_EQ(veksDotProd_32fc(&a, &b, 1, &result), vekResultOk);
  EXPECT_EQ(result.re, std::fma(e, e, e * e));
  EXPECT_EQ(result.im, std::fma(e, -e, e * e));
}

}  // namespace
}  // namespace vek::test

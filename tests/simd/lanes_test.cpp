/*
 * Checks lane shuffles, complex products, minimum and maximum, and the dispatch of run-time values
 * to constants. The shuffle checks are templates that number the lanes consecutively, so each
 * value tells where it started and a misplaced lane cannot match by chance. Results are compared
 * for exact equality, which works because the inputs are small integers that float and double hold
 * without rounding.
 */
#include <string>

#include <gtest/gtest.h>

#include "simd/complex.h"
#include "simd/shuffle.h"

namespace vek::test {
namespace {

using namespace simd;

template <class V, int kRows>
void CheckTranspose() {
  // Lanes that move together: 8 floats in 4 rows make units of 2, so lane 5 of row 3, holding 29,
  // must land in columns[2][7].
  constexpr int kUnit = kLanes<V> / kRows;
  std::array<V, kRows> rows;
  for (int row = 0; row < kRows; ++row) rows[row] = Iota<V>() + Splat<V>(row * kLanes<V>);
  const auto columns = Transpose(rows);
  for (int row = 0; row < kRows; ++row)
    for (int lane = 0; lane < kLanes<V>; ++lane)
      EXPECT_EQ(columns[lane / kUnit][row * kUnit + lane % kUnit], rows[row][lane]) << kRows << " rows";
}

TEST(Lanes, Transpose) {
  CheckTranspose<Vec<float>, 8>();
  CheckTranspose<Vec<float>, 4>();
  CheckTranspose<Vec<float, 4>, 4>();
  CheckTranspose<Vec<double>, 4>();
  CheckTranspose<Vec<double>, 2>();
  CheckTranspose<Vec<double, 2>, 2>();
}

// Unit u of the even result is unit 2u of low and high laid end to end, and of the odd one unit 2u + 1.
template <class V, int kUnit>
void CheckDeinterleave() {
  constexpr int N = kLanes<V>;
  // high counts on from low, so a value equals its position in the two laid end to end. With 8
  // lanes and units of 2, lane 5 of the odd result is (2 * 2 + 1) * 2 + 1 = 11.
  const V low = Iota<V>(), high = Iota<V>() + Splat<V>(N);
  const auto parts = Deinterleave<kUnit>(low, high);
  for (int odd = 0; odd < 2; ++odd)
    for (int i = 0; i < N; ++i)
      EXPECT_EQ(parts[odd][i], (2 * (i / kUnit) + odd) * kUnit + i % kUnit) << N << " lanes, unit " << kUnit;
  const auto back = Interleave<kUnit>(parts[0], parts[1]);
  EXPECT_TRUE(All(back[0] == low) && All(back[1] == high)) << N << " lanes, unit " << kUnit;
}

TEST(Lanes, DeinterleaveTakesAlternateUnitsInOrder) {
  CheckDeinterleave<Vec<float>, 1>();
  CheckDeinterleave<Vec<float>, 2>();
  CheckDeinterleave<Vec<float>, 4>();
  CheckDeinterleave<Vec<float, 4>, 1>();
  CheckDeinterleave<Vec<double>, 1>();
  CheckDeinterleave<Vec<double>, 2>();
  CheckDeinterleave<Vec<int16_t>, 1>();
  CheckDeinterleave<Vec<int16_t>, 2>();
  CheckDeinterleave<Vec<int8_t>, 2>();
  CheckDeinterleave<Vec<int32_t>, 1>();
}

TEST(Lanes, ComplexArithmeticInBothLayouts) {
  using V = Vec<double>;
  // Each vector holds two numbers as re, im pairs: (1 + 2i)(5 + 6i) = -7 + 16i fills the first two
  // lanes of the product.
  const V p{1, 2, 3, -4}, q{5, 6, -7, 8};
  EXPECT_TRUE(All(ComplexProduct(p, q) == V{-7, 16, 11, 52}));
  EXPECT_TRUE(All(TimesI(p) == V{-2, 1, 4, 3}));
  EXPECT_TRUE(All(TimesMinusI(p) == V{2, -1, -4, -3}));
  EXPECT_TRUE(All(Reverse<2>(p) == V{3, -4, 1, 2}));

  // The split layout takes two vectors at once, so its results must match the interleaved products
  // of p and of q, in that order.
  const auto products = ToInterleaved(ComplexProduct(ToSplit<V>({p, q}), TimesI(ToSplit<V>({q, q}))));
  EXPECT_TRUE(All(products[0] == ComplexProduct(p, TimesI(q))));
  EXPECT_TRUE(All(products[1] == ComplexProduct(q, TimesI(q))));
}

TEST(Lanes, MinAndMaxGiveTheSecondOperandWhenUnordered) {
  const auto nan = Splat<Vec<float>>(__builtin_nanf("")), one = Splat<Vec<float>>(1);
  EXPECT_TRUE(All(Min(nan, one) == one) && All(Max(nan, one) == one));
  // NaN equals nothing, so a single lane holding 1 would show that the first operand was returned.
  EXPECT_FALSE(Any(Min(one, nan) == one) || Any(Max(one, nan) == one));
}

// Which of the constants, if any, the body sees as a compile-time value, and what it sees otherwise.
TEST(WithConstant, PassesAConstantOnlyForTheListedValues) {
  const auto seen = [](auto otherwise, auto value) {
    std::string runs;
    // A listed value arrives as a different type with a `value` member, which is how the body
    // tells the two cases apart.
    const bool constant = WithConstant<2, 5>(otherwise, value, [&](auto v) {
      if constexpr (std::is_same_v<decltype(v), decltype(value)>) runs += "as it is " + std::to_string(v);
      if constexpr (!std::is_same_v<decltype(v), decltype(value)>) runs += "constant " + std::to_string(v.value);
    });
    return std::to_string(constant) + " " + runs;
  };
  EXPECT_EQ(seen(kOrNothing, 5), "1 constant 5");
  EXPECT_EQ(seen(kOrAsItIs, 2), "1 constant 2");
  // The body never runs here, so only the returned flag and the space remain.
  EXPECT_EQ(seen(kOrNothing, 3), "0 ");
  EXPECT_EQ(seen(kOrAsItIs, ptrdiff_t{3}), "0 as it is 3");
}

}  // namespace
}  // namespace vek::test

// The table of the logarithms that reduce a significand m in [1, 2) by a short reciprocal: ln m = ln(m·r) - ln r.
#pragma once

#include "vecmath/fixed.h"

namespace vek {

struct LnKernel64Row {
  double reciprocal;  // 1/(1 + j/64), rounded to a multiple of 2^-12.
  double hi, lo;      // Their sum is within 6e-16 of -ln(reciprocal).
};

// A value from 0 to 1, rounded to 15 significant decimal digits.
constexpr double ToFifteenDigits(vecmath::Fixed value) {
  if (value.IsZero()) return 0;
  int places = 0;
  for (; value < vecmath::Fixed(1e14); ++places) value = value * 10;
  for (value = value.RoundedToUnit(0); places > 0; --places) value = value / 10;
  return value.Round<double>();
}

constexpr LnKernel64Row MakeLnKernel64Row(int j) {
  constexpr int kOne = 1 << 12;
  const int reciprocal = (2 * 64 * kOne / (64 + j) + 1) / 2;
  const vecmath::Fixed ln = vecmath::LnOfRatio(kOne, reciprocal);
  const vecmath::Fixed hi = ln.RoundedToUnit(-43, vecmath::Rounding::kTowardZero);
  return {static_cast<double>(reciprocal) / kOne, ToFifteenDigits(hi), ToFifteenDigits(ln - hi)};
}

// Each row is a constant of its own, which keeps it within the compilers' limits on evaluation.
template <int kRow>
inline constexpr LnKernel64Row kLnKernel64Row = MakeLnKernel64Row(kRow);

// The last row holds the two parts of ln 2.
inline constexpr std::array<LnKernel64Row, 65> LnKernel64Table = []<int... kRow>(std::integer_sequence<int, kRow...>) {
  return std::array<LnKernel64Row, 65>{kLnKernel64Row<kRow>...};
}(std::make_integer_sequence<int, 65>{});

}  // namespace vek

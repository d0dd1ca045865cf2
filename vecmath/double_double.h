// Exact sums and splits of doubles, for the callouts that work in twice the precision.
#pragma once

#include "vecmath/lanes.h"

namespace vek::vecmath {

using DoubleDouble = HiLo<double>;

// Dekker's split: two parts of at most 26 bits each, whose products are exact.
inline DoubleDouble Split(double v) {
  const double raised = v * (0x1p27 + 1), hi = raised - (raised - v);
  return {hi, v - hi};
}

// The rounded sum and its error.
inline DoubleDouble TwoSum(double a, double b) {
  const double sum = a + b, shortfall = a - sum;
  return {sum, (b + shortfall) + (a - (sum + shortfall))};
}

// The same, for |a| >= |b|.
inline DoubleDouble OrderedTwoSum(double a, double b) {
  const double sum = a + b;
  return {sum, (a - sum) + b};
}

inline constexpr int kExponentBias = 1023;

inline int ExponentField(double v) { return AsUnsigned(Abs(v)) >> 52; }

// For an exponent in the normal range.
inline double PowerOfTwo(int exponent) { return DoubleOf(static_cast<uint64_t>(exponent + kExponentBias) << 52); }

}  // namespace vek::vecmath

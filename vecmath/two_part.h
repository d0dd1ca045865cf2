// Arithmetic that keeps its rounding error, as the low part of a pair.
#pragma once

#include "vecmath/lanes.h"

namespace vek::vecmath {

// a + b. The error is exact if a is zero or no smaller than b.
template <class V>
VEK_INLINE HiLo<V> OrderedSum(V a, V b) {
  const V sum = a + b;
  return {sum, (a - sum) + b};
}

// The same for any a and b.
template <class V>
VEK_INLINE HiLo<V> ExactSum(V a, V b) {
  const V sum = a + b, rest = a - sum;
  return {sum, (b + rest) + (a - (sum + rest))};
}

// Veltkamp's split: a splitter of about 2^k leaves 53 - k bits in the high part. By default the products of two
// numbers' parts are exact.
VEK_INLINE HiLo<double> SplitBy(double x, double splitter = 0x1p27 + 1) {
  const double scaled = x * splitter, hi = scaled - (scaled - x);
  return {hi, x - hi};
}

}  // namespace vek::vecmath

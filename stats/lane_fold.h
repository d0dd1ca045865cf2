// The folds that end the floating-point reductions: lanes added in a fixed order, which is part of each result.
#pragma once

#include "simd/shuffle.h"
#include "simd/vec.h"
#include "veks/types.h"

namespace vek {

// (t0 + t1) + (t2 + t3).
VEK_INLINE double FoldFour(simd::Vec<double> t) { return (t[0] + t[1]) + (t[2] + t[3]); }

// With u[k] = v[k] + v[k + 4]: (u0 + u2) + (u1 + u3).
VEK_INLINE float FoldEight(simd::Vec<float> v) {
  const simd::Vec<float, 4> u = simd::LowHalf(v) + simd::HighHalf(v);
  return (u[0] + u[2]) + (u[1] + u[3]);
}

// The same folds of the real and the imaginary sums, held as (re, im) pairs: low holds lanes 0 to 3 of each, high
// lanes 4 to 7 (single precision), or lanes 0, 1 and 2, 3 (double precision, where the result is (v0 + v2) + (v1 +
// v3)).
VEK_INLINE Vek32fc FoldPairs(simd::Vec<float> low, simd::Vec<float> high) {
  const simd::Vec<float> u = low + high;
  const simd::Vec<float, 4> w = simd::LowHalf(u) + simd::HighHalf(u);
  return {w[0] + w[2], w[1] + w[3]};
}
VEK_INLINE Vek64fc FoldPairs(simd::Vec<double> low, simd::Vec<double> high) {
  const simd::Vec<double> w = low + high;
  return {w[0] + w[2], w[1] + w[3]};
}

}  // namespace vek

// The windows' weights from their defining formulas, in long double.
#pragma once

#include <cmath>
#include <cstdlib>

#include "tests/gen/parts.h"

namespace vek::test {

// cos(n·t), t = 2π/(len - 1).
inline long double Cosine(int n, int len) { return std::cos(2 * kPi * n / (len - 1)); }

inline long double Blackman(int n, int len, long double alpha) {
  return (alpha + 1 - Cosine(n, len) - alpha * Cosine(2 * n, len)) / 2;
}

inline long double SeriesI0(long double x) {
  long double sum = 1, term = 1;
  for (int k = 1; term > sum * 1e-20L; ++k) sum += term *= x * x / (4.0L * k * k);
  return sum;
}

inline long double KaiserWeight(int n, int len, long double alpha) {
  return SeriesI0(alpha * std::sqrt(n * (len - 1.0L - n))) / SeriesI0(alpha * (len - 1) / 2);
}

// The Kaiser weights' "about five digits", which lose a little as beta grows.
inline double KaiserError(double beta) { return 2e-5 + 5e-7 * std::abs(beta); }

}  // namespace vek::test

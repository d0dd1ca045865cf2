// The oracle of scaled integer results, in arithmetic that cannot overflow.
#pragma once

#include <algorithm>
#include <climits>
#include <limits>
#include <vector>

#include "veks/types.h"

namespace vek::test {

using Exact = __int128;

template <class T>
T Saturated(Exact value) {
  return static_cast<T>(std::clamp<Exact>(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

// numerator/denominator, rounded. A mode without a name rounds half away from zero.
inline Exact RoundedQuotient(Exact numerator, Exact denominator, VekRoundingMode mode = vekRoundingNearestEven) {
  const bool negative = (numerator < 0) != (denominator < 0);
  const Exact n = numerator < 0 ? -numerator : numerator, d = denominator < 0 ? -denominator : denominator;
  const Exact below = n % d, above = d - below;
  Exact quotient = n / d;
  if (mode != vekRoundingTowardZero && below >= above)
    quotient += below > above || mode != vekRoundingNearestEven || quotient % 2;
  return negative ? -quotient : quotient;
}

// value·2^-scaleFactor, rounded and saturated to T, for any scale factor and a value of up to 2^126.
template <class T>
T Scaled(Exact value, int scaleFactor, VekRoundingMode mode = vekRoundingNearestEven) {
  if (scaleFactor > 126) return 0;
  if (scaleFactor >= 0) return Saturated<T>(RoundedQuotient(value, Exact{1} << scaleFactor, mode));
  for (int i = std::max(scaleFactor, -65); i < 0; ++i) value = 2 * Exact{Saturated<T>(value)};
  return Saturated<T>(value);
}

// Scale factors on each side of every edge, for results of resultBits from exact values of exactBits.
inline std::vector<int> ScaleFactors(int resultBits, int exactBits) {
  std::vector<int> factors = {INT_MIN, INT_MAX, -1, 0, 1, 2, -3, 5};
  for (int step = -1; step <= 1; ++step) factors.insert(factors.end(), {step - resultBits, step + exactBits});
  factors.insert(factors.end(), {2 - resultBits, exactBits - 2});
  return factors;
}

}  // namespace vek::test

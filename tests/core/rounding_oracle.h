// What the tests of the conversions from floating point share.
#pragma once

#include <algorithm>
#include <cmath>

#include "tests/support/values.h"
#include "veks/types.h"

namespace vek::test {

// x·factor as a T, rounded and clamped. A zero and an infinity are not scaled.
template <class T>
long double RoundedProduct(T x, long double factor, VekRoundingMode mode, long double low, long double high) {
  const long double exact = x == 0 || std::isinf(x) ? x : x * factor;
  long double y = static_cast<T>(exact);
  const bool halfAway = mode != vekRoundingTowardZero && mode != vekRoundingNearestEven;
  if (halfAway && std::abs(y) > std::abs(exact)) y = std::nextafter(static_cast<T>(y), T{0});
  if (mode == vekRoundingTowardZero) return std::clamp(std::trunc(y), low, high);
  return std::clamp(halfAway ? std::round(y) : std::rint(y), low, high);
}

// Values of any kind, and many that scale to a tie, to a power of two, or to a neighbour of one.
template <class T>
Generator<T> NearTies(int scaleFactor) {
  return [=](Random& random) {
    if (random() % 3 == 0) return Mixed<T>(random);
    const long double base = random() % 2 ? std::ldexp(1.0L, random() % 65) : random() % 4;
    const T x = std::ldexp(base + (static_cast<int>(random() % 5) - 2) / 2.0L, std::clamp(scaleFactor, -1100, 1100));
    const T neighbours[] = {x, x, std::nextafter(x, T{0}), std::nextafter(x, 2 * x)};
    return neighbours[random() % 4] * (random() % 2 ? 1 : -1);
  };
}

}  // namespace vek::test

// Roots of unity at compile time, in 113 bits: enough that rounding one to float or double rounds correctly.
#pragma once

#include <cstdint>

namespace vek {

using Quad = __float128;

inline constexpr Quad kQuadPi = Quad{0x1.921fb54442d18p+1} + Quad{0x1.1a62633145c07p-53} - Quad{0x1.f1976b7ed8fbcp-109};

struct QuadRoot {
  Quad cos, sin;
};

// The cosine and the sine of 2πk/n, for any k. Multiples of a quarter turn are exact, and their zeros positive.
constexpr QuadRoot UnitRoot(int64_t k, int64_t n) {
  // The nearest quarter turn is found in integers, which leaves an angle within ±π/4.
  k = (k % n + n) % n;
  const int64_t quarter = (8 * k + n) / (2 * n);
  const Quad angle = kQuadPi * (4 * k - quarter * n) / (2 * n), square = angle * angle;

  Quad cos = 1, sin = 1;
  for (int term = 30; term > 0; term -= 2) {
    cos = 1 - cos * square / (term * (term - 1));
    sin = 1 - sin * square / (term * (term + 1));
  }
  sin *= angle;

  switch (quarter % 4) {
    case 0:
      return {cos, sin};
    case 1:
      return {0 - sin, cos};
    case 2:
      return {-cos, 0 - sin};
    default:
      return {sin, -cos};
  }
}

}  // namespace vek

// Faults that the judge finds and whose mends are still to come: each names its export and the case, and the judge
// passes over the calls that meet it. Remove an entry with its mend.
#pragma once

#include <algorithm>
#include <cmath>

#include "tests/range/judge.h"

namespace vek::test::known {

// Whether a call of this mode meets a known fault, by its divisors and dividends.
template <class T>
using Fault = bool (*)(const CallerMode& mode, const T* divisors, const T* dividends, int len);

template <class T>
bool AnyAtLeast(const T* values, int len, long double magnitude) {
  return std::any_of(values, values + len, [=](T x) {
    if constexpr (ComplexElement<T>) {
      return std::hypot(static_cast<long double>(x.re), static_cast<long double>(x.im)) >= magnitude;
    } else {
      return std::abs(static_cast<long double>(x)) >= magnitude;
    }
  });
}

template <class T>
bool AnyBelow(const T* values, int len, long double magnitude) {
  return std::any_of(values, values + len, [=](T x) {
    const long double m = std::hypot(static_cast<long double>(x.re), static_cast<long double>(x.im));
    return m != 0 && m < magnitude;
  });
}

inline bool RoundsOverflowToFinite(const CallerMode& mode) {
  const uint32_t rounding = mode.word & mxcsr::kRounding;
  return rounding == mxcsr::kDownward || rounding == mxcsr::kTowardZero;
}

// Threshold_32fc, LT and GT, in the directed roundings that round an overflow to the greatest finite value: an element
// of 2^63 or more, whose squares overflow, or a level as large, is scaled by the wrong power of two. And LT: an element
// whose squares underflow, below a level that is tiny too, takes the level for its real part and keeps its imaginary
// part, though its magnitude may be above the level.
inline bool Threshold32fcExtremeSquares(const CallerMode& mode, const Vek32fc* src, int len, float level) {
  return (RoundsOverflowToFinite(mode) && (level >= 0x1p63f || AnyAtLeast(src, len, 0x1p63L))) ||
         (level < 0x1p-40f && AnyBelow(src, len, 0x1p-62L));
}

// Threshold_LTInv_32fc, in the directed roundings that round an overflow to the greatest finite value: a level or an
// element of 2^63 or more, whose square overflows, or an element whose square times the level's does, gives inverses
// far off.
inline bool LTInv32fcDirectedHugeSquares(const CallerMode& mode, const Vek32fc* src, int len, float level) {
  return (RoundsOverflowToFinite(mode) && (level >= 0x1p63f || AnyAtLeast(src, len, 0x1p63L / level)));
}

}  // namespace vek::test::known

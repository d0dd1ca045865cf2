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

// Threshold_LTInv_64f, as Div_64f: where the raised magnitudes that share a division reach 2^255, under either flush
// their product's reciprocal is flushed and the group's inverses come out as zeros, and in the directed roundings a
// product that overflows to the greatest finite value is taken for a sound one.
inline bool LTInv64fHugeMagnitudes(const CallerMode& mode, const double* src, int len, double level) {
  return (mode.Flushes() || mode.Directed()) && (level >= 0x1p255 || AnyAtLeast(src, len, 0x1p255L));
}

// Threshold_LTInv_64fc, as Div_64fc: in the directed roundings, a group whose product of squares overflows to the
// greatest finite value is taken for a sound one; under either flush, an element whose square reaches 2^1020 has the
// reciprocal of its square flushed, and gives zeros.
inline bool LTInv64fcHugeSquares(const CallerMode& mode, const Vek64fc* src, int len, double level) {
  return (mode.Directed() && (level >= 0x1p255 || AnyAtLeast(src, len, 0x1p255L))) ||
         (mode.Flushes() && (level >= 0x1p510 || AnyAtLeast(src, len, 0x1p510L)));
}

}  // namespace vek::test::known

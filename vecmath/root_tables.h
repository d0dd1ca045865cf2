// The tables of the roots and of the powers 3/2 and 2/3. Unless it says otherwise, a value is rounded to nearest.
#pragma once

#include <array>

#include "vecmath/float_format.h"

namespace vek::vecmath {

// A significand m lies in one of 32 equal intervals, whose centres are c = (65 + 2j)/64. Then m^p = c^p·(1 + r)^p, with
// r = (m - c)/c at most 1/65. Row 32·k + j of a table is for 2^k·c, where 2^k is what the root leaves of the exponent.
inline constexpr int kIntervalBits = 5, kIntervals = 1 << kIntervalBits;

template <class V>
VEK_INLINE Unsigned<V> IntervalRow(V x, Unsigned<V> k) {
  return (k << kIntervalBits) + LeadingBits<kIntervalBits>(x);
}

// m - c, which is exact: the bits below the interval's, less half its width.
template <class V>
VEK_INLINE V OffsetFromCentre(V x) {
  constexpr auto kWithinInterval = kFractionMask<V> >> kIntervalBits;
  return As<V>((AsUnsigned(x) & kWithinInterval) | AsUnsigned(Lane<V>{1})) - Lane<V>{1 + 0.5 / kIntervals};
}

template <class T>
struct Interval {
  T reciprocal, power;  // 1/c, and (2^k·c)^p.
};
template <class T>
using CubeTable = std::array<Interval<T>, 3 * kIntervals>;

// p = 1/3 and -1/3, with the power cut toward zero.
extern const CubeTable<float> CbrtMidRootTable_32f;
extern const CubeTable<double> CbrtMidRootTable_64f, InvCbrtMidRootTable_64f;

// p = 2/3 and 3/2.
extern const CubeTable<double> Pow2o3Table_64f;
extern const std::array<Interval<double>, 2 * kIntervals> Pow3o2Table_64f;

// What those powers lack of the true values.
extern const std::array<float, 3 * kIntervals> CbrtMidRootTails_32f;
extern const std::array<double, 3 * kIntervals> Pow2o3Tails_64f;
extern const std::array<double, 2 * kIntervals> Pow3o2Tails_64f;

// Row 32·k + j is for 2^k·(1 + j/32): its power -1/2 as a multiple of 2^-13, and -1/3 as one of 2^-8.
extern const std::array<double, 2 * kIntervals + 1> InvSqrtSpecialTable_64f;
extern const std::array<double, 3 * kIntervals + 1> InvCbrtSeedTable_64f;

// (1 + j/32)^(-1/3), cut to a multiple of 2^-8.
extern const std::array<double, kIntervals> CbrtSeedTable_64f;

}  // namespace vek::vecmath

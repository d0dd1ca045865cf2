// What the tests of the elementary functions share.
#pragma once

#include <climits>
#include <cmath>
#include <numeric>

#include "tests/support/exact.h"
#include "tests/support/fp_state.h"
#include "tests/support/sweep.h"
#include "veks.h"

namespace vek::test {

inline const SweepOptions kAnyAddress{.anyByteOffset = true, .allowWarnings = true};

// Several of the blocks in which a function may work.
inline const SweepOptions kInBlocks{
    .moreLengths = {256, 257, 1025}, .sourceAsDestination = false, .anyByteOffset = true, .allowWarnings = true};

// The same for a function that tests the length before the pointers.
inline const SweepOptions kLengthFirst{.sourceAsDestination = false, .checkErrors = false};

template <class T>
inline constexpr T kInfinity = std::numeric_limits<T>::infinity();
template <class T>
inline constexpr T kNan = std::numeric_limits<T>::quiet_NaN();

// Matches a value within so many units in the last place. Zeros, infinities and NaNs must be the same.
struct WithinUlps {
  int ulps;

  template <class T>
  bool operator()(T got, T want) const {
    if constexpr (ComplexElement<T>) {
      return (*this)(got.re, want.re) && (*this)(got.im, want.im);
    } else {
      if (!std::isfinite(want) || want == 0) return SameValue(got, want);
      return std::abs(got - want) <= ulps * (std::abs(want) - std::nextafter(std::abs(want), T{0}));
    }
  }
};

// Matches an integer within one.
inline constexpr auto kWithinOne = [](auto got, auto want) { return std::abs(int64_t{got} - want) <= 1; };

template <class Z>
Exact PowerOf(Z z) {
  return Exact{z.re} * z.re + Exact{z.im} * z.im;
}

// An oracle of complex elements as one of their parts.
template <class T, class Oracle>
auto OfParts(Oracle oracle) {
  return [=](T re, T im) { return oracle(Complex<T>{re, im}); };
}

// √x·2^-scaleFactor, rounded half to even and saturated, in integers; 0 for a negative x.
template <class T>
T ScaledRoot(Exact x, int scaleFactor) {
  if (x <= 0) return 0;
  scaleFactor = std::clamp(scaleFactor, -20, 40);
  const Exact quadrupled = x << 2 * (std::max(-scaleFactor, 0) + 1);
  Exact twiceRoot = std::sqrt(static_cast<long double>(quadrupled));
  while (twiceRoot * twiceRoot > quadrupled) --twiceRoot;
  while ((twiceRoot + 1) * (twiceRoot + 1) <= quadrupled) ++twiceRoot;
  // One more bit records that something follows, which breaks a tie.
  return Scaled<T>(2 * twiceRoot + (twiceRoot * twiceRoot != quadrupled), std::max(scaleFactor, 0) + 2);
}

// Every scale factor from low to high, and the two extremes.
inline std::vector<int> ScaleRange(int low, int high) {
  std::vector<int> factors(high - low + 1);
  std::iota(factors.begin(), factors.end(), low);
  factors.insert(factors.end(), {INT_MIN, INT_MAX});
  return factors;
}

template <class T>
std::vector<T> EveryValue() {
  std::vector<T> values(1 << 8 * sizeof(T));
  std::iota(values.begin(), values.end(), std::numeric_limits<T>::min());
  return values;
}

// Expects function(src, dst, len, scaleFactor) to equal oracle(element, scaleFactor) for all the values and factors.
template <class Src, class Dst, class Oracle>
void ExpectScaled(VekResult (*function)(const Src*, Dst*, int, int), const std::vector<Src>& values,
                  const std::vector<int>& scaleFactors, Oracle oracle, uint32_t rounding = mxcsr::kNearest) {
  std::vector<Dst> got(values.size()), want(values.size());
  for (int scaleFactor : scaleFactors) {
    RunUnderMxcsr(mxcsr::kMasks | rounding, [&] { function(values.data(), got.data(), values.size(), scaleFactor); });
    for (size_t i = 0; i < values.size(); ++i) want[i] = oracle(values[i], scaleFactor);
    EXPECT_TRUE(SameValues(got, want)) << "scale factor " << scaleFactor;
  }
}

// Sweeps a scaled function and its in-place form.
template <class T, class Oracle>
void SweepScaled(VekResult (*function)(const T*, T*, int, int), VekResult (*inPlace)(T*, int, int),
                 std::initializer_list<int> scaleFactors, Oracle oracle) {
  for (int scaleFactor : scaleFactors) {
    const auto scaled = [=](T x) { return oracle(x, scaleFactor); };
    SWEEP_WITH(kAnyAddress, function, scaled, In(), Out(), Len(), scaleFactor);
    SWEEP_WITH(kAnyAddress, inPlace, scaled, InOut(), Len(), scaleFactor);
  }
}

// Sweeps a function and its in-place form.
template <class T, class Oracle, class Match = Default, class Make = Default>
void SweepUnary(VekResult (*function)(const T*, T*, int), VekResult (*inPlace)(T*, int), Oracle oracle,
                Match match = {}, Make make = {}) {
  SWEEP_WITH(kAnyAddress, function, oracle, In(make), Out(match), Len());
  SWEEP_WITH(kAnyAddress, inPlace, oracle, InOut(make, match), Len());
}

}  // namespace vek::test

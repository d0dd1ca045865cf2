// The oracle of filters, convolutions and correlations: their defining sums in long double.
#pragma once

#include <complex>
#include <span>

#include "tests/support/fourier.h"
#include "tests/support/guarded.h"
#include "tests/support/values.h"

namespace vek::test {

inline Signal Convolution(const Signal& a, const Signal& b) {
  Signal sums(a.size() + b.size() - 1);
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < b.size(); ++j) sums[i + j] += a[i] * b[j];
  return sums;
}

// The count elements from `first` on, with zeros beyond the ends.
template <class T>
std::vector<T> Slice(const std::vector<T>& values, int64_t first, int64_t count) {
  std::vector<T> slice(count);
  for (int64_t i = 0; i < count; ++i)
    if (first + i >= 0 && first + i < std::ssize(values)) slice[i] = values[first + i];
  return slice;
}

// The error allowed in each element of a result: a fraction of the root mean square of `whole`.
template <class T>
long double Tolerance(const Signal& whole) {
  long double energy = 0;
  for (Precise z : whole) energy += std::norm(z);
  return (std::same_as<Part<T>, float> ? 1e-5 : 1e-13) * std::sqrt(energy / whole.size());
}

template <class T>
testing::AssertionResult Near(const std::vector<T>& values, const Signal& want, long double tolerance) {
  const Signal got = ToSignal(values);
  if (got.size() != want.size()) return testing::AssertionFailure() << got.size() << " elements, not " << want.size();
  for (size_t i = 0; i < want.size(); ++i)
    if (!(std::abs((got[i] - want[i]).real()) <= tolerance && std::abs((got[i] - want[i]).imag()) <= tolerance))
      return testing::AssertionFailure() << "element " << i << " is " << got[i] << ", not " << want[i];
  return testing::AssertionSuccess();
}

// Against a page on either side, at addresses that move the kernels' heads, and off the elements' grid.
inline constexpr Placement kPlacements[] = {kAtPageEnd, AtOffset(0), AtOffset(8), AtOffset(20), AtOffset(1)};

inline constexpr VekComputeMethod kMethods[] = {vekComputeAuto, vekComputeDirect, vekComputeFft};

}  // namespace vek::test

// Filters by their difference equation, in long double.
#pragma once

#include <complex>
#include <vector>

#include "tests/support/values.h"

namespace vek::test {

using Number = std::complex<long double>;
using Signal = std::vector<Number>;

template <class T>
Signal ToSignal(const std::vector<T>& values) {
  Signal signal;
  for (T value : values) {
    if constexpr (ComplexElement<T>) signal.emplace_back(value.re, value.im);
    if constexpr (!ComplexElement<T>) signal.emplace_back(value);
  }
  return signal;
}

template <class T>
std::vector<T> FromSignal(const Signal& signal) {
  std::vector<T> values;
  for (Number z : signal) {
    if constexpr (ComplexElement<T>) values.push_back({Part<T>(z.real()), Part<T>(z.imag())});
    if constexpr (!ComplexElement<T>) values.push_back(T(z.real()));
  }
  return values;
}

// Whether every part agrees within `relative` of the largest value, plus `absolute`.
testing::AssertionResult Close(const Signal& got, const Signal& want, double relative, double absolute = 0);

// b0..bN, a0..aN of a well-damped filter, with a0 far from 1.
Signal DampedTaps(int order, bool complex, uint64_t seed);

// One difference equation. It starts from zeros, with a transposed delay line added to its first outputs, or from the
// samples before the start.
class Stage {
 public:
  Stage(const Number* taps, int order);

  void SetTransposedLine(const Number* line);
  void SetHistory(const Number* history);  // x[-2], x[-1], y[-2], y[-1]
  Signal Filter(const Signal& input);
  Signal TransposedLine() const;
  Signal History() const;

 private:
  Number Due(int ahead) const;

  int order_;
  Signal b_, a_, x_, y_, preset_;
};

}  // namespace vek::test

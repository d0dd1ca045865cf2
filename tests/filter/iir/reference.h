// Filters by their difference equation, in long double.
#pragma once

#include <algorithm>
#include <complex>
#include <vector>

#include "tests/support/values.h"
#include "veks/iir_design.h"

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

// The header's recursion, transposed direct form II, with every value rounded to P as it is formed: what the library's
// accuracy is measured against. Its interface is that of Stage, without the direct-form history.
template <class P>
class RoundedStage {
 public:
  RoundedStage(const Number* taps, int order) : order_(order), d_(order + 1) {
    const C a0 = Rounded(taps[order + 1]);
    for (int k = 0; k <= order; ++k)
      b_.push_back(Rounded(taps[k]) / a0), a_.push_back(Rounded(taps[order + 1 + k]) / a0);
  }

  void SetTransposedLine(const Number* line) {
    for (int k = 0; k < order_; ++k) d_[k] = Rounded(line[k]);
  }
  Signal Filter(const Signal& input) {
    Signal output;
    for (Number z : input) {
      const C x = Rounded(z), y = b_[0] * x + d_[0];
      for (int k = 0; k < order_; ++k) d_[k] = (d_[k + 1] + b_[k + 1] * x) - a_[k + 1] * y;
      output.emplace_back(y.real(), y.imag());
    }
    return output;
  }

 private:
  using C = std::complex<P>;
  static C Rounded(Number z) { return {static_cast<P>(z.real()), static_cast<P>(z.imag())}; }

  int order_;
  std::vector<C> b_, a_, d_;
};

struct Design {
  VekIirDesignKind kind;
  int order;
  double rFreq, level;
  bool highpass = false;
};

// b0..bN and a0..aN of the library's own design.
Signal Designed(const Design& design);

// The relative error of got in the 2-norm.
long double RelativeError(const Signal& got, const Signal& exact);

// The delay line of a filter held at 1: d[k] = sum of b[m] - a[m]·y over m > k, with the taps divided by a0.
Signal SteadyLine(const Signal& taps, int order);

// The header's forward-backward filtering, in long double or in the precision of a RoundedStage.
template <class Pass = Stage>
Signal BothWays(const Signal& taps, int order, const Signal& firstLine, const Signal& x) {
  const int pad = 3 * order;
  Signal signal = x;
  for (int j = 1; j <= pad; ++j) {
    signal.insert(signal.begin(), 2.0L * x.front() - x[j]);
    signal.push_back(2.0L * x.back() - x[x.size() - 1 - j]);
  }
  for (Signal line : {firstLine, SteadyLine(taps, order)}) {
    for (Number& value : line) value *= signal.front();
    Pass stage(taps.data(), order);
    stage.SetTransposedLine(line.data());
    signal = stage.Filter(signal);
    std::ranges::reverse(signal);
  }
  return {signal.begin() + pad, signal.end() - pad};
}

}  // namespace vek::test

// Between the delay line and the samples themselves, which the vector kernels work from. Before sample n,
// d[j] = sum over k > j of b[k]·x[n + j - k] - a[k]·y[n + j - k].
#pragma once

#include "filter/iir/state.h"

namespace vek::iir {

// Sets d[j] = term(d[j], k, j - k, fused) for k from the order down to j + 1, for every j. Complex terms are all
// fused; of real ones only the last of an odd number.
template <class T, class Term>
VEK_INLINE void SumIntoLine(State<T>& state, bool fromZero, Term term) {
  const int order = state.delayLength;
  for (int j = 0; j < order; ++j) {
    Value<T> sum = fromZero ? Value<T>{} : ValueAt(state.dlyLine, j);
    for (int k = order; k > j + 1; --k) sum = term(sum, k, j - k, ComplexElement<T>);
    term(sum, j + 1, -1, ComplexElement<T> || (order - j) % 2 == 1).Store(state.dlyLine + j);
  }
}

template <class T, class Data>
VEK_INLINE Value<T> PlusInputTerm(const State<T>& state, Value<T> sum, int k, const Data* x, bool fused) {
  const Value<T> b = ValueAt(state.taps, k), input = Value<T>::Load(x);
  return fused ? MulAdd(b, input, sum) : sum + b * input;
}

template <class T>
VEK_INLINE Value<T> LessOutputTerm(const State<T>& state, Value<T> sum, int k, const T* y, bool fused) {
  const Value<T> a = ValueAt(state.taps + state.delayLength, k), output = ValueAt(y, 0);
  return fused ? MulAdd(-a, output, sum) : sum - a * output;
}

// The line of the arbitrary order in two halves, so that the inputs may be overwritten in between. The pointers are
// those past the last sample.
template <class T, class Data>
void SetLineFromInputs(State<T>& state, const Data* xEnd) {
  SumIntoLine(state, true, [&](Value<T> sum, int k, int back, bool fused) VEK_INLINE_LAMBDA {
    return PlusInputTerm(state, sum, k, xEnd + back, fused);
  });
}

template <class T>
void AddOutputsToLine(State<T>& state, const T* yEnd) {
  SumIntoLine(state, false, [&](Value<T> sum, int k, int back, bool fused) VEK_INLINE_LAMBDA {
    return LessOutputTerm(state, sum, k, yEnd + back, fused);
  });
}

// The same at once.
template <class T>
void RebuildLine(State<T>& state, const T* xEnd, const T* yEnd) {
  SumIntoLine(state, true, [&](Value<T> sum, int k, int back, bool fused) VEK_INLINE_LAMBDA {
    return LessOutputTerm(state, PlusInputTerm(state, sum, k, xEnd + back, fused), k, yEnd + back, fused);
  });
}

// Two consecutive samples.
template <class T>
struct SamplePair {
  Value<T> older, newer;

  template <class Data>
  VEK_INLINE static SamplePair Load(const Data* src) {
    return {Value<T>::Load(src), Value<T>::Load(src + 1)};
  }
  VEK_INLINE void Store(T* dst) const { older.Store(dst), newer.Store(dst + 1); }
};

// One section of a cascade at the two ends of a chunk.
template <class T>
struct Section {
  Value<T> b0, b1, b2, a1, a2;
  T* d;
  const FwdTap<T>* fwdTaps;
  const RecRow<T>* recTaps;

  VEK_INLINE Section(const State<T>& state, ptrdiff_t index)
      : d(state.dlyLine + kSectionOrder * index),
        fwdTaps(state.fwdTaps + (kSectionOrder + 1) * index),
        recTaps(state.recTaps + RecRowCount<T>(kSectionOrder) * index) {
    const T* taps = state.taps + kSectionTaps * index;
    b0 = ValueAt(taps, 0), b1 = ValueAt(taps, 1), b2 = ValueAt(taps, 2), a1 = ValueAt(taps, 3), a2 = ValueAt(taps, 4);
  }

  // The outputs for the first two inputs, which use up the delay values.
  VEK_INLINE SamplePair<T> FirstOutputs(SamplePair<T> x) const {
    const Value<T> y0 = MulAdd(b0, x.older, ValueAt(d, 0)), rest = MulAdd(-a1, y0, ValueAt(d, 1));
    if constexpr (ComplexElement<T>) return {y0, MulAdd(b0, x.newer, MulAdd(b1, x.older, rest))};
    return {y0, MulAdd(b1, x.older, MulAdd(b0, x.newer, rest))};
  }

  // The delay values that follow the last two inputs and outputs.
  VEK_INLINE void SetLine(SamplePair<T> x, SamplePair<T> y) const {
    const Value<T> inputs = MulAdd(b2, x.older, b1 * x.newer);
    if constexpr (ComplexElement<T>) {
      (inputs - MulAdd(a1, y.newer, a2 * y.older)).Store(d);
    } else {
      MulAdd(-a1, y.newer, MulAdd(-a2, y.older, inputs)).Store(d);
    }
    MulAdd(-a2, y.newer, b2 * x.newer).Store(d + 1);
  }
};

}  // namespace vek::iir

// Sums over a sliding window with one output to a lane. An output's order of summation is then the same however many
// outputs run together.
#pragma once

#include "simd/loop.h"

namespace vek::fir {

// A register of elements.
template <class T>
using Register = simd::Vec<Part<T>>;

// One element, at any address, in all of a register.
template <class T>
VEK_INLINE Register<T> Broadcast(const T* element) {
  return simd::Repeat<Register<T>>(simd::Load<T>(element));
}

// The sums of consecutive outputs, held in kVectors registers. They begin at zero.
template <class T, int kVectors, bool kShort>
struct OutputSums {
  using Block = simd::Block<simd::kWidth<T>, kShort>;

  Block first;
  std::array<Register<T>, kVectors> sums{};

  // sum = step(sum, block) in each register. block.Load(x) gives x[i] in the lane of output i.
  template <class Step>
  VEK_INLINE void Update(Step step) {
    simd::Unroll<kVectors>([&](auto v) VEK_INLINE_LAMBDA { sums[v] = step(sums[v], BlockAt(v)); });
  }

  VEK_INLINE void Store(T* y) {
    simd::Unroll<kVectors>([&](auto v) VEK_INLINE_LAMBDA { BlockAt(v).Store(y, sums[v]); });
  }

  VEK_INLINE Block BlockAt(int v) const { return {first.offset + v * simd::kWidth<T>, first.count}; }
};

// Writes y[0] to y[count - 1]: addTerms(outputs) forms each OutputSums, of which kVectors hide the additions' latency.
template <int kVectors = 4, class T, class AddTerms>
VEK_INLINE void SumInRegisters(T* y, ptrdiff_t count, AddTerms addTerms) {
  constexpr int kStep = simd::kWidth<T>;
  const auto run = [&](auto outputs) VEK_INLINE_LAMBDA {
    addTerms(outputs);
    outputs.Store(y);
  };
  ptrdiff_t i = 0;
  for (; i + kVectors * kStep <= count; i += kVectors * kStep) run(OutputSums<T, kVectors, false>{{i}});
  for (; i + kStep <= count; i += kStep) run(OutputSums<T, 1, false>{{i}});
  if (i < count) run(OutputSums<T, 1, true>{{i, count - i}});
}

// Real taps at any spacing: tap k meets sample k of a window, which is oldest first.
template <class Real>
struct SpacedTaps {
  const Real* first;
  ptrdiff_t step;

  VEK_INLINE simd::Vec<Real> operator[](ptrdiff_t k) const { return Broadcast(first + k * step); }
};

// y[i] = sum of taps[k]·x[i + k] for k = 0 to terms - 1, in that order, each product rounded before it is added.
template <class Taps, class T>
void RunningSums(Taps taps, ptrdiff_t terms, const T* x, T* y, ptrdiff_t count) {
  SumInRegisters(y, count, [=](auto& outputs) VEK_INLINE_LAMBDA {
    for (ptrdiff_t k = 0; k < terms; ++k) {
      auto tap = taps[k];
      outputs.Update([&](auto sum, auto block) VEK_INLINE_LAMBDA { return sum + tap * block.Load(x + k); });
    }
  });
}

}  // namespace vek::fir

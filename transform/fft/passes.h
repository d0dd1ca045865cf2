// The twiddle passes of a decimation in time. Leg t of a butterfly lies t spans from its first, and holds the term
// whose index is t reversed.
#pragma once

#include "transform/fft/butterflies.h"
#include "transform/fft/layouts.h"

namespace vek::fft {

template <class T>
inline constexpr ScaleThenTurn<T> kKernelForm{Precision<T>::kKernelRootHalf};

// The butterfly of leg(t), with term j multiplied by twiddle(j - 1).
template <Direction kDir, int kRadix, class Leg, class Twiddles, class Form>
VEK_INLINE auto TwiddledButterfly(Leg leg, Twiddles twiddle, Form form) {
  const auto term = [&](auto j) VEK_INLINE_LAMBDA {
    constexpr int kLeg = Reversed(j, kRadix);
    if constexpr (j == 0) {
      return leg(kLeg);
    } else {
      return Twiddle<kDir>(leg(kLeg), twiddle(j - 1));
    }
  };
  return Butterfly<kDir, kRadix>(term, form);
}

// Combines the kRadix transforms of `span` points in src into one in dst, which may be the same memory.
template <Direction kDir, int kRadix, class T, class Dst, class Form>
VEK_INLINE void CombineGroup(Runs<T> src, Dst dst, ptrdiff_t span, const T* twiddles, Form form) {
  constexpr int kRun = kRunLength<T>;
  Runs<const T> record{twiddles};
  const T* const end = (src + span).parts;
  do {
    auto y = TwiddledButterfly<kDir, kRadix>([&](int t) VEK_INLINE_LAMBDA { return src.Load(t * span); },
                                             [&](int j) VEK_INLINE_LAMBDA { return record.Load(j * kRun); }, form);
    Unroll<kRadix>([&](auto k) VEK_INLINE_LAMBDA { dst.Store(k * span, y[k]); });
    src = src + kRun, dst = dst + kRun, record = record + (kRadix - 1) * kRun;
  } while (src.parts != end);
}

// One pass over `count` points, in place.
template <Direction kDir, int kRadix, class T, class Form>
VEK_INLINE void Pass(Runs<T> data, ptrdiff_t count, ptrdiff_t span, const T* twiddles, Form form) {
  for (const T* const end = (data + count).parts; data.parts != end; data = data + kRadix * span)
    CombineGroup<kDir, kRadix>(data, data, span, twiddles, form);
}

// The radix-4 pass of span 4 in single precision, where a leg fills only half a register. It takes two groups at a
// time, paired as the first passes leave them, and writes whole runs.
template <Direction kDir>
VEK_INLINE void Span4Pass(Runs<float> data, ptrdiff_t count, const float* twiddles) {
  constexpr int kRun = kRunLength<float>, kQuad = 4;
  const auto twice = [&](int quad) VEK_INLINE_LAMBDA {
    auto half = simd::Load<simd::Vec<float, kQuad>>(twiddles + quad * kQuad);
    return simd::Join(half, half);
  };
  auto w = Collect<3>([&](int j) VEK_INLINE_LAMBDA { return Run<float>{twice(2 * j), twice(2 * j + 1)}; });
  for (const float* const end = (data + count).parts; data.parts != end; data = data + 4 * kRun) {
    auto y = TwiddledButterfly<kDir, 4>([&](int t) VEK_INLINE_LAMBDA { return data.Load(t * kRun); },
                                        [&](int j) VEK_INLINE_LAMBDA { return w[j]; }, kKernelForm<float>);
    Unroll<2>([&](auto run) VEK_INLINE_LAMBDA {
      auto re = simd::Interleave<kQuad>(y[2 * run].re, y[2 * run + 1].re);
      auto im = simd::Interleave<kQuad>(y[2 * run].im, y[2 * run + 1].im);
      data.Store(run * kRun, {re[0], im[0]});
      data.Store((run + 2) * kRun, {re[1], im[1]});
    });
  }
}

}  // namespace vek::fft

// Two ways to follow a cosine along a window without evaluating it. θ = 2π/(len - 1) is the angle between samples.
// Neither is ever anchored again, so the error grows with the length.
#pragma once

#include "gen/window_apply.h"

namespace vek::gen {

inline double WindowAngle(ptrdiff_t len) { return kTwoPi / static_cast<double>(len - 1); }

// From the ends inward, two pairs a step, along a sequence y that begins with the lanes of `now` and `next`.
// advance(y[k + 2], y[k]) gives y[k + 4], and pair k takes weightOf(y[k]).
template <class Signal, class Advance, class WeightOf>
VEK_INLINE void WalkInward(Signal signal, Pair now, Pair next, Advance advance, WeightOf weightOf) {
  using T = std::remove_const_t<std::remove_pointer_t<decltype(signal.src)>>;
  ptrdiff_t k = 0;
  for (; k + 2 <= signal.PairCount(); k += 2) {
    signal.Pairs(k, simd::Convert<Real<T>>(weightOf(now)));
    now = std::exchange(next, advance(next, now));
  }
  signal.LastPairs(k, simd::Convert<Real<T>>(weightOf(now)));
  signal.CopyCentre();
}

// An angle, or one in each lane.
template <class V>
struct Angle {
  V cos, sin;

  VEK_INLINE Angle Doubled() const { return {simd::MulSub(cos + cos, cos, simd::Splat<V>(1)), (sin + sin) * cos}; }

  // A product that is subtracted is rounded before it is negated: clang would otherwise negate one of its factors,
  // which rounds the other way in the directed modes.
  VEK_INLINE friend Angle operator+(Angle a, Angle b) {
    return {simd::MulSub(a.cos, b.cos, simd::Pin(a.sin * b.sin)), simd::MulAdd(a.sin, b.cos, a.cos * b.sin)};
  }
  VEK_INLINE friend Angle operator-(Angle a, Angle b) {
    return {simd::MulAdd(a.sin, b.sin, a.cos * b.cos), simd::MulSub(a.sin, b.cos, simd::Pin(a.cos * b.sin))};
  }
};

using FourFloats = simd::Vec<float, 4>;

// The angles from the centre of the four samples nearest to it.
inline Angle<FourFloats> InnermostAngles(Angle<double> theta, ptrdiff_t len) {
  const Angle<double> two = theta.Doubled(), four = two.Doubled();
  std::array<Angle<double>, 4> angles = {theta, two, two + theta, four};
  if (len % 2 == 0) {
    const Angle<double> half = {simd::Sqrt(simd::MulAdd(0.5, theta.cos, 0.5)),
                                simd::Sqrt(simd::MulAdd(-0.5, theta.cos, 0.5))};
    angles = {half, theta + half, two + half, four - half};
  }
  return {simd::MakeVec<FourFloats>([&](int j) { return angles[j].cos; }),
          simd::MakeVec<FourFloats>([&](int j) { return angles[j].sin; })};
}

// From the centre outward, four parts a side and step, by rotation in single precision. A pair takes weightOf(its
// angle from the centre). The two ends are the caller's.
template <class T, bool kLoud, class WeightOf>
VEK_INLINE void WalkOutward(Windowed<T, kLoud> signal, Angle<double> theta, WeightOf weightOf) {
  constexpr int kStep = 4 / kParts<T>;
  const Angle<double> step = kStep == 2 ? theta.Doubled() : theta.Doubled().Doubled();
  Angle<FourFloats> rotation = {simd::Splat<FourFloats>(step.cos), simd::Splat<FourFloats>(step.sin)};
  Angle<FourFloats> angles = InnermostAngles(theta, signal.len);

  ptrdiff_t done = signal.PairCount();  // The outermost pair that is done.
  for (; done > kStep; done -= kStep, angles = rotation + angles) {
    const FourFloats weights = weightOf(angles);
    if constexpr (kStep == 2) signal.Pairs(done - kStep, simd::Reverse(simd::LowHalf(weights)));
    if constexpr (kStep == 4) signal.Pairs(done - kStep, simd::Reverse(weights));
  }
  const FourFloats weights = weightOf(angles);
  for (int j = 0; --done > 0; ++j) signal.Pairs(done, float{weights[j]});
  signal.CopyCentre();
}

}  // namespace vek::gen

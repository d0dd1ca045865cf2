// The Hamming and Hann windows: w[n] = a - b·cos nθ.
#include <cmath>

#include "gen/cosine_walks.h"
#include "vecmath/dispatch.h"
#include "veks/window.h"

namespace vek::gen {
namespace {

// Tapers a signal by a raised cosine whose two coefficients tell Hamming from Hann. The exported
// functions pass their shape to WinRaisedCosine, which checks the arguments and picks a path by
// element type. Floating-point data goes to RaisedCosineKernel, which runs a recurrence from the
// ends inward; 16-bit data goes to WinHammingHann_16s, which scales the ends itself and has
// WalkOutward rotate an angle from the centre. The centre's weight is a + b, which is 1 for both
// shapes, so that sample is copied.
struct RaisedCosine {
  double a, b;

  // At n = 0 the weight is a - b: 0 for Hann, 0.08 for Hamming. The exact compare holds for Hann
  // because its coefficients are the same literal.
  bool EndsAtZero() const { return a == b; }
};
constexpr RaisedCosine kHamming = {0.54, 0.46}, kHann = {0.5, 0.5};

// cos θ and, for the real types, cos 2θ.
template <class T>
std::array<double, 2> StepCosines(ptrdiff_t len) {
  // Complex data advances one pair at a time and needs cos θ alone. Its second element stays the
  // plain angle 2θ and must not be used as a cosine.
  constexpr int kCount = ComplexElement<T> ? 1 : 2;
  std::array<double, 2> values = {WindowAngle(len), 2 * WindowAngle(len)};
  if constexpr (std::same_as<Part<T>, float>) {
    VecMathDispatchCosStd_64f(values.data(), values.data(), kCount);
  } else {
    for (int i = 0; i < kCount; ++i) values[i] = std::cos(values[i]);
  }
  return values;
}

// y[k] = b·cos kθ comes from y[k + 1] = 2cos θ·y[k] - y[k - 1]; for real data from the same at twice the step.
template <class T>
void RaisedCosineKernel(Windowed<T> signal, RaisedCosine shape) {
  const auto [cosine, cosineOfTwice] = StepCosines<T>(signal.len);
  const double t = 2 * cosine;
  double y0 = shape.b, y1 = cosine * shape.b;
  if constexpr (ComplexElement<T>) {
    // Samples k and len - 1 - k share a weight, so the recurrence covers only half the length.
    for (ptrdiff_t k = 0; k < signal.PairCount(); ++k) {
      signal.Pairs(k, static_cast<Real<T>>(shape.a - y0));
      // The new term is formed from the old y0 and y1 before either is overwritten. Hann with len
      // 5 has θ = π/2 and t = 0, so y runs 0.5, 0, -0.5 and the weights are 0, 0.5 and, at the
      // centre, 1.
      y0 = std::exchange(y1, y1 * t - y0);
    }
    signal.CopyCentre();
  } else {
    // WalkInward takes two pairs a step and has to be seeded with four consecutive terms.
    const double y2 = y1 * t - y0, y3 = y2 * t - y1;
    // cos (k + 4)θ = 2cos 2θ·cos (k + 2)θ - cos kθ, so a lane depends only on its own earlier
    // values.
    const auto advance = [d = 2 * cosineOfTwice](Pair next, Pair now) { return next * d - now; };
    WalkInward(signal, Pair{y0, y1}, Pair{y2, y3}, advance, [=](Pair y) { return shape.a - y; });
  }
}

template <class T>
void WinHammingHann_16s(Windowed<T> signal, RaisedCosine shape) {
  const float a = shape.a, b = shape.b;
  // WalkOutward never touches pair 0, so the ends are scaled here. The cast drops the fraction:
  // under Hamming 99 · 0.08 = 7.92 becomes 7 and -99 becomes -7.
  signal.ScaleParts(0, [=](int16_t end) { return static_cast<int16_t>(end * (a - b)); });

  const double cosine = std::cos(WindowAngle(signal.len));
  const auto weightOf = [=](Angle<FourFloats> angle) {
    // The angle is counted from the centre, where nθ = π, so cos nθ is minus this cosine and a -
    // b·cos nθ turns into a sum.
    return simd::MulAdd(angle.cos, simd::Splat<FourFloats>(b), simd::Splat<FourFloats>(a));
  };
  // The sine comes from √(1 - cos²θ). The positive root is right because θ is at most π from len 3
  // up; len 7 gives cos θ = 0.5 and sin θ = 0.866.
  WalkOutward(signal, {cosine, simd::Sqrt(simd::NegMulAdd(cosine, cosine, 1.0))}, weightOf);
}

template <class T>
VekResult WinRaisedCosine(const T* src, T* dst, int len, RaisedCosine shape) {
  // Has to come before any kernel, since WindowAngle divides by len - 1.
  if (VekResult error = CheckWindow(src, dst, len)) return error;
  const Windowed<T> signal{src, dst, len};
  if constexpr (std::integral<Part<T>>) {
    WinHammingHann_16s(signal, shape);
  } else if (std::same_as<Part<T>, float> && len == kMinWindowLength && shape.EndsAtZero()) {
    // The ends are cleared, not multiplied by a weight of 0, which would turn an infinite sample
    // into a NaN and a negative one into -0.
    signal.ZeroEnds();
    signal.CopyCentre();
  } else {
    RaisedCosineKernel(signal, shape);
  }
  return vekResultOk;
}

}  // namespace
}  // namespace vek::gen

// The element type is deduced from the pointers, so these wrappers differ only in signature and
// shape.
VekResult veksWinHamming_16s(const int16_t* src, int16_t* dst, int len) {
  return vek::gen::WinRaisedCosine(src, dst, len, vek::gen::kHamming);
}
VekResult veksWinHamming_16sc(const Vek16sc* src, Vek16sc* dst, int len) {
  return vek::gen::WinRaisedCosine(src, dst, len, vek::gen::kHamming);
}
VekResult veksWinHamming_32f(const float* src, float* dst, int len) {
  return vek::gen::WinRaisedCosine(src, dst, len, vek::gen::kHamming);
}
VekResult veksWinHamming_32fc(const Vek32fc* src, Vek32fc* dst, int len) {
  return vek::gen::WinRaisedCosine(src, dst, len, vek::gen::kHamming);
}
VekResult veksWinHamming_64f(const double* src, double* dst, int len) {
  return vek::gen::WinRaisedCosine(src, dst, len, vek::gen::kHamming);
}
VekResult veksWinHamming_64fc(const Vek64fc* src, Vek64fc* dst, int len) {
  return vek::gen::WinRaisedCosine(src, dst, len, vek::gen::kHamming);
}
// The _I forms pass one array as both source and destination.
VekResult veksWinHamming_16s_I(int16_t* srcDst, int len) {
  return vek::gen::WinRaisedCosine(srcDst, srcDst, len, vek::gen::kHamming);
}
VekResult veksWinHamming_16sc_I(Vek16sc* srcDst, int len) {
  return vek::gen::WinRaisedCosine(srcDst, srcDst, len, vek::gen::kHamming);
}
VekResult veksWinHamming_32f_I(float* srcDst, int len) {
  return vek::gen::WinRaisedCosine(srcDst, srcDst, len, vek::gen::kHamming);
}
VekResult veksWinHamming_32fc_I(Vek32fc* srcDst, int len) {
  return vek::gen::WinRaisedCosine(srcDst, srcDst, len, vek::gen::kHamming);
}
VekResult veksWinHamming_64f_I(double* srcDst, int len) {
  return vek::gen::WinRaisedCosine(srcDst, srcDst, len, vek::gen::kHamming);
}
VekResult veksWinHamming_64fc_I(Vek64fc* srcDst, int len) {
  return vek::gen::WinRaisedCosine(srcDst, srcDst, len, vek::gen::kHamming);
}

VekResult veksWinHann_16s(const int16_t* src, int16_t* dst, int len) {
  return vek::gen::WinRaisedCosine(src, dst, len, vek::gen::kHann);
}
VekResult veksWinHann_16sc(const Vek16sc* src, Vek16sc* dst, int len) {
  return vek::gen::WinRaisedCosine(src, dst, len, vek::gen::kHann);
}
VekResult veksWinHann_32f(const float* src, float* dst, int len) {
  return vek::gen::WinRaisedCosine(src, dst, len, vek::gen::kHann);
}
VekResult veksWinHann_32fc(const Vek32fc* src, Vek32fc* dst, int len) {
  return vek::gen::WinRaisedCosine(src, dst, len, vek::gen::kHann);
}
VekResult veksWinHann_64f(const double* src, double* dst, int len) {
  return vek::gen::WinRaisedCosine(src, dst, len, vek::gen::kHann);
}
VekResult veksWinHann_64fc(const Vek64fc* src, Vek64fc* dst, int len) {
  return vek::gen::WinRaisedCosine(src, dst, len, vek::gen::kHann);
}
VekResult veksWinHann_16s_I(int16_t* srcDst, int len) {
  return vek::gen::WinRaisedCosine(srcDst, srcDst, len, vek::gen::kHann);
}
VekResult veksWinHann_16sc_I(Vek16sc* srcDst, int len) {
  return vek::gen::WinRaisedCosine(srcDst, srcDst, len, vek::gen::kHann);
}
VekResult veksWinHann_32f_I(float* srcDst, int len) {
  return vek::gen::WinRaisedCosine(srcDst, srcDst, len, vek::gen::kHann);
}
VekResult veksWinHann_32fc_I(Vek32fc* srcDst, int len) {
  return vek::gen::WinRaisedCosine(srcDst, srcDst, len, vek::gen::kHann);
}
VekResult veksWinHann_64f_I(double* srcDst, int len) {
  return vek::gen::WinRaisedCosine(srcDst, srcDst, len, vek::gen::kHann);
}
VekResult veksWinHann_64fc_I(Vek64fc* srcDst, int len) {
  return vek::gen::WinRaisedCosine(srcDst, srcDst, len, vek::gen::kHann);
}

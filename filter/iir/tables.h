// The entries of the tables that Init prepares for the kernels. Taps are divided by a0, and c[k] = -a[k].
#pragma once

#include <array>

#include "filter/iir/samples.h"

namespace vek::iir {

// A real tap, repeated over 16 bytes.
template <class T>
struct RealTapEntry {
  T copies[16 / sizeof(T)];

  void Set(T tap) { std::ranges::fill(copies, tap); }

  template <int kCount>
  VEK_INLINE Samples<T, kCount> Times(Samples<T, kCount> x) const {
    return x * Samples<T, kCount>::Broadcast(copies);
  }
};

// kSize single-precision complex taps, to multiply as many different samples: x·t = ByReal(x) + ByImag(x).
template <int kSize>
struct TapLanes {
  Vek32fc re[kSize];  // (re, re)
  Vek32fc im[kSize];  // (-im, im)

  void Set(int lane, Vek32fc tap) { re[lane] = {tap.re, tap.re}, im[lane] = {-tap.im, tap.im}; }
  void Set(Vek32fc tap) {
    for (int lane = 0; lane < kSize; ++lane) Set(lane, tap);
  }

  template <class S>
  VEK_INLINE S ByReal(S x) const {
    return {x.v * S::Load(re).v};
  }
  template <class S>
  VEK_INLINE S ByImag(S x) const {
    return {simd::SwapParts(x.v) * S::Load(im).v};
  }
  template <class S>
  VEK_INLINE S Times(S x) const {
    return ByReal(x) + ByImag(x);
  }
};

// kSize single-precision complex weights of one repeated sample: u·w = OfReal(u) + OfImag(u).
template <int kSize>
struct WeightLanes {
  Vek32fc weight[kSize], timesI[kSize];

  void Set(int lane, Vek32fc w) { weight[lane] = w, timesI[lane] = {-w.im, w.re}; }

  template <class S>
  VEK_INLINE S OfReal(S u) const {
    return {simd::RealTwice(u.v) * S::Load(weight).v};
  }
  template <class S>
  VEK_INLINE S OfImag(S u) const {
    return {simd::ImagTwice(u.v) * S::Load(timesI).v};
  }
  template <class S>
  VEK_INLINE S Times(S u) const {
    return OfReal(u) + OfImag(u);
  }
};

// A double-precision complex coefficient, and the same with its parts exchanged.
struct ComplexTapEntry {
  Vek64fc tap, swapped;

  void Set(Vek64fc t) { tap = t, swapped = {t.im, t.re}; }

  template <class S>
  VEK_INLINE S Times(S x) const {
    return {simd::SubAdd(simd::RealTwice(x.v) * S::Broadcast(&tap).v, simd::ImagTwice(x.v) * S::Broadcast(&swapped).v)};
  }
};

// The look-ahead table unrolls the feedback over y[n] to y[n + 3]. Row k < N holds the weights of y[n - 1 - k] in
// those four; then, except for 64fc, come three rows for the feed-forward values w[n] to w[n + 2].
inline constexpr int kLookAhead = 4;

template <class T>
struct RealWeights {
  T weight[kLookAhead];

  void Set(int lane, T w) { weight[lane] = w; }

  template <class S>
  VEK_INLINE S Times(S u) const {
    return u * S::Load(weight);
  }
};

struct ComplexWeights {
  ComplexTapEntry weight[kLookAhead];

  void Set(int lane, Vek64fc w) { weight[lane].Set(w); }
};

template <class T>
struct Tables {
  using FwdTap = RealTapEntry<T>;
  using RecRow = RealWeights<T>;
};
template <>
struct Tables<Vek32fc> {
  using FwdTap = TapLanes<4>;
  using RecRow = WeightLanes<kLookAhead>;
};
template <>
struct Tables<Vek64fc> {
  using FwdTap = ComplexTapEntry;
  using RecRow = ComplexWeights;
};

template <class T>
using FwdTap = typename Tables<T>::FwdTap;
template <class T>
using RecRow = typename Tables<T>::RecRow;

template <class T>
constexpr ptrdiff_t RecRowCount(ptrdiff_t order) {
  return std::same_as<T, Vek64fc> ? order : order + kLookAhead - 1;
}

// One section's row in the table of the one-sample steps.
template <class T>
struct SectionRow;

template <>
struct SectionRow<float> {
  float b[4], c[4];

  void Set(float b0, float b1, float b2, float c1, float c2) { *this = {{b0, b1, b2, 0}, {c1, c2, 0, 0}}; }
};

template <>
struct SectionRow<double> {
  double b0[2], b[2], c[2];

  void Set(double tap0, double b1, double b2, double c1, double c2) { *this = {{tap0, tap0}, {b1, b2}, {c1, c2}}; }
};

template <>
struct SectionRow<Vek32fc> {
  WeightLanes<1> b0;
  WeightLanes<2> b, c;

  void Set(Vek32fc tap0, Vek32fc b1, Vek32fc b2, Vek32fc c1, Vek32fc c2) {
    b0.Set(0, tap0), b.Set(0, b1), b.Set(1, b2), c.Set(0, c1), c.Set(1, c2);
  }
};

template <>
struct SectionRow<Vek64fc> {
  ComplexTapEntry b[3], c[2];

  void Set(Vek64fc b0, Vek64fc b1, Vek64fc b2, Vek64fc c1, Vek64fc c2) {
    b[0].Set(b0), b[1].Set(b1), b[2].Set(b2), c[0].Set(c1), c[1].Set(c2);
  }
};

// The step table of a complex filter of arbitrary order is b0, then groups that serve kTaps delay values each.
template <class T>
struct StepGroup;

template <>
struct StepGroup<Vek32fc> {
  static constexpr int kTaps = 2;
  using Head = TapLanes<1>;

  TapLanes<kTaps> b;
  WeightLanes<kTaps> c;

  void Set(int lane, Vek32fc bk, Vek32fc ck) { b.Set(lane, bk), c.Set(lane, ck); }
};

template <>
struct StepGroup<Vek64fc> {
  static constexpr int kTaps = 1;
  using Head = ComplexTapEntry;

  ComplexTapEntry b, c;

  void Set(int, Vek64fc bk, Vek64fc ck) { b.Set(bk), c.Set(ck); }
};

template <class T>
struct StepTable {
  typename StepGroup<T>::Head* b0;
  StepGroup<T>* groups;

  explicit StepTable(void* area)
      : b0(static_cast<decltype(b0)>(area)), groups(reinterpret_cast<StepGroup<T>*>(b0 + 1)) {}
};

}  // namespace vek::iir

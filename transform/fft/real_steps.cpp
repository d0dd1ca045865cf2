#include "transform/fft/real_steps.h"

#include "core/record_layout.h"
#include "transform/fft/butterflies.h"
#include "transform/fft/layouts.h"

namespace vek::fft {
namespace {

using simd::MulAdd;
using simd::MulSub;
using simd::Vec;

// Part kPart of the complex numbers in two vectors, without leaving the 16-byte halves. That is out of order, but it is
// the order that StoreSlots undoes. kFlip exchanges the numbers in a half.
template <int N, int kPart, int kFlip>
constexpr int PartInHalves(int i) {
  constexpr int kHalf = N / 2, kPerHalf = kHalf / 2;
  return i % kHalf / kPerHalf * N + i / kHalf * kHalf + 2 * (i % kPerHalf ^ kFlip) + kPart;
}

template <int kFlip = 0, class V>
VEK_INLINE Split<V> Separate(V low, V high) {
  constexpr int N = simd::kLanes<V>;
  return {simd::Shuffle<N, PartInHalves<N, 0, kFlip>>(low, high),
          simd::Shuffle<N, PartInHalves<N, 1, kFlip>>(low, high)};
}

template <class V>
VEK_INLINE V ReverseSlots(V slots) {
  return simd::As<V>(simd::Reverse<sizeof(simd::Lane<V>) / 4>(simd::As<Vec<double>>(slots)));
}

// A run of slots from `lowest` on, taken upward or downward.
template <bool kDownward, class T>
VEK_INLINE Run<T> LoadSlots(const T* lowest) {
  Run<T> v = Runs<const T>{lowest}.Load(0);
  return kDownward ? Separate(ReverseSlots(v.im), ReverseSlots(v.re)) : Separate(v.re, v.im);
}
template <bool kDownward, class T>
VEK_INLINE void StoreSlots(T* lowest, Run<T> z) {
  const Vec<T> first = simd::UnpackLow(z.re, z.im), second = simd::UnpackHigh(z.re, z.im);
  Runs<T>{lowest}.Store(0, kDownward ? Run<T>{ReverseSlots(second), ReverseSlots(first)} : Run<T>{first, second});
}

// The entries (A, B) of k and k + 1, for odd k, lie as A(k+1) B(k+1) A(k) B(k) in single precision and as
// A(k) A(k+1) B(k) B(k+1) in double.
template <class T>
void WriteEntries(Split<T> odd, Split<T> even, T* out) {
  using Four = std::array<T, 4>;
  simd::Store(out, kIsSingle<T> ? Four{even.re, even.im, odd.re, odd.im} : Four{odd.re, even.re, odd.im, even.im});
}
template <class T>
VEK_INLINE Run<T> LoadEntries(const T* table) {
  Run<T> v = Runs<const T>{table}.Load(0);
  if constexpr (kIsSingle<T>) {
    return Separate<1>(v.re, v.im);
  } else {
    auto parts = simd::Interleave<2>(simd::UnpackLow(v.re, v.im), simd::UnpackHigh(v.re, v.im));
    return {parts[0], parts[1]};
  }
}

// The three formulas. Each takes slot k as a and slot m - k as b, and returns their new values.

// X[k] = conj(b) + t and X[m - k] = conj(a - t), with t = (B - iA)·(a - conj(b)) from the entry (½cos, ½ - ½sin).
struct ForwardByEntry {
  template <class V>
  VEK_INLINE std::array<Split<V>, 2> operator()(Split<V> a, Split<V> b, Split<V> entry) const {
    const V q = a.re - b.re, p = a.im + b.im;
    const V re = MulAdd(entry.im, q, entry.re * p), im = MulSub(entry.im, p, entry.re * q);
    return {{{b.re + re, im - b.im}, {a.re - re, im - a.im}}};
  }
};

// X[k] = E - i·w·O and X[m - k] = conj(E + i·w·O), with E and O = (a ± conj(b))/2.
struct ForwardByRoot {
  template <class V>
  VEK_INLINE std::array<Split<V>, 2> operator()(Split<V> a, Split<V> b, Split<V> w) const {
    Split<V> halfB = Conj(Times(b, 0.5)), even = TimesPlus(a, 0.5, halfB), odd = TimesPlus(a, 0.5, -halfB);
    const V u = MulAdd(odd.im, w.re, odd.re * w.im), v = MulSub(odd.im, w.im, odd.re * w.re);
    return {{{even.re + u, even.im + v}, {even.re - u, v - even.im}}};
  }
};

// Z[k] = E + i·conj(w)·O and Z[m - k] = conj(E - i·conj(w)·O), with E and O = a ± conj(b).
struct InverseByRoot {
  template <class V>
  VEK_INLINE std::array<Split<V>, 2> operator()(Split<V> a, Split<V> b, Split<V> w) const {
    const V s = a.re + b.re, d = a.im - b.im, q = a.re - b.re, p = a.im + b.im;
    const V u = MulSub(q, w.im, w.re * p), v = MulAdd(q, w.re, w.im * p);
    return {{{s + u, d + v}, {s - u, v - d}}};
  }
};

// The pairs first + 1 to first + count. Slot m/2 is its own partner, so each round loads everything before it stores.
template <class T, class Formula>
VEK_INLINE void StepPairs(const T* src, T* dst, ptrdiff_t m, ptrdiff_t first, ptrdiff_t count, const T* entries,
                          Formula formula) {
  constexpr int kStep = 2 * kRunLength<T>;
  ptrdiff_t front = 2 * (first + 1), back = 2 * (m - first) - kStep;
  for (const T* const end = entries + 2 * count; entries != end; entries += kStep, front += kStep, back -= kStep) {
    auto results = formula(LoadSlots<false>(src + front), LoadSlots<true>(src + back), LoadEntries(entries));
    StoreSlots<false>(dst + front, results[0]);
    StoreSlots<true>(dst + back, results[1]);
  }
}

template <class T, class Direct, class ByRoot>
VEK_INLINE void Step(const T* src, T* dst, ptrdiff_t m, const T* table, Direct direct, ByRoot byRoot) {
  if (2 * m < PointCount(Precision<T>::kTwoLevelRealOrder)) return StepPairs(src, dst, m, 0, m / 2, table, direct);
  const T* coarse = table + 2 * kFineEntries<T>;
  for (ptrdiff_t first = 0; first < m / 2; first += kFineEntries<T>, coarse += 2) {
    Run<T> root{simd::Splat<Vec<T>>(coarse[0]), simd::Splat<Vec<T>>(coarse[1])};
    StepPairs(src, dst, m, first, kFineEntries<T>, table, [=](Run<T> a, Run<T> b, Run<T> fine) VEK_INLINE_LAMBDA {
      return byRoot(a, b, Twiddle<kForward>(fine, root));
    });
  }
}

}  // namespace

template <class T, Direction kDir>
T* FftRealTwiddleBuild(int order, SineTable<T> sines, T* out) {
  const bool twoLevel = order >= Precision<T>::kTwoLevelRealOrder;
  const auto entry = [&](ptrdiff_t k) {
    Split<T> w = sines.Root(k, order);
    return kDir == kInverse || twoLevel ? w : Split<T>{w.re / 2, static_cast<T>(MulAdd(0.5, double{w.im}, 0.5))};
  };
  const ptrdiff_t pairs = PointCount(order) / 4, fine = twoLevel ? kFineEntries<T> : pairs;
  for (ptrdiff_t k = 1; k < fine; k += 2, out += 4) WriteEntries(entry(k), entry(k + 1), out);
  for (ptrdiff_t k = 0; twoLevel && k < pairs; k += fine, out += 2) simd::Store(out, entry(k));
  return AlignUp<T>(out);
}

template <class T>
void FftRealFwdPostStep(T* data, ptrdiff_t m, const T* table) {
  Step(data, data, m, table, ForwardByEntry{}, ForwardByRoot{});
}

template <class T>
void FftRealInvPreStep(const T* src, T* dst, ptrdiff_t m, const T* table) {
  Step(src, dst, m, table, InverseByRoot{}, InverseByRoot{});
}

template float* FftRealTwiddleBuild<float, kForward>(int, SineTable<float>, float*);
template float* FftRealTwiddleBuild<float, kInverse>(int, SineTable<float>, float*);
template double* FftRealTwiddleBuild<double, kForward>(int, SineTable<double>, double*);
template double* FftRealTwiddleBuild<double, kInverse>(int, SineTable<double>, double*);
template void FftRealFwdPostStep(float*, ptrdiff_t, const float*);
template void FftRealFwdPostStep(double*, ptrdiff_t, const double*);
template void FftRealInvPreStep(const float*, float*, ptrdiff_t, const float*);
template void FftRealInvPreStep(const double*, double*, ptrdiff_t, const double*);

}  // namespace vek::fft

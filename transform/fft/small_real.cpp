// Real transforms by decimation in frequency: the even bins are the transform of half the length of the sums
// x[j] + x[j + n/2], and the odd bins come from the differences. A factor enters after the first layer.
#include "transform/fft/small_kernels.h"
#include "transform/fft/small_networks.h"

namespace vek {
namespace fft {
namespace {

using simd::MulAdd;
using simd::MulSub;

// N samples, or their Perm spectrum.
template <class T, size_t N>
using Reals = std::array<T, N>;

// The bins 1, 3, ... N/2 - 1 from the N/2 differences. Of four samples the second difference is x3 - x1 already.
template <class T>
VEK_INLINE std::array<Split<T>, 1> OddBins(Reals<T, 2> d) {
  return {{{d[0], d[1]}}};
}
template <class T>
VEK_INLINE std::array<Split<T>, 2> OddBins(Reals<T, 4> d) {
  const T u = kRootHalf<T> * (d[1] - d[3]), v = -kRootHalf<T> * (d[1] + d[3]);
  return {{{d[0] + u, v - d[2]}, {d[0] - u, d[2] + v}}};
}
template <class T>
VEK_INLINE std::array<Split<T>, 4> OddBins(Reals<T, 8> d) {
  constexpr T kCos = SmallRoot<T>(kInverse, 1, 16).re, kSin = SmallRoot<T>(kInverse, 1, 16).im;
  const T across = kRootHalf<T> * (d[2] - d[6]), along = kRootHalf<T> * (d[2] + d[6]);
  const T a1 = d[0] + across, a3 = d[0] - across, b1 = -d[4] - along, b3 = along - d[4];
  // The subtracted products are rounded before they are negated. Were the factors known constants there, clang would
  // negate them instead, which rounds the other way in the directed modes.
  const T cosine = simd::Pin(kCos), sine = simd::Pin(kSin);
  const T p = MulSub(kCos, d[1], sine * d[5]), q = MulSub(kSin, d[3], cosine * d[7]);
  const T u = MulSub(-kSin, d[1], cosine * d[5]), v = MulSub(-kSin, d[7], cosine * d[3]);
  return {{{a1 + (p + q), b1 + (u + v)},
           {a3 - (u - v), (q - p) - b3},
           {a3 + (u - v), (q - p) + b3},
           {a1 - (p + q), (u + v) - b1}}};
}
// The transform of (d[j] - i·d[j + 8])·w^j gives the bins 1, 5, ... 29, of which the upper four mirror 15, 11, 7 and 3.
template <class T>
VEK_INLINE std::array<Split<T>, 8> OddBins(Reals<T, 16> d) {
  const auto term = [&](auto j) VEK_INLINE_LAMBDA {
    Split<T> z{d[j], -d[j + 8]};
    return j == 0 ? z : TimesRoots<kForward, 32, 1, j>(z);
  };
  auto c = Butterfly<kForward, 8>(term, kSmallForm<T>);
  return Collect<8>([&](auto m) VEK_INLINE_LAMBDA { return m % 2 ? Conj(c[7 - m / 2]) : c[m / 2]; });
}

template <class T, size_t N, class Layer>
VEK_INLINE Reals<T, N> Forward(Reals<T, N> x, Layer firstLayer) {
  if constexpr (N == 2) {
    return firstLayer(x[0], x[1]);
  } else {
    // Four samples take x3 - x1 as the imaginary part of bin 1, which negating x1 - x3 would not give for equal or
    // zero samples.
    auto layer = Collect<N / 2>([&](auto j) VEK_INLINE_LAMBDA {
      return N == 4 && j == 1 ? firstLayer(x[3], x[1]) : firstLayer(x[j], x[j + N / 2]);
    });
    auto even = Forward(Collect<N / 2>([&](auto j) VEK_INLINE_LAMBDA { return layer[j][0]; }), SumAndDifference{});
    auto odd = OddBins(Collect<N / 2>([&](auto j) VEK_INLINE_LAMBDA { return layer[j][1]; }));
    return Collect<N>([&](auto i) VEK_INLINE_LAMBDA {
      return i % 4 < 2 ? even[i / 4 * 2 + i % 2] : i % 2 ? odd[i / 4].im : odd[i / 4].re;
    });
  }
}

// even + 2t and even - 2t: a doubling is fused where it is added, and added to itself where it is subtracted.
template <class T>
VEK_INLINE Reals<T, 2> PlusMinusTwice(T even, T t) {
  return {MulAdd(t, T{2}, even), even - (t + t)};
}
template <class T>
VEK_INLINE Reals<T, 2> MinusPlusTwice(T even, T t) {
  return {even - (t + t), MulAdd(t, T{2}, even)};
}

// The samples j and j + N/2, for each j below N/2, from the inverse transform of the even bins and the odd bins in x.
template <bool kScaled, class T, size_t N>
VEK_INLINE std::array<Reals<T, 2>, N / 2> AddOddBins(Reals<T, N / 2> even, Reals<T, N> x, T factor) {
  constexpr int kQuarter = N / 4;
  const auto bin = [&](int k) VEK_INLINE_LAMBDA { return Split<T>{x[2 * k], x[2 * k + 1]}; };
  auto c = Butterfly<kInverse, kQuarter>(
      [&](int p) VEK_INLINE_LAMBDA { return 2 * p < kQuarter ? bin(4 * p + 1) : Conj(bin(N - 4 * p - 1)); },
      kSmallForm<T>, ScaledLayer<T, false, kScaled>{factor});
  return Collect<N / 2>([&](auto j) VEK_INLINE_LAMBDA {
    constexpr int kTerm = j % kQuarter;
    constexpr bool kUpper = j >= kQuarter;
    Split<T> z = c[kTerm];
    if constexpr (N == 4 && kScaled) {
      const T t = kUpper ? -z.im : z.re;
      return SumAndDifference{}(even[j], (t + t) * factor);
    } else if constexpr (8 * kTerm == N) {
      constexpr T kRootTwo = std::numbers::sqrt2_v<T>;
      return SumAndDifference{}(even[j], kUpper ? (z.re + z.im) * -kRootTwo : (z.re - z.im) * kRootTwo);
    } else {
      Split<T> g = kTerm == 0 ? z : TimesRoots<kInverse, N, 1, kTerm>(z);
      return kUpper ? MinusPlusTwice(even[j], g.im) : PlusMinusTwice(even[j], g.re);
    }
  });
}

template <bool kScaled, class T, size_t N>
VEK_INLINE Reals<T, N> Inverse(Reals<T, N> x, T factor) {
  if constexpr (N == 2) {
    return ScaledLayer<T, false, kScaled>{factor}(x[0], x[1]);
  } else {
    auto even =
        Inverse<kScaled>(Collect<N / 2>([&](auto i) VEK_INLINE_LAMBDA { return x[i / 2 * 4 + i % 2]; }), factor);
    auto pairs = AddOddBins<kScaled>(even, x, factor);
    return Collect<N>([&](auto j) VEK_INLINE_LAMBDA { return pairs[j % (N / 2)][j / (N / 2)]; });
  }
}

template <Direction kDir, int kOrder, bool kScaled, class T>
VEK_INLINE void RunReal(const T* src, T* dst, T factor) {
  constexpr int N = 1 << kOrder;
  auto x = Collect<N>([=](int i) VEK_INLINE_LAMBDA { return simd::LoadPinned<T>(src + i); });
  if constexpr (N == 1) {
    if (kScaled) x[0] *= factor;
  } else if constexpr (kDir == kForward) {
    x = Forward(x, ScaledLayer<T, false, kScaled>{factor});
  } else {
    x = Inverse<kScaled>(x, factor);
  }
  Unroll<N>([&](auto i) VEK_INLINE_LAMBDA { simd::Store(dst + i, x[i]); });
}

}  // namespace
}  // namespace fft

template <class T, Direction kDir, int kOrder>
void FftSmallReal<T, kDir, kOrder>::Unscaled(const T* src, T* dst) {
  fft::RunReal<kDir, kOrder, false>(src, dst, T{1});
}

template <class T, Direction kDir, int kOrder>
void FftSmallReal<T, kDir, kOrder>::Scaled(const T* src, T* dst, T factor) {
  fft::RunReal<kDir, kOrder, true>(src, dst, factor);
}

template struct FftSmallReal<float, kForward, 0>;
template struct FftSmallReal<float, kForward, 1>;
template struct FftSmallReal<float, kForward, 2>;
template struct FftSmallReal<float, kForward, 3>;
template struct FftSmallReal<float, kForward, 4>;
template struct FftSmallReal<float, kForward, 5>;
template struct FftSmallReal<float, kInverse, 0>;
template struct FftSmallReal<float, kInverse, 1>;
template struct FftSmallReal<float, kInverse, 2>;
template struct FftSmallReal<float, kInverse, 3>;
template struct FftSmallReal<float, kInverse, 4>;
template struct FftSmallReal<float, kInverse, 5>;
template struct FftSmallReal<double, kForward, 0>;
template struct FftSmallReal<double, kForward, 1>;
template struct FftSmallReal<double, kForward, 2>;
template struct FftSmallReal<double, kForward, 3>;
template struct FftSmallReal<double, kForward, 4>;
template struct FftSmallReal<double, kInverse, 0>;
template struct FftSmallReal<double, kInverse, 1>;
template struct FftSmallReal<double, kInverse, 2>;
template struct FftSmallReal<double, kInverse, 3>;
template struct FftSmallReal<double, kInverse, 4>;

}  // namespace vek

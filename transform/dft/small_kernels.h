// The straight-line transforms of the lengths up to 15 that are no powers of two. Each reads all its inputs before it
// writes. `factor` is nothing, or the one T by which to scale.
#pragma once

#include <array>

#include "transform/dft/arrays.h"
#include "transform/dft/real_butterflies.h"

namespace vek::dft {

// Interleaved. The factor multiplies the outputs, except that floats of 6, 10 and 14 points take it before their last
// butterflies, and fuse it into the very last.
template <class T, Direction kDir, int N>
struct SmallComplex {
  template <class... Factors>
  static void Run(const Complex<T>* src, Complex<T>* dst, Factors... factor) {
    using Z = Half<T>;
    const Scaling<Factors...> scale{factor...};
    auto x = Collect<N>([&](auto j) VEK_INLINE_LAMBDA { return RepeatPair<Z>(AsParts(src + j)); });
    const auto store = [&](int k, Z y) VEK_INLINE_LAMBDA { simd::Store(dst + k, Single<T>{y[0], y[1]}); };

    if constexpr (std::is_same_v<decltype(scale), const Scaling<float>> && N % 4 == 2) {
      auto y = CompositeButterfly<kDir, FallingOrder>(x, Scaling<>{}, [&](auto q, const auto& legs) VEK_INLINE_LAMBDA {
        Z weight = simd::Splat<Z>(scale.factor), second = scale(legs[1]);
        if (q < N / 2 - 1) return SimpleButterfly<kDir>(std::array{scale(legs[0]), second});
        return std::array{AddProduct(second, legs[0], weight), AddProduct(-second, legs[0], weight)};
      });
      Unroll<N>([&](auto k) VEK_INLINE_LAMBDA { store(k, y[k]); });
    } else {
      auto y = Butterfly<kDir>(x);
      Unroll<N>([&](auto k) VEK_INLINE_LAMBDA { store(k, scale(y[k])); });
    }
  }
};

// Split. Here and for real data the factor multiplies the operands of the first stage.
template <class T, Direction kDir, int N>
struct SmallSplit {
  template <class... Factors>
  static void Run(const T* srcRe, const T* srcIm, T* dstRe, T* dstIm, Factors... factor) {
    auto x = Collect<N>([&](auto j) VEK_INLINE_LAMBDA {
      return Split<T>{simd::Load<T>(srcRe + j), simd::Load<T>(srcIm + j)};
    });
    auto y = Butterfly<kDir, SplitOrder>(x, Scaling<Factors...>{factor...});
    Unroll<N>([&](auto k) VEK_INLINE_LAMBDA {
      simd::Store(dstRe + k, y[k].re);
      simd::Store(dstIm + k, y[k].im);
    });
  }
};

// Bin k of a spectrum in Perm order. Bin 0 and the middle one are real, and those past the middle are conjugates.
template <int k, class T, size_t N>
VEK_INLINE Split<T> GetBin(const std::array<T, N>& perm) {
  if constexpr (k == 0 || 2 * k == N) {
    return {perm[k != 0], 0};
  } else if constexpr (2 * k > N) {
    return simd::Conj(GetBin<N - k>(perm));
  } else {
    return {perm[2 * k - N % 2], perm[2 * k + 1 - N % 2]};
  }
}
template <int k, class T, size_t N>
VEK_INLINE void SetBin(std::array<T, N>& perm, Split<T> bin) {
  if constexpr (k == 0 || 2 * k == N) {
    perm[k != 0] = bin.re;
  } else if constexpr (2 * k > N) {
    SetBin<N - k>(perm, simd::Conj(bin));
  } else {
    perm[2 * k - N % 2] = bin.re;
    perm[2 * k + 1 - N % 2] = bin.im;
  }
}

// The inner transforms are real. So is the outer one of their bins 0; only half of the other outer ones are needed.
template <class T, size_t N, class Scale>
VEK_INLINE std::array<T, N> CompositeRealFwd(const std::array<T, N>& x, Scale scale) {
  using Factors = Factorisation<N>;
  constexpr int kInner = Factors::kInner, kOuter = Factors::kOuter;
  auto inner = Collect<kOuter>([&]<int kGroup>(Index<kGroup>) VEK_INLINE_LAMBDA {
    return RealButterflyFwd(
        Collect<kInner>([&](auto j) VEK_INLINE_LAMBDA { return std::get<Factors::Input(kGroup, j)>(x); }), scale);
  });

  std::array<T, N> y;
  auto real = RealButterflyFwd(Collect<kOuter>([&](auto group) VEK_INLINE_LAMBDA { return inner[group][0]; }));
  Unroll<kOuter / 2 + 1>([&](auto r) VEK_INLINE_LAMBDA { SetBin<Factors::Output(0, r)>(y, GetBin<r>(real)); });
  Unroll<kInner / 2>([&](auto i) VEK_INLINE_LAMBDA {
    constexpr int q = i + 1;
    auto legs = Collect<kOuter>([&](auto group) VEK_INLINE_LAMBDA {
      return Factors::template Between<kForward, group * q>(GetBin<q>(inner[group]));
    });
    if constexpr (kOuter == 3) {
      // The three-point butterfly, written out so that a bin past the middle, kept as the conjugate of its mirror,
      // negates inside its fused sum, as g++ compiles it; clang would round first and then negate.
      const auto x = PairUp<3>([&](auto j) VEK_INLINE_LAMBDA { return legs[j]; }, Scaling<>{});
      SetBin<Factors::Output(q, 0)>(y, Total(x));
      const Split<T> cosines = CosinePart<RisingOrder, 1>(x), d = x.differences[0];
      Unroll<2>([&](auto i) VEK_INLINE_LAMBDA {
        constexpr int k = Factors::Output(q, i + 1);
        constexpr double kSine = i == 0 ? kSin<3, 1> : -kSin<3, 1>;
        if constexpr (2 * k > int{N}) {
          SetBin<N - k>(y, {simd::MulAdd(d.im, T(kSine), cosines.re), simd::MulAdd(d.re, T(kSine), -cosines.im)});
        } else {
          SetBin<k>(y, AddTurnedProduct(cosines, d, kSine));
        }
      });
    } else {
      auto bins = SimpleButterfly<kForward, RisingOrder>(legs);
      Unroll<kOuter>([&](auto r) VEK_INLINE_LAMBDA { SetBin<Factors::Output(q, r)>(y, bins[r]); });
    }
  });
  return y;
}

// The same factors over the bins. Group 0 and a middle group are their own mirrors, and so have real transforms; the
// groups past the middle are not needed. Every outer transform is then a real one.
template <class T, size_t N, class Scale>
VEK_INLINE std::array<T, N> CompositeRealInv(const std::array<T, N>& y, Scale scale) {
  using Factors = Factorisation<N>;
  constexpr int kInner = Factors::kInner, kOuter = Factors::kOuter;
  std::array<std::array<T, kOuter>, kInner> outer;
  Unroll<kOuter / 2 + 1>([&]<int kGroup>(Index<kGroup>) VEK_INLINE_LAMBDA {
    auto bins = Collect<kInner>([&](auto j) VEK_INLINE_LAMBDA { return GetBin<Factors::Input(kGroup, j)>(y); });
    if constexpr (kGroup == 0 || 2 * kGroup == kOuter) {
      std::array<T, kInner> perm;
      Unroll<kInner / 2 + 1>([&](auto j) VEK_INLINE_LAMBDA { SetBin<j>(perm, bins[j]); });
      auto inner = RealButterflyInv(perm, scale);
      Unroll<kInner>([&](auto q) VEK_INLINE_LAMBDA { SetBin<kGroup>(outer[q], {inner[q], 0}); });
    } else {
      auto inner = SimpleButterfly<kInverse, RisingOrder>(bins, scale);
      Unroll<kInner>([&](auto q) VEK_INLINE_LAMBDA {
        SetBin<kGroup>(outer[q], Factors::template Between<kInverse, kGroup * q>(inner[q]));
      });
    }
  });

  std::array<T, N> x;
  Unroll<kInner>([&]<int q>(Index<q>) VEK_INLINE_LAMBDA {
    auto samples = RealButterflyInv(outer[q]);
    Unroll<kOuter>([&](auto r) VEK_INLINE_LAMBDA { std::get<Factors::Output(q, r)>(x) = samples[r]; });
  });
  return x;
}

template <class T, Direction kDir, int N>
struct SmallReal {
  template <class... Factors>
  static void Run(const T* src, T* dst, Factors... factor) {
    const Scaling<Factors...> scale{factor...};
    auto in = Collect<N>([&](auto j) VEK_INLINE_LAMBDA { return simd::Load<T>(src + j); });
    std::array<T, N> out;
    if constexpr (kIsOddPrime<N>) {
      out = kDir == kForward ? RealButterflyFwd(in, scale) : RealButterflyInv(in, scale);
    } else {
      out = kDir == kForward ? CompositeRealFwd(in, scale) : CompositeRealInv(in, scale);
    }
    Unroll<N>([&](auto k) VEK_INLINE_LAMBDA { simd::Store(dst + k, out[k]); });
  }
};

}  // namespace vek::dft

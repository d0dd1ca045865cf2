// The complex butterflies: y[k] = Σ x[j]·e^(∓2πi·jk/N) for small N, in straight-line code. The order of every sum and
// the fusing of every product is part of the result.
#pragma once

#include <array>
#include <type_traits>

#include "transform/dft/arithmetic.h"

namespace vek::dft {

// The orders of the cosine and the sine sums of a prime P, and whether the one sine product of 3 is fused.

// Complex passes, and the small interleaved kernels.
struct FallingOrder {
  template <int P>
  using Cosines = std::conditional_t<P == 13, TwoChains<Chain<6, 4, 2>, Chain<5, 3, 1>>, Chain<5, 4, 3, 2, 1>>;
  template <int P>
  using Sines = Chain<2, 1, 3, 4, 5, 6>;
  static constexpr bool kFusesRadix3 = true;
};

// Real data, forward.
struct RisingOrder {
  template <int P>
  using Cosines = Chain<1, 2, 3, 4, 5, 6>;
  template <int P>
  using Sines = std::conditional_t<P == 3, Chain<1>, Chain<2, 1, 3, 4, 5, 6>>;
  static constexpr bool kFusesRadix3 = true;
};

// Real data, inverse.
struct HalvedOrder {
  template <int P>
  using Cosines = std::conditional_t<P == 13, TwoChains<Chain<1, 2, 3>, Chain<4, 5, 6>>, RisingOrder::Cosines<P>>;
  template <int P>
  using Sines = std::conditional_t<P == 13, TwoChains<Chain<2, 1, 3>, Chain<4, 5, 6>>, RisingOrder::Sines<P>>;
  static constexpr bool kFusesRadix3 = true;
};

// The small split kernels.
struct SplitOrder : HalvedOrder {
  static constexpr bool kFusesRadix3 = false;
};

// A prime butterfly's inputs as x[0], and x[j] ± x[P - j] for j from 1: each constant then serves two of them.
template <class Z, int P>
struct Paired {
  Z first;
  std::array<Z, P / 2> sums, differences;
};

template <int P, class In, class Scale>
VEK_INLINE auto PairUp(In in, Scale scale) {
  Paired<decltype(in(Index<0>{})), P> x;
  Unroll<P / 2>([&](auto i) VEK_INLINE_LAMBDA {
    auto low = in(Index<i + 1>{}), high = in(Index<P - 1 - i>{});
    x.sums[i] = scale(low + high);
    x.differences[i] = scale(low - high);
  });
  x.first = scale(in(Index<0>{}));
  return x;
}

template <class Z, int P>
VEK_INLINE Z TotalOfSums(const Paired<Z, P>& x) {
  Z total = x.sums[0];
  Unroll<P / 2 - 1>([&](auto i) VEK_INLINE_LAMBDA { total = total + x.sums[i + 1]; });
  return total;
}

template <class Z, int P>
VEK_INLINE Z Total(const Paired<Z, P>& x) {
  if constexpr (P == 13) {
    const auto& t = x.sums;
    return ((t[2] + t[0]) + t[1]) + ((t[3] + t[4]) + (t[5] + x.first));
  } else {
    return x.first + TotalOfSums(x);
  }
}

// The factors cos(2π·jk/P) and -sin(2π·jk/P) of term j.
template <class Z, int P, int k>
struct CosinesOf {
  template <int j>
  VEK_INLINE Factor<Z> operator()(Index<j>) const {
    return Constant<Z>(kCos<P, j * k>);
  }
};
template <class Z, int P, int k>
struct NegatedSinesOf {
  template <int j>
  VEK_INLINE Factor<Z> operator()(Index<j>) const {
    return Constant<Z>(-kSin<P, j * k>);
  }
};

template <class Order, int k, class Z, int P>
VEK_INLINE Z CosinePart(const Paired<Z, P>& x) {
  return SumOnto(x.first, typename Order::template Cosines<P>{}, x.sums, CosinesOf<Z, P, k>{});
}

// -i·Σ sin(2π·jk/P)·differences[j - 1]. In one register, the signs of the turn are folded into the constants.
template <class Order, int k, class Z, int P>
VEK_INLINE Z TurnedSinePart(const Paired<Z, P>& x) {
  constexpr typename Order::template Sines<P> kOrder;
  if constexpr (kIsSplit<Z>) {
    return simd::TimesI(Sum(kOrder, x.differences, NegatedSinesOf<Z, P, k>{}));
  } else {
    auto swapped = Collect<P / 2>([&](auto i) VEK_INLINE_LAMBDA { return SwapParts(x.differences[i]); });
    return Sum(kOrder, swapped,
               []<int j>(Index<j>) VEK_INLINE_LAMBDA { return Constant<Z>(kSin<P, j * k>, -kSin<P, j * k>); });
  }
}

// a - i·sine·d, rounded once.
template <class Z>
VEK_INLINE Z AddTurnedProduct(Z a, Z d, double sine) {
  if constexpr (kIsSplit<Z>) {
    return {simd::MulAdd(d.im, Constant<Z>(sine), a.re), simd::MulAdd(d.re, Constant<Z>(-sine), a.im)};
  } else {
    return AddProduct(a, SwapParts(d), Constant<Z>(sine, -sine));
  }
}

// Takes x[j] from in(Index<j>{}) and then gives y[k] to out(Index<k>{}, y), each as late and as early as it can: the
// larger primes do not fit the registers. `scale` applies to the paired inputs.
template <int P, Direction kDir, class Order = FallingOrder, class In, class Out, class Scale = Scaling<>>
VEK_INLINE void PrimeButterfly(In in, Out out, Scale scale = {}) {
  auto x = PairUp<P>(in, scale);
  out(Index<0>{}, Total(x));
  Unroll<P / 2>([&](auto i) VEK_INLINE_LAMBDA {
    constexpr int k = i + 1;
    constexpr Index<kDir == kForward ? k : P - k> kPlus;
    constexpr Index<P - kPlus> kMinus;
    auto cosines = CosinePart<Order, k>(x);
    if constexpr (P == 3 && Order::kFusesRadix3) {
      out(kPlus, AddTurnedProduct(cosines, x.differences[0], kSin<3, 1>));
      out(kMinus, AddTurnedProduct(cosines, x.differences[0], -kSin<3, 1>));
    } else {
      auto sines = TurnedSinePart<Order, k>(x);
      out(kPlus, cosines + sines);
      out(kMinus, cosines - sines);
    }
  });
}

// A composite length as kOuter transforms of kInner points, then kInner transforms of kOuter points. Coprime factors
// need no twiddles between the two.
template <int N>
struct Factorisation {
  static constexpr int kInner = N % 7 == 0 ? 7 : N % 5 == 0 ? 5 : 3, kOuter = N / kInner;
  static constexpr bool kCoprime = kInner != kOuter;

  // Input j of inner transform `group`.
  static constexpr int Input(int group, int j) {
    return kCoprime ? (kInner * group + kOuter * j) % N : group + kOuter * j;
  }

  // Output r of the outer transform that takes output q of the inner ones.
  static constexpr int Output(int q, int r) {
    if (!kCoprime) return q + kInner * r;
    int k = q;
    while (k % kOuter != r) k += kInner;
    return k;
  }

  template <Direction kDir, int kExponent, class Z>
  VEK_INLINE static Z Between(Z z) {
    if constexpr (kCoprime || kExponent == 0) {
      return z;
    } else if constexpr (kDir == kInverse && !kIsSplit<Z>) {
      // z·conj(w) as z times the conjugate constant, the form that g++ folds the subtracted product's sign into; clang,
      // left to itself, rounds the product and then subtracts it, which differs in the directed modes.
      return Twiddled<kForward>(z, Constant<Z>(kCos<N, kExponent>, kSin<N, kExponent>));
    } else {
      return Twiddled<kDir>(z, Root<Z, N, kExponent>());
    }
  }
};

template <size_t N>
inline constexpr bool kIsOddPrime = N == 3 || N == 5 || N == 7 || N == 11 || N == 13;

// The transform of 2, 4 or an odd prime number of points.
template <Direction kDir, class Order = FallingOrder, class Z, size_t N, class Scale = Scaling<>>
VEK_INLINE std::array<Z, N> SimpleButterfly(const std::array<Z, N>& x, Scale scale = {}) {
  if constexpr (N == 2) {
    return {x[0] + x[1], x[0] - x[1]};
  } else if constexpr (N == 4) {
    Z evenSum = x[0] + x[2], evenDifference = x[0] - x[2], oddSum = x[1] + x[3], turned = Turn<kDir>(x[1] - x[3]);
    return {evenSum + oddSum, evenDifference + turned, evenSum - oddSum, evenDifference - turned};
  } else {
    std::array<Z, N> y;
    PrimeButterfly<N, kDir, Order>([&](auto j) VEK_INLINE_LAMBDA { return x[j]; },
                                   [&](auto k, Z value) VEK_INLINE_LAMBDA { y[k] = value; }, scale);
    return y;
  }
}

// 6, 9, 10, 12, 14 or 15 points. outer(Index<q>{}, legs) is the outer transform.
template <Direction kDir, class Order, class Z, size_t N, class Scale, class Outer>
VEK_INLINE std::array<Z, N> CompositeButterfly(const std::array<Z, N>& x, Scale scale, Outer outer) {
  using Factors = Factorisation<N>;
  auto inner = Collect<Factors::kOuter>([&]<int kGroup>(Index<kGroup>) VEK_INLINE_LAMBDA {
    const auto input = [&](auto j) VEK_INLINE_LAMBDA { return std::get<Factors::Input(kGroup, j)>(x); };
    return SimpleButterfly<kDir, Order>(Collect<Factors::kInner>(input), scale);
  });
  std::array<Z, N> y;
  Unroll<Factors::kInner>([&]<int q>(Index<q> column) VEK_INLINE_LAMBDA {
    auto results = outer(column, Collect<Factors::kOuter>([&](auto group) VEK_INLINE_LAMBDA {
                           return Factors::template Between<kDir, group * q>(inner[group][q]);
                         }));
    Unroll<Factors::kOuter>([&](auto r) VEK_INLINE_LAMBDA { std::get<Factors::Output(q, r)>(y) = results[r]; });
  });
  return y;
}

// Any of the above.
template <Direction kDir, class Order = FallingOrder, class Z, size_t N, class Scale = Scaling<>>
VEK_INLINE std::array<Z, N> Butterfly(const std::array<Z, N>& x, Scale scale = {}) {
  if constexpr (N == 2 || N == 4 || kIsOddPrime<N>) {
    return SimpleButterfly<kDir, Order>(x, scale);
  } else {
    return CompositeButterfly<kDir, Order>(
        x, scale, [](auto, const auto& legs) VEK_INLINE_LAMBDA { return SimpleButterfly<kDir, Order>(legs); });
  }
}

// The reduced forms of 8 and 16 points multiply only where they must, and so round differently from ProductBlocks.

// y[k] = a + i·b and y[N - k] = a - i·b, or inverse the other way round.
template <Direction kDir, int k, class Z, size_t N>
VEK_INLINE void SetMirrored(std::array<Z, N>& y, Z a, Z b) {
  Z turned = Turn<kDir>(b);
  y[k] = a - turned;
  y[N - k] = a + turned;
}

// (b + a)/√2 and (b - a)/√2, with the product of b rounded.
template <class Z>
VEK_INLINE std::array<Z, 2> Diagonals(Z a, Z b) {
  Z scaled = b * Constant<Z>(kCosQuarterPi);
  return {AddProduct(scaled, a, Constant<Z>(kCosQuarterPi)), AddProduct(scaled, a, Constant<Z>(-kCosQuarterPi))};
}

template <Direction kDir, class Z>
VEK_INLINE std::array<Z, 8> ReducedButterfly(const std::array<Z, 8>& x) {
  Z e0 = x[0] + x[4], e1 = x[0] - x[4], e2 = x[2] + x[6], e3 = x[6] - x[2];
  Z o0 = x[1] + x[5], o1 = x[1] - x[5], o2 = x[3] + x[7], o3 = x[7] - x[3];
  auto p = Diagonals(o1, o3);
  std::array<Z, 8> y;
  y[0] = (e0 + e2) + (o0 + o2);
  y[4] = (e0 + e2) - (o0 + o2);
  SetMirrored<kDir, 2>(y, e0 - e2, o2 - o0);
  SetMirrored<kDir, 1>(y, e1 + p[0], e3 + p[1]);
  SetMirrored<kDir, 3>(y, e1 - p[0], p[1] - e3);
  return y;
}

// The 16 points from in(Index<j>{}), taken a pair at a time: each pair's sum and difference are all that stay of it, so
// that fewer values are alive at once than there are registers.
template <Direction kDir, class In>
VEK_INLINE auto ReducedSixteen(In in) {
  using Z = decltype(in(Index<0>{}));
  std::array<Z, 8> sums, d;
  Unroll<8>([&](auto k) VEK_INLINE_LAMBDA {
    const Z low = in(k), high = in(Index<k + 8>{});
    sums[k] = low + high;
    d[k] = k < 4 ? low - high : high - low;
  });
  auto even = ReducedButterfly<kDir>(sums);
  const Factor<Z> cos = Constant<Z>(kCosEighthPi), sin = Constant<Z>(kSinEighthPi);
  auto p = Diagonals(d[2], d[6]);
  Z a1 = d[0] + p[0], a3 = d[0] - p[0], a2 = d[4] + p[1], a4 = d[4] - p[1];
  Z g1 = AddProduct(d[5] * sin, d[1], cos), g2 = AddProduct(-(d[1] * sin), d[5], cos);
  Z h1 = AddProduct(d[7] * cos, d[3], sin), h2 = AddProduct(-(d[3] * cos), d[7], sin);
  Z b1 = g1 + h1, b4 = h1 - g1, b2 = g2 + h2, b3 = g2 - h2;
  std::array<Z, 16> y;
  Unroll<8>([&](auto k) VEK_INLINE_LAMBDA { y[2 * k] = even[k]; });
  SetMirrored<kDir, 1>(y, a1 + b1, a2 + b2);
  SetMirrored<kDir, 7>(y, a1 - b1, b2 - a2);
  SetMirrored<kDir, 5>(y, a3 + b3, a4 + b4);
  SetMirrored<kDir, 3>(y, a3 - b3, b4 - a4);
  return y;
}

}  // namespace vek::dft

// Butterflies between N real samples and their spectrum in Perm order, which for odd N is Pack order. V is a real
// scalar or vector.
#pragma once

#include <array>

#include "transform/dft/butterflies.h"

namespace vek::dft {

template <Direction kDir>
using RealOrder = std::conditional_t<kDir == kForward, RisingOrder, HalvedOrder>;

// N is 2, 4 or an odd prime. Only the primes scale.
template <class V, size_t N, class Scale = Scaling<>>
VEK_INLINE std::array<V, N> RealButterflyFwd(const std::array<V, N>& x, Scale scale = {}) {
  if constexpr (N == 2) {
    return {x[0] + x[1], x[0] - x[1]};
  } else if constexpr (N == 4) {
    const V evenSum = x[0] + x[2], oddSum = x[1] + x[3];
    return {evenSum + oddSum, evenSum - oddSum, x[0] - x[2], x[3] - x[1]};
  } else {
    auto paired = PairUp<N>([&](auto j) VEK_INLINE_LAMBDA { return x[j]; }, scale);
    std::array<V, N> y;
    y[0] = Total(paired);
    Unroll<N / 2>([&](auto i) VEK_INLINE_LAMBDA {
      constexpr int k = i + 1;
      y[2 * k - 1] = CosinePart<RisingOrder, k>(paired);
      y[2 * k] = Sum(RisingOrder::Sines<N>{}, paired.differences, NegatedSinesOf<V, N, k>{});
    });
    return y;
  }
}

// Each bin stands for itself and its conjugate, so it counts twice. The two places for that factor round differently.
enum class Doubling { kOfInputs, kOfSums };

template <Doubling kDoubling = Doubling::kOfInputs, class V, size_t N, class Scale = Scaling<>>
VEK_INLINE std::array<V, N> RealButterflyInv(const std::array<V, N>& y, Scale scale = {}) {
  if constexpr (N == 2) {
    return {y[0] + y[1], y[0] - y[1]};
  } else if constexpr (N == 4) {
    const V even = y[0] + y[1], odd = y[0] - y[1], re = y[2] + y[2], im = y[3] + y[3];
    return {even + re, odd - im, even - re, odd + im};
  } else {
    constexpr bool kLate = kDoubling == Doubling::kOfSums;
    constexpr HalvedOrder::Cosines<N> kCosines;
    constexpr HalvedOrder::Sines<N> kSines;
    const V two = Constant<V>(2);

    Paired<V, N> bins;
    bins.first = scale(y[0]);
    Unroll<N / 2>([&](auto i) VEK_INLINE_LAMBDA {
      const V re = y[2 * i + 1], im = y[2 * i + 2];
      bins.sums[i] = scale(kLate ? re : re + re);
      bins.differences[i] = scale(kLate ? im : im + im);
    });

    std::array<V, N> x;
    x[0] = kLate ? AddProduct(bins.first, TotalOfSums(bins), two) : Total(bins);
    Unroll<N / 2>([&](auto i) VEK_INLINE_LAMBDA {
      constexpr int n = i + 1;
      const auto combine = [&](V cosines, V sines, double weight) VEK_INLINE_LAMBDA {
        x[n] = AddProduct(cosines, sines, Constant<V>(weight));
        x[N - n] = AddProduct(cosines, sines, Constant<V>(-weight));
      };
      if constexpr (kLate) {
        combine(AddProduct(bins.first, Sum(kCosines, bins.sums, CosinesOf<V, N, n>{}), two),
                Sum(kSines, bins.differences, NegatedSinesOf<V, N, n>{}), 2);
      } else if constexpr (N == 3) {
        combine(CosinePart<HalvedOrder, n>(bins), bins.differences[0], -kSin<3, 1>);
      } else {
        const V cosines = CosinePart<HalvedOrder, n>(bins);
        const V sines = Sum(kSines, bins.differences, NegatedSinesOf<V, N, n>{});
        x[n] = cosines + sines;
        x[N - n] = cosines - sines;
      }
    });
    return x;
  }
}

}  // namespace vek::dft

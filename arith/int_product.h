// What the integer products share: exact products in wider lanes, and the loop that scales and saturates them.
#pragma once

#include "core/fill.h"
#include "simd/complex.h"
#include "simd/loop.h"
#include "simd/scale.h"

namespace vek {

// a.re·b.re + a.im·b.im of each pair of lanes. The one sum that does not fit, 2^31, wraps to -2^31.
VEK_INLINE simd::Vec<int32_t> SumOfProducts(simd::Vec<int16_t> a, simd::Vec<int16_t> b) {
  return simd::As<simd::Vec<int32_t>>(_mm256_madd_epi16(simd::Raw(a), simd::Raw(b)));
}

// a.re·b.re - a.im·b.im, which always fits. -b.im may not, so this multiplies by ~b.im = -b.im - 1 and adds a.im.
VEK_INLINE simd::Vec<int32_t> DifferenceOfProducts(simd::Vec<int16_t> a, simd::Vec<int16_t> b) {
  const auto sum = SumOfProducts(a, b ^ simd::SplatComplex<simd::Vec<int16_t>>(0, -1));
  return simd::AsSigned(simd::AsUnsigned(sum) + simd::AsUnsigned(simd::As<simd::Vec<int32_t>>(a) >> 16));
}

// Takes a sum of two products that has wrapped to the highest value, which scales to the same result as the true sum.
template <simd::Vector V>
VEK_INLINE V Unwrapped(V sum) {
  return sum ^ (sum == simd::kLowest<simd::Lane<V>>);
}

// The 64-bit products of the even lanes.
VEK_INLINE simd::Vec<int64_t> ProductOfEvenLanes(simd::Vec<int32_t> a, simd::Vec<int32_t> b) {
  return simd::As<simd::Vec<int64_t>>(_mm256_mul_epi32(simd::Raw(a), simd::Raw(b)));
}

// ScaleDown for products that leave their lane no spare bit: half the bias is added to half the product.
struct ScaleDownHalved {
  int count;

  template <simd::Vector V>
  VEK_INLINE V operator()(V exact) const {
    using T = simd::Lane<V>;
    const T bias = (T{1} << (count - 1)) - 1;
    const V half = exact >> 1, odd = simd::As<V>(simd::ShiftRight(simd::AsUnsigned(half), count - 1) & 1);
    return simd::ShiftRight(half + simd::As<V>(simd::AsUnsigned((exact & 1) + odd + bias) >> 1), count - 1);
  }
};

// dst = scale(product(a, b)), saturated. product returns two vectors of wider lanes, in the order of Unpack.
// Out of line, so that each scale has a loop of its own, which needs no registers saved for the others.
template <class Dst, class Product, class Scale, class A, class B>
[[gnu::noinline]] void MapProducts(Dst* dst, ptrdiff_t len, Product product, Scale scale, A a, B b) {
  const auto op = [=](auto x, auto y) VEK_INLINE_LAMBDA {
    const auto exact = product(x, y);
    return simd::Pack<Part<Dst>>(simd::AsSigned(scale(exact[0])), simd::AsSigned(scale(exact[1])));
  };
  simd::MapEach<0, 2>(dst, len, op, a, b);
}

// dst = product(a, b)·2^-scaleFactor, rounded and saturated. No product has a magnitude above 2^kMagnitudeBits.
template <int kMagnitudeBits, class Dst, class Product, class A, class B>
VEK_INLINE void MulScaled(Dst* dst, ptrdiff_t len, int scaleFactor, Product product, A a, B b) {
  using Result = Part<Dst>;
  constexpr bool kHasSpareBit = kMagnitudeBits < 2 * simd::kLaneBits<Result> - 1;
  simd::WithScale<Result, kMagnitudeBits>(scaleFactor, [=]<class Scale>(Scale scale) VEK_INLINE_LAMBDA {
    if constexpr (std::same_as<Scale, simd::ScaleToZero>) {
      Zero(dst, len);
    } else if constexpr (std::same_as<Scale, simd::ScaleDown<kMagnitudeBits>> && !kHasSpareBit) {
      MapProducts(dst, len, product, ScaleDownHalved{scale.count}, a, b);
    } else if constexpr (std::is_unsigned_v<Result>) {
      // An unsigned product may fill its lane, and would pass for a negative one.
      const auto limited = [=]<class V>(V exact) VEK_INLINE_LAMBDA {
        return scale(simd::AsSigned(simd::Min(exact, simd::Splat<V>(simd::kHighest<Result>))));
      };
      MapProducts(dst, len, product, limited, a, b);
    } else {
      MapProducts(dst, len, product, scale, a, b);
    }
  });
}

}  // namespace vek

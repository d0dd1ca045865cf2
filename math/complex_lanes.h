// Complex sources, split or interleaved, as the lanes of an operation with real results; and their sums of squares.
#pragma once

#include "arith/int_product.h"
#include "simd/complex.h"
#include "simd/loop.h"
#include "simd/nan_order.h"

namespace vek {

template <class V>
using TwoVectors = std::array<V, 2>;

// The parts of two vectors of interleaved numbers, each within its 16-byte half. That is out of order, but it is the
// order that UnpackLow and UnpackHigh undo.
VEK_INLINE simd::Split<simd::Vec<float>> SplitInHalves(TwoVectors<simd::Vec<float>> z) {
  return {_mm256_shuffle_ps(z[0], z[1], _MM_SHUFFLE(2, 0, 2, 0)),
          _mm256_shuffle_ps(z[0], z[1], _MM_SHUFFLE(3, 1, 3, 1))};
}
VEK_INLINE simd::Split<simd::Vec<double>> SplitInHalves(TwoVectors<simd::Vec<double>> z) {
  return {simd::UnpackLow(z[0], z[1]), simd::UnpackHigh(z[0], z[1])};
}

// Puts the lanes of SplitInHalves in order.
template <simd::Vector V>
VEK_INLINE V InOrder(V v) {
  return simd::As<V>(_mm256_permute4x64_pd(simd::As<simd::Vec<double>>(v), _MM_SHUFFLE(3, 1, 2, 0)));
}

// re² + im², with the square of re not rounded. Where both are NaNs, re's comes through, as it does in RoundedPower.
struct FusedPower {
  template <simd::Vector V>
  VEK_INLINE V operator()(V re, V im) const {
    return simd::nan_order::MulAdd(re, re, im * im);
  }
  template <simd::Vector V>
  VEK_INLINE V operator()(TwoVectors<V> z) const {
    auto parts = SplitInHalves(z);
    return InOrder((*this)(parts.re, parts.im));
  }
};

// re² + im², with both squares rounded.
struct RoundedPower {
  template <simd::Vector V>
  VEK_INLINE V operator()(V re, V im) const {
    return simd::nan_order::Add(re * re, im * im);
  }
  template <simd::Vector V>
  VEK_INLINE V operator()(TwoVectors<V> z) const {
    auto parts = SplitInHalves(z);
    return InOrder((*this)(parts.re, parts.im));
  }
};

// Eight 16-bit complex numbers.
using ShortPairs = simd::Vec<int16_t>;

VEK_INLINE simd::Split<simd::Vec<int32_t>> PartsOf(ShortPairs z) {
  const auto words = simd::As<simd::Vec<int32_t>>(z);
  return {simd::AsSigned(simd::AsUnsigned(words) << 16) >> 16, words >> 16};
}
VEK_INLINE simd::Split<simd::Vec<float>> FloatPartsOf(ShortPairs z) {
  auto parts = PartsOf(z);
  return {simd::Convert<float>(parts.re), simd::Convert<float>(parts.im)};
}

// re² + im², which is at most 2^31.
VEK_INLINE simd::Vec<uint32_t> ExactPower(ShortPairs z) { return simd::AsUnsigned(SumOfProducts(z, z)); }

// Converts integers of up to 2^31. That one goes through the signed conversion as -2^31.
VEK_INLINE simd::Vec<float> PowerToFloat(simd::Vec<uint32_t> power) {
  return simd::Abs(simd::Convert<float>(simd::AsSigned(power)));
}

// Sixteen 16-bit complex numbers in order, from either form of source.
VEK_INLINE TwoVectors<ShortPairs> PairsOf(TwoVectors<ShortPairs> z) { return z; }
VEK_INLINE TwoVectors<ShortPairs> PairsOf(simd::Vec<int16_t> re, simd::Vec<int16_t> im) {
  return simd::Interleave(re, im);
}

// How MapPairs walks the array: as MapEach does, or in order, as Map does. An op as long as a phase takes the second:
// MapEach's last block, computed first, cost the phase up to a tenth at 23 elements and a twentieth at 100, where
// the short ops gain from it.
enum class Walk { kEach, kInOrder };

// dst = op(src), where op takes ShortPairs to eight floats, or to eight 32-bit integers that are then saturated.
template <Walk kWalk = Walk::kEach, class Op, class... Sources>
VEK_INLINE void MapPairs(float* dst, ptrdiff_t len, Op op, Sources... sources) {
  const auto both = [=](auto... lanes) VEK_INLINE_LAMBDA {
    auto z = PairsOf(lanes...);
    return std::array{op(z[0]), op(z[1])};
  };
  if constexpr (kWalk == Walk::kEach) {
    simd::MapEach<16, 1>(dst, len, both, sources...);
  } else {
    simd::Map<16, 1>(dst, len, both, sources...);
  }
}
template <class Op>
VEK_INLINE void MapPairs(int16_t* dst, ptrdiff_t len, Op op, const Vek16sc* src) {
  const auto both = [=](auto z) VEK_INLINE_LAMBDA { return simd::Narrow<int16_t>(std::array{op(z[0]), op(z[1])}); };
  simd::MapEach<16, 1>(dst, len, both, src);
}
template <class Op>
VEK_INLINE void MapPairs(int16_t* dst, ptrdiff_t len, Op op, const int16_t* srcRe, const int16_t* srcIm) {
  const auto both = [=](auto re, auto im) VEK_INLINE_LAMBDA {
    return simd::Pack<int16_t>(op(simd::UnpackLow(re, im)), op(simd::UnpackHigh(re, im)));
  };
  simd::MapEach<16, 1>(dst, len, both, srcRe, srcIm);
}

}  // namespace vek

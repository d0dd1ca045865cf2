// The arithmetic that butterflies are written in. A complex value Z is a vector of interleaved numbers, a Block, or a
// Split of two scalars. Every number in it belongs to a butterfly of its own.
#pragma once

#include <array>
#include <type_traits>
#include <utility>

#include "simd/collect.h"
#include "simd/complex.h"
#include "simd/memory.h"
#include "simd/vec.h"
#include "transform/dft/constants.h"
#include "transform/fft/direction.h"

namespace vek::dft {

using simd::Collect;
using simd::Index;
using simd::Split;
using simd::Unroll;
using simd::Vec;

// A register with the real parts of its numbers in the low half and their imaginary parts in the high half.
template <class V>
struct Block {
  V parts;

  VEK_INLINE friend Block operator+(Block a, Block b) { return {a.parts + b.parts}; }
  VEK_INLINE friend Block operator-(Block a, Block b) { return {a.parts - b.parts}; }
  VEK_INLINE friend Block operator-(Block z) { return {-z.parts}; }
  VEK_INLINE friend Block operator*(Block z, V factor) { return {z.parts * factor}; }
};

// What multiplies a Z lane by lane.
template <class Z>
struct FactorType {
  using Type = Z;
};
template <class V>
struct FactorType<Block<V>> : FactorType<V> {};
template <class V>
struct FactorType<Split<V>> : FactorType<V> {};
template <class Z>
using Factor = typename FactorType<Z>::Type;

template <class Z>
inline constexpr bool kIsBlock = std::is_same_v<Z, Block<Factor<Z>>>;
template <class Z>
inline constexpr bool kIsSplit = std::is_same_v<Z, Split<Factor<Z>>>;

template <class Z>
VEK_INLINE Factor<Z> Constant(double value) {
  return simd::Splat<Factor<Z>>(value);
}

// For a Z in one register: one constant for its real lanes and one for its imaginary lanes.
template <class Z>
VEK_INLINE Factor<Z> Constant(double re, double im) {
  constexpr int kRun = kIsBlock<Z> ? simd::kLanes<Factor<Z>> / 2 : 1;
  return simd::MakeVec<Factor<Z>>([=](int lane) VEK_INLINE_LAMBDA { return lane / kRun % 2 ? im : re; });
}

using simd::SwapParts;
template <class V>
VEK_INLINE Block<V> SwapParts(Block<V> z) {
  return {simd::As<V>(_mm256_permute2f128_pd(simd::As<Vec<double>>(z.parts), simd::As<Vec<double>>(z.parts), 1))};
}

// sum + z·factor, rounded once.
template <class Z>
VEK_INLINE Z AddProduct(Z sum, Z z, Factor<Z> factor) {
  if constexpr (kIsSplit<Z>) {
    return {simd::MulAdd(z.re, factor, sum.re), simd::MulAdd(z.im, factor, sum.im)};
  } else if constexpr (kIsBlock<Z>) {
    return {simd::MulAdd(z.parts, factor, sum.parts)};
  } else {
    return simd::MulAdd(z, factor, sum);
  }
}

// The sign bits that make a quarter turn of a Block with its parts swapped.
template <Direction kDir, class V>
VEK_INLINE V TurnSigns() {
  return kDir == kForward ? Constant<Block<V>>(0.0, -0.0) : Constant<Block<V>>(-0.0, 0.0);
}

// A quarter turn in the transform's sense: -i·z forward, i·z inverse.
template <Direction kDir, class Z>
VEK_INLINE Z Turn(Z z) {
  if constexpr (kIsBlock<Z>) {
    return {simd::Xor(SwapParts(z).parts, TurnSigns<kDir, Factor<Z>>())};
  } else {
    return kDir == kForward ? simd::TimesMinusI(z) : simd::TimesI(z);
  }
}

// x·w forward, x·conj(w) inverse. The products by w.im are rounded and those by w.re are fused. clang negates a
// broadcast w.im of the inverse first and then adds.
template <Direction kDir, class Z>
VEK_INLINE Z Twiddled(Z x, Z w) {
  if constexpr (kDir == kForward) {
    return simd::ComplexProduct(w, x);
  } else if constexpr (kIsSplit<Z>) {
    return {simd::MulAdd(w.re, x.re, w.im * x.im), simd::MulSub(w.re, x.im, w.im * x.re)};
  } else {
    return simd::MulAddSub(simd::RealTwice(w), x, simd::SubtractedProduct(simd::ImagTwice(w) * SwapParts(x)));
  }
}

// A Block's twiddle as its product takes it: the imaginary part negated in the half that meets the imaginary parts.
template <class V>
struct SignedTwiddle {
  V re, im;
};

template <Direction kDir, class V>
VEK_INLINE SignedTwiddle<V> Signed(Split<V> w) {
  return {w.re, simd::Xor(w.im, TurnSigns<Opposite(kDir), V>())};
}

template <Direction kDir, class V>
VEK_INLINE Block<V> Twiddled(Block<V> x, SignedTwiddle<V> w) {
  return AddProduct(SwapParts(x) * w.im, x, w.re);
}

// A Block's twiddle has each of its parts in both halves of a register.
template <Direction kDir, class V>
VEK_INLINE Block<V> Twiddled(Block<V> x, Split<V> w) {
  return Twiddled<kDir>(x, Signed<kDir>(w));
}

// The same with every product rounded.
template <Direction kDir, simd::Vector V>
VEK_INLINE V TwiddledUnfused(V x, V w) {
  return x * simd::RealTwice(w) - Turn<kDir>(x * simd::ImagTwice(w));
}
template <Direction kDir, class V>
VEK_INLINE Block<V> TwiddledUnfused(Block<V> x, Split<V> w) {
  return x * w.re - Turn<kDir>(x * w.im);
}

// e^(-2πi·kExponent/N), with positive zeros.
template <class Z, int N, int kExponent>
VEK_INLINE Z Root() {
  constexpr double kRe = kCos<N, kExponent>, kIm = 0 - kSin<N, kExponent>;
  if constexpr (kIsSplit<Z>) {
    return {Constant<Z>(kRe), Constant<Z>(kIm)};
  } else {
    return Constant<Z>(kRe, kIm);
  }
}

// How a kernel scales: Scaling<>{} leaves a value as it is, and Scaling<T>{factor} multiplies it.
template <class... T>
struct Scaling {
  template <class Z>
  VEK_INLINE Z operator()(Z z) const {
    return z;
  }
};
template <class T>
struct Scaling<T> {
  T factor;

  template <class Z>
  VEK_INLINE Z operator()(Z z) const {
    return z * simd::Splat<Factor<Z>>(factor);
  }
};

// The order in which a sum of products takes its terms, which count from 1. Terms beyond the last are passed over.
template <int... kTerms>
struct Chain {};
template <class First, class Second>
struct TwoChains {};

// start + Σ values[j - 1]·factor(Index<j>{}), every product fused.
template <class Z, int... kTerms, size_t N, class Factors>
VEK_INLINE Z SumOnto(Z start, Chain<kTerms...>, const std::array<Z, N>& values, Factors factor) {
  [[maybe_unused]] const auto add = [&]<int kTerm>(Index<kTerm> term) VEK_INLINE_LAMBDA {
    if constexpr (kTerm <= int{N}) start = AddProduct(start, values[kTerm - 1], factor(term));
  };
  (add(Index<kTerms>{}), ...);
  return start;
}

// Without a start, a chain begins with a rounded product.
template <class Z, int kFirst, int... kRest, size_t N, class Factors>
VEK_INLINE Z Sum(Chain<kFirst, kRest...>, const std::array<Z, N>& values, Factors factor) {
  return SumOnto(values[kFirst - 1] * factor(Index<kFirst>{}), Chain<kRest...>{}, values, factor);
}

template <class Z, class First, class Second, size_t N, class Factors>
VEK_INLINE Z SumOnto(Z start, TwoChains<First, Second>, const std::array<Z, N>& values, Factors factor) {
  return SumOnto(start, First{}, values, factor) + Sum(Second{}, values, factor);
}
template <class Z, class First, class Second, size_t N, class Factors>
VEK_INLINE Z Sum(TwoChains<First, Second>, const std::array<Z, N>& values, Factors factor) {
  return Sum(First{}, values, factor) + Sum(Second{}, values, factor);
}

}  // namespace vek::dft

// Complex numbers in vectors: interleaved as (re, im) pairs of lanes, or split into a vector of each.
#pragma once

#include "simd/nan_order.h"
#include "simd/shuffle.h"
#include "simd/vec.h"

namespace vek::simd {

template <Vector V>
VEK_INLINE V SwapParts(V z) {
  return ExchangeLanes<1>(z);
}

namespace pattern {
template <int kPart>
constexpr int PartTwice(int i) {
  return i / 2 * 2 + kPart;
}
}  // namespace pattern

// (re, re) and (im, im).
template <Vector V>
VEK_INLINE V RealTwice(V z) {
  return Shuffle<kLanes<V>, pattern::PartTwice<0>>(z, z);
}
template <Vector V>
VEK_INLINE V ImagTwice(V z) {
  return Shuffle<kLanes<V>, pattern::PartTwice<1>>(z, z);
}

// (re, im) in every pair of lanes.
template <Vector V>
VEK_INLINE constexpr V SplatComplex(Lane<V> re, Lane<V> im) {
  return MakeVec<V>([=](int i) VEK_INLINE_LAMBDA { return i % 2 ? im : re; });
}

// The real parts of a with the imaginary parts of b.
template <Vector V>
VEK_INLINE V MergeParts(V a, V b) {
  return SplatComplex<Signed<V>>(-1, 0) ? a : b;
}

// These three flip a sign bit and round nothing.
template <Floating V>
VEK_INLINE V Conj(V z) {
  return Xor(z, SplatComplex<V>(0.0, -0.0));
}
template <Floating V>
VEK_INLINE V TimesI(V z) {
  return SwapParts(Conj(z));
}
template <Floating V>
VEK_INLINE V TimesMinusI(V z) {
  return Conj(SwapParts(z));
}

// SubAdd is a - b in the real lanes and a + b in the imaginary ones. MulSubAdd is the same of a·b and c, rounded once,
// and MulAddSub has the opposite signs. (The intrinsics name the imaginary lane first.)
// clang-format off
VEK_INLINE Vec<float, 4> SubAdd(Vec<float, 4> a, Vec<float, 4> b) { return _mm_addsub_ps(a, b); }
VEK_INLINE Vec<float, 8> SubAdd(Vec<float, 8> a, Vec<float, 8> b) { return _mm256_addsub_ps(a, b); }
VEK_INLINE Vec<double, 2> SubAdd(Vec<double, 2> a, Vec<double, 2> b) { return _mm_addsub_pd(a, b); }
VEK_INLINE Vec<double, 4> SubAdd(Vec<double, 4> a, Vec<double, 4> b) { return _mm256_addsub_pd(a, b); }
// clang-format on

template <Floating V>
VEK_INLINE V MulSubAdd(V a, V b, V c) {
  if constexpr (std::same_as<V, Vec<float, 4>>) return _mm_fmaddsub_ps(a, b, c);
  if constexpr (std::same_as<V, Vec<float, 8>>) return _mm256_fmaddsub_ps(a, b, c);
  if constexpr (std::same_as<V, Vec<double, 2>>) return _mm_fmaddsub_pd(a, b, c);
  if constexpr (std::same_as<V, Vec<double, 4>>) return _mm256_fmaddsub_pd(a, b, c);
}
template <Floating V>
VEK_INLINE V MulAddSub(V a, V b, V c) {
  if constexpr (std::same_as<V, Vec<float, 4>>) return _mm_fmsubadd_ps(a, b, c);
  if constexpr (std::same_as<V, Vec<float, 8>>) return _mm256_fmsubadd_ps(a, b, c);
  if constexpr (std::same_as<V, Vec<double, 2>>) return _mm_fmsubadd_pd(a, b, c);
  if constexpr (std::same_as<V, Vec<double, 4>>) return _mm256_fmsubadd_pd(a, b, c);
}

// pivot·q. The products by pivot.im are rounded and those by pivot.re are fused, so the last bit depends on which
// operand is the pivot.
template <Floating V>
VEK_INLINE V ComplexProduct(V pivot, V q) {
  return MulSubAdd(RealTwice(pivot), q, ImagTwice(pivot) * SwapParts(q));
}

namespace nan_order {
// ComplexProduct, bit for bit, with the NaN of a lane taken from q's part in that lane, then pivot.re, pivot.im and
// q's other part.
template <FloatVector V>
VEK_INLINE V ComplexProduct(V pivot, V q) {
  return MulSubAdd(q, RealTwice(pivot), Mul(ImagTwice(pivot), SwapParts(q)));
}
}  // namespace nan_order

// Complex numbers with their parts apart. V is a vector or a scalar.
template <class V>
struct Split {
  V re, im;

  VEK_INLINE friend Split operator+(Split a, Split b) { return {a.re + b.re, a.im + b.im}; }
  VEK_INLINE friend Split operator-(Split a, Split b) { return {a.re - b.re, a.im - b.im}; }
  VEK_INLINE friend Split operator-(Split z) { return {-z.re, -z.im}; }
  VEK_INLINE friend Split operator*(Split z, V factor) { return {z.re * factor, z.im * factor}; }
};

template <class V>
VEK_INLINE Split<V> Conj(Split<V> z) {
  return {z.re, -z.im};
}
template <class V>
VEK_INLINE Split<V> TimesI(Split<V> z) {
  return {-z.im, z.re};
}
template <class V>
VEK_INLINE Split<V> TimesMinusI(Split<V> z) {
  return {z.im, -z.re};
}
template <class V>
VEK_INLINE Split<V> ComplexProduct(Split<V> pivot, Split<V> q) {
  return {MulSub(pivot.re, q.re, pivot.im * q.im), MulAdd(pivot.re, q.im, pivot.im * q.re)};
}

// Between two vectors of interleaved numbers and their split form, in order.
template <Vector V>
VEK_INLINE Split<V> ToSplit(std::array<V, 2> interleaved) {
  auto parts = Deinterleave(interleaved[0], interleaved[1]);
  return {parts[0], parts[1]};
}
template <Vector V>
VEK_INLINE std::array<V, 2> ToInterleaved(Split<V> z) {
  return Interleave(z.re, z.im);
}

}  // namespace vek::simd

// The three layouts of a complex array, and the ways in which passes move their elements to and from registers.
#pragma once

#include <array>
#include <type_traits>

#include "simd/memory.h"
#include "transform/dft/arithmetic.h"
#include "transform/dft/stage_layout.h"

namespace vek::dft {

// T is const in a source. Adding n moves on by n elements, which in a blocked array must be whole blocks.
template <class T>
struct Interleaved {
  T* parts;
  VEK_INLINE Interleaved operator+(ptrdiff_t n) const { return {parts + 2 * n}; }
};
template <class T>
struct Blocked {
  T* parts;
  VEK_INLINE Blocked operator+(ptrdiff_t n) const { return {parts + 2 * n}; }
};
template <class T>
struct Separate {
  T *re, *im;
  VEK_INLINE Separate operator+(ptrdiff_t n) const { return {re + n, im + n}; }
};

// Half a register, and one complex number.
template <class T>
using Half = Vec<T, kBlockWidth<T>>;
template <class T>
using Single = Vec<T, 2>;

// The complex numbers in a register.
template <class T>
inline constexpr int kComplexLanes = simd::kWidth<T> / 2;

// One element.

template <class T>
VEK_INLINE Single<T> LoadAt(Interleaved<const T> src) {
  return simd::Load<Single<T>>(src.parts);
}
template <class T>
VEK_INLINE Single<T> LoadAt(Separate<const T> src) {
  return Single<T>{simd::Load<T>(src.re), simd::Load<T>(src.im)};
}
template <class T>
VEK_INLINE void StoreAt(Interleaved<T> dst, Single<T> z) {
  simd::Store(dst.parts, z);
}
template <class T>
VEK_INLINE void StoreAt(Separate<T> dst, Single<T> z) {
  simd::Store<T>(dst.re, z[0]);
  simd::Store<T>(dst.im, z[1]);
}

// The halves of a register from two places, and back.

template <class T>
VEK_INLINE Vec<T> LoadHalves(const T* low, const T* high) {
  return simd::Join(simd::Load<Half<T>>(low), simd::Load<Half<T>>(high));
}
template <class T>
VEK_INLINE void StoreHalves(T* low, T* high, Vec<T> v) {
  simd::Store(low, simd::LowHalf(v));
  // The intrinsic goes straight to memory; the generic shuffle does not.
  simd::Store(high, _mm256_extractf128_ps(simd::As<Vec<float>>(v), 1));
}

// 16 bytes in both halves.
template <class T>
VEK_INLINE Vec<T> RepeatHalf(const T* src) {
  return simd::As<Vec<T>>(_mm256_broadcast_ps(reinterpret_cast<const __m128*>(src)));
}

// The pair of parts at src in every pair of lanes.
template <class V>
VEK_INLINE V RepeatPair(const simd::Lane<V>* src) {
  if constexpr (std::is_same_v<simd::Lane<V>, float>) {
    return simd::As<V>(simd::Splat<Vec<double, simd::kLanes<V> / 2>>(simd::Load<double>(src)));
  } else if constexpr (simd::kLanes<V> == 2) {
    return simd::Load<V>(src);
  } else {
    return RepeatHalf(src);
  }
}

// One element in every pair of lanes.
template <class T>
VEK_INLINE Vec<T> RepeatAt(Interleaved<const T> src) {
  return RepeatPair<Vec<T>>(src.parts);
}
template <class T>
VEK_INLINE Vec<T> RepeatAt(Separate<const T> src) {
  return simd::UnpackLow(simd::Splat<Vec<T>>(simd::Load<T>(src.re)), simd::Splat<Vec<T>>(simd::Load<T>(src.im)));
}

// One block, to any layout.

template <class T>
VEK_INLINE Block<Vec<T>> LoadAt(Blocked<const T> src) {
  return {simd::LoadPinned<Vec<T>>(src.parts)};
}
template <class T>
VEK_INLINE void StoreAt(Blocked<T> dst, Block<Vec<T>> z) {
  simd::Store(dst.parts, z.parts);
}
template <class T>
VEK_INLINE void StoreAt(Interleaved<T> dst, Block<Vec<T>> z) {
  simd::Store(dst.parts, simd::Shuffle<simd::kWidth<T>, simd::pattern::Zipped<kBlockWidth<T>, 1, 0>>(z.parts, z.parts));
}
template <class T>
VEK_INLINE void StoreAt(Separate<T> dst, Block<Vec<T>> z) {
  StoreHalves(dst.re, dst.im, z.parts);
}

// The twiddle of what LoadAt gives.
template <class T>
VEK_INLINE Single<T> LoadTwiddle(Interleaved<const T> src) {
  return LoadAt(src);
}
template <class T>
VEK_INLINE Split<Vec<T>> LoadTwiddle(Blocked<const T> src) {
  return {RepeatHalf(src.parts), RepeatHalf(src.parts + kBlockWidth<T>)};
}

}  // namespace vek::dft

// Real or complex samples in a register, so that a formula is written once for every type and every width.
#pragma once

#include <algorithm>

#include "simd/complex.h"
#include "simd/convert.h"
#include "simd/memory.h"

namespace vek::iir {

namespace pattern {
template <int kUnit, int kIndex>
constexpr int Repeated(int i) {
  return kIndex * kUnit + i % kUnit;
}
template <int kLanes, int kFirst>
constexpr int Spliced(int i) {
  return i < kFirst ? i : kLanes + i;
}
}  // namespace pattern

// A sample in another type, part by part.
template <class To, class From>
VEK_INLINE To Cast(From x) {
  if constexpr (ComplexElement<To>) return {static_cast<Part<To>>(x.re), static_cast<Part<To>>(x.im)};
  if constexpr (!ComplexElement<To>) return static_cast<To>(x);
}

// Stores the first kBytes of v. Copying them from its address instead would make g++ keep v on the stack.
template <int kBytes, simd::Vector V>
VEK_INLINE void StoreFront(void* dst, V v) {
  if constexpr (kBytes == sizeof(V)) {
    simd::Store(dst, v);
  } else {
    using Unit = std::conditional_t<kBytes == 8, double, std::conditional_t<kBytes == 4, float, int16_t>>;
    simd::Store<Unit>(dst, simd::As<simd::Vec<Unit, sizeof(V) / kBytes>>(v)[0]);
  }
}

// kCount consecutive samples that fill 16 or 32 bytes, or one sample repeated over 16. Nothing here asks for any
// alignment, and the operators fuse nothing.
template <class T, int kCount>
struct Samples {
  static constexpr int kLanes = std::max<int>(kCount * sizeof(T), 16) / sizeof(Part<T>);
  using V = simd::Vec<Part<T>, kLanes>;

  V v;

  VEK_INLINE static Samples Repeat(T value) { return {simd::Repeat<V>(value)}; }

  // *src in every place.
  VEK_INLINE static Samples Broadcast(const T* src) {
    if constexpr (sizeof(T) < 16) {
      return Repeat(simd::Load<T>(src));
    } else {
      const auto one = simd::Load<simd::Vec<double, 2>>(src);
      if constexpr (kCount == 1) return {one};
      if constexpr (kCount == 2) return {simd::Join(one, one)};
    }
  }

  // Narrower data are widened, which is exact.
  template <class Data>
  VEK_INLINE static Samples Load(const Data* src) {
    if constexpr (std::same_as<Data, T>) {
      if constexpr (kCount == 1) return Broadcast(src);
      if constexpr (kCount > 1) return {simd::Load<V>(src)};
    } else if constexpr (kCount == 1) {
      return Repeat(Cast<T>(simd::Load<Data>(src)));
    } else {
      return {simd::Convert<Part<T>>(simd::Load<simd::Vec<Part<Data>, kLanes>>(src))};
    }
  }

  VEK_INLINE void Store(void* dst) const { StoreFront<kCount * sizeof(T)>(dst, v); }
  VEK_INLINE T First() const { return simd::Load<T>(&v); }

  // Sample kIndex in every place.
  template <int kIndex>
  VEK_INLINE Samples Spread() const {
    return {simd::Shuffle<kLanes, pattern::Repeated<kParts<T>, kIndex>>(v, v)};
  }

  VEK_INLINE friend Samples operator+(Samples a, Samples b) { return {a.v + b.v}; }
  VEK_INLINE friend Samples operator-(Samples a, Samples b) { return {a.v - b.v}; }
  VEK_INLINE friend Samples operator-(Samples a) { return {-a.v}; }
  VEK_INLINE friend Samples operator*(Samples a, Samples b) {
    if constexpr (!ComplexElement<T>) {
      return {a.v * b.v};
    } else {
      return {simd::SubAdd(simd::RealTwice(a.v) * b.v, simd::ImagTwice(a.v) * simd::SwapParts(b.v))};
    }
  }

  // a·b + c, every product fused into the sum.
  VEK_INLINE friend Samples MulAdd(Samples a, Samples b, Samples c) {
    if constexpr (!ComplexElement<T>) {
      return {simd::MulAdd(a.v, b.v, c.v)};
    } else {
      return {simd::MulAdd(simd::RealTwice(a.v), b.v, simd::MulAdd(simd::ImagTwice(a.v), simd::TimesI(b.v), c.v))};
    }
  }
};

template <class T>
using Value = Samples<T, 1>;

// array[index] as a sample in a register.
template <class T>
VEK_INLINE Value<T> ValueAt(const T* array, ptrdiff_t index) {
  return Value<T>::Load(array + index);
}

// The complex product in which the products by pivot.re are fused.
template <class S>
VEK_INLINE S FusedProduct(S pivot, S q) {
  return {simd::ComplexProduct(pivot.v, q.v)};
}

// The samples of `low` before kFirst, and those of `high` from there on.
template <int kFirst, class T, int kCount>
VEK_INLINE Samples<T, kCount> Splice(Samples<T, kCount> low, Samples<T, kCount> high) {
  constexpr int kLanes = Samples<T, kCount>::kLanes;
  return {simd::Shuffle<kLanes, pattern::Spliced<kLanes, kFirst * kParts<T>>>(low.v, high.v)};
}

}  // namespace vek::iir

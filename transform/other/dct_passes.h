// The loads, stores and loop of the cosine transforms' linear passes. Many of them pair element k with its mirror,
// N - k, and walk from both ends at once: lane i of a block holds k + i, and its mirror N - k - i.
//
// A pass is written once for V, a vector of parts or a single part; the blocks run on vectors and the rest on parts,
// with the same formula, so that the two give the same bits.
#pragma once

#include "simd/complex.h"
#include "simd/memory.h"
#include "simd/shuffle.h"

namespace vek::dct {

template <class V>
using Parts = simd::Split<V>;

// Calls body(k, V{}) for the blocks of [begin, end) and then body(k, T{}) for each element left.
template <class T, class Body>
VEK_INLINE void InBlocks(ptrdiff_t begin, ptrdiff_t end, Body body) {
  constexpr int kLanes = simd::kWidth<T>;
  ptrdiff_t k = begin;
  for (; k + kLanes <= end; k += kLanes) body(k, simd::Vec<T>{});
  for (; k < end; ++k) body(k, T{});
}

template <class V>
constexpr int kBlock = simd::kLanes<V>;

template <class V>
VEK_INLINE V Reversed(V v) {
  if constexpr (simd::Vector<V>) {
    return simd::Reverse(v);
  } else {
    return v;
  }
}

// Lanes i of p[i], and of p[-i].
template <class V, class T>
VEK_INLINE V Ahead(const T* p) {
  return simd::Load<V>(p);
}
template <class V, class T>
VEK_INLINE V Behind(const T* p) {
  return Reversed(simd::Load<V>(p - (kBlock<V> - 1)));
}
template <class V, class T>
VEK_INLINE void StoreAhead(T* p, V v) {
  simd::Store(p, v);
}
template <class V, class T>
VEK_INLINE void StoreBehind(T* p, V v) {
  simd::Store(p - (kBlock<V> - 1), Reversed(v));
}

// The same for complex elements, given as arrays of parts, whose parts come apart in the registers.
template <class V, class T>
VEK_INLINE Parts<V> ComplexAhead(const T* p) {
  if constexpr (simd::Vector<V>) {
    return simd::ToSplit(std::array{simd::Load<V>(p), simd::Load<V>(p + kBlock<V>)});
  } else {
    return {p[0], p[1]};
  }
}
template <class V, class T>
VEK_INLINE Parts<V> ComplexBehind(const T* p) {
  const Parts<V> z = ComplexAhead<V>(p - 2 * (kBlock<V> - 1));
  return {Reversed(z.re), Reversed(z.im)};
}
template <class V, class T>
VEK_INLINE void StoreComplexAhead(T* p, Parts<V> z) {
  if constexpr (simd::Vector<V>) {
    const auto halves = simd::ToInterleaved(z);
    simd::Store(p, halves[0]);
    simd::Store(p + kBlock<V>, halves[1]);
  } else {
    p[0] = z.re, p[1] = z.im;
  }
}
template <class V, class T>
VEK_INLINE void StoreComplexBehind(T* p, Parts<V> z) {
  StoreComplexAhead<V>(p - 2 * (kBlock<V> - 1), Parts<V>{Reversed(z.re), Reversed(z.im)});
}

}  // namespace vek::dct

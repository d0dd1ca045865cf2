// Conjugating arrays, for the rest of the library. A count of 0 does nothing.
#pragma once

#include "core/flip.h"
#include "simd/complex.h"
#include "simd/loop.h"
#include "simd/scale.h"

namespace vek {

struct ConjugateLanes {
  template <simd::Floating V>
  VEK_INLINE V operator()(V z) const {
    return simd::Conj(z);
  }
  // -im is ~im + 1, and that sum saturates.
  template <simd::Integer V>
  VEK_INLINE V operator()(V z) const {
    return simd::AddSaturated(z ^ simd::SplatComplex<V>(0, -1), simd::SplatComplex<V>(0, 1));
  }
};

// The arrays are the same or do not overlap. Two blocks a turn: the loop of four, 52 bytes, straddled two 64-byte
// lines of code and took a tenth longer at 100 elements than the same bytes within one line; two make 31 bytes.
template <ComplexElement T>
void Conjugate(const T* src, T* dst, ptrdiff_t count) {
  simd::MapEach<0, 2>(dst, count, ConjugateLanes{}, src);
}

// dst[n] = conj(src[count - 1 - n]). The arrays do not overlap.
template <ComplexElement T>
void ConjFlip(const T* src, T* dst, ptrdiff_t count) {
  MapReversed(src, dst, count, ConjugateLanes{});
}

}  // namespace vek

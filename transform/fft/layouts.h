// Three views of an array of complex points, each read and written a run at a time. Positions count points.
#pragma once

#include "simd/complex.h"
#include "simd/memory.h"
#include "transform/fft/direction.h"
#include "transform/fft/precision.h"

namespace vek::fft {

template <class T>
using Run = simd::Split<simd::Vec<std::remove_const_t<T>>>;

// Run after run, each as its real parts and then its imaginary parts. The data between passes and the twiddles lie so,
// because then no product needs a shuffle.
template <class T>
struct Runs {
  T* parts;

  VEK_INLINE Runs operator+(ptrdiff_t points) const { return {parts + 2 * points}; }
  VEK_INLINE Run<T> Load(ptrdiff_t at) const {
    using V = decltype(Run<T>::re);
    return {simd::LoadPinned<V>(parts + 2 * at), simd::LoadPinned<V>(parts + 2 * at + kRunLength<T>)};
  }
  VEK_INLINE void Store(ptrdiff_t at, Run<T> z) const {
    simd::Store(parts + 2 * at, z.re);
    simd::Store(parts + 2 * at + kRunLength<T>, z.im);
  }
};

// (re, im) pairs.
template <class T>
struct Interleaved {
  T* parts;

  VEK_INLINE Interleaved operator+(ptrdiff_t points) const { return {parts + 2 * points}; }
  VEK_INLINE void Store(ptrdiff_t at, Run<T> z) const {
    auto pairs = simd::ToInterleaved(z);
    Runs<T>{parts}.Store(at, {pairs[0], pairs[1]});
  }
};

// An array of real parts and one of imaginary parts.
template <class T>
struct SplitArrays {
  T *re, *im;

  VEK_INLINE SplitArrays operator+(ptrdiff_t points) const { return {re + points, im + points}; }
  VEK_INLINE Run<T> Load(ptrdiff_t at) const {
    using V = decltype(Run<T>::re);
    return {simd::LoadPinned<V>(re + at), simd::LoadPinned<V>(im + at)};
  }
  VEK_INLINE void Store(ptrdiff_t at, Run<T> z) const {
    simd::Store(re + at, z.re);
    simd::Store(im + at, z.im);
  }

  // The inverse transform is the forward one with the parts exchanged on both sides, operation for operation.
  template <Direction kDir>
  VEK_INLINE SplitArrays AsForward() const {
    return kDir == kForward ? *this : SplitArrays{im, re};
  }
};

}  // namespace vek::fft

// The DFT by its defining sum, for short lengths that do not factor. Nothing is scaled.
//
// `table` is the direct table of n. `work` is aligned to 16 bytes and holds n - 1 elements, complex or real as the data
// are. A destination is its source or lies apart from it.
#pragma once

#include "simd/element.h"
#include "transform/fft/direction.h"

namespace vek {

template <class T, Direction kDir>
void DftDirect(const Complex<T>* src, Complex<T>* dst, int n, const T* table, T* work);

template <class T, Direction kDir>
void DftDirectSplit(const T* srcRe, const T* srcIm, T* dstRe, T* dstIm, int n, const T* table, T* work);

// From n real samples to their spectrum in Perm order, or back.
template <class T, Direction kDir>
void DftDirectReal(const T* src, T* dst, int n, const T* table, T* work);

}  // namespace vek

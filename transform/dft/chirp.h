// The chirp-z (Bluestein) transform, for lengths with a large prime factor. T is float or double.
//
// Since jk = (j² + k² - (k - j)²)/2, the DFT of n points is a product by the chirp e^(-iπ·k²/n), a convolution with the
// chirp's conjugate, and the same product again. A nested plan convolves, at a convenient length m >= 2n - 1.
#pragma once

#include <cstdint>

#include "core/record_layout.h"
#include "simd/element.h"
#include "transform/dft/plan.h"
#include "transform/dft/setup.h"
#include "transform/fft/direction.h"

namespace vek {

// What n points add to a plan's sizes.
template <class T>
VekResult DftBluesteinGetSize(int n, PlanSizes* sizes);

// Completes a plan of length n or 2n, whose roots of unity are given.
template <class T>
VekResult DftBluesteinInit(DftPlan<T>& plan, int n, const Complex<T>* roots, RecordLayout& tables,
                           RecordLayout& scratch);

// The computations scale nothing. `work` is aligned to 64 bytes, and a destination may be its source. They cannot fail:
// the nested transform's one error is a missing work buffer.

template <class T>
void DftBluesteinComplex(const DftPlan<T>& plan, const Complex<T>* src, Complex<T>* dst, int n, Direction direction,
                         uint8_t* work);

template <class T>
void DftBluesteinSplit(const DftPlan<T>& plan, const T* srcRe, const T* srcIm, T* dstRe, T* dstIm, Direction direction,
                       uint8_t* work);

// From an odd number of real samples to their spectrum in Pack order, and back.
template <class T>
void DftBluesteinRealFwd(const DftPlan<T>& plan, const T* src, T* dst, uint8_t* work);
template <class T>
void DftBluesteinRealInv(const DftPlan<T>& plan, const T* src, T* dst, uint8_t* work);

}  // namespace vek

// The mixed-radix DFT: its tables and its drivers. T is float or double.
#pragma once

#include <cstdint>

#include "core/record_layout.h"
#include "simd/element.h"
#include "transform/dft/plan.h"
#include "transform/fft/direction.h"

namespace vek {

// Completes a plan of n points after DftChooseFactors, once: orders and fills its stages, sets workBytes, and takes its
// tables from layout. rootsLength is a multiple of n. Over a layout that only counts, roots is not read.
template <class T>
void DftMixedPlanBuild(DftPlan<T>& plan, int n, const Complex<T>* roots, int rootsLength, RecordLayout& layout);

// The same on a scratch header, without tables: of the header it reads only what DftChooseFactors wrote, so that need
// not be cleared. Returns the bytes that the tables take, a multiple of 64.
template <class T>
int64_t DftMixedPlanSize(DftPlan<T>& header, int n);

// The drivers scale nothing. `work` is aligned to 64 bytes and has workBytes - 64 from there. A destination is its
// source or lies apart from it.

template <class T, Direction kDir>
void DftMixed(const DftPlan<T>& plan, const Complex<T>* src, Complex<T>* dst, uint8_t* work);

template <class T, Direction kDir>
void DftMixedSplit(const DftPlan<T>& plan, const T* srcRe, const T* srcIm, T* dstRe, T* dstIm, uint8_t* work);

// From an odd number of real samples to their spectrum in Pack order, or back. The plan has oddReal set.
template <class T, Direction kDir>
void DftRealMixed(const DftPlan<T>& plan, const T* src, T* dst, uint8_t* work);

}  // namespace vek

// Running a DFT plan, by whichever method it holds, and scaling as it asks.
//
// A destination is its source or lies apart from it, and the plan is of the driver's kind. The one error is
// vekResultNullPointer, for a null work buffer where the plan asks for one. The buffer need not be aligned.
#pragma once

#include <cstdint>

#include "simd/element.h"
#include "transform/dft/plan.h"
#include "transform/fft/direction.h"
#include "transform/fft/real_format.h"

namespace vek {

template <class T, Direction kDir>
VekResult DftComplex(const Complex<T>* src, Complex<T>* dst, const DftPlan<T>* plan, uint8_t* work);

template <class T, Direction kDir>
VekResult DftSplit(const T* srcRe, const T* srcIm, T* dstRe, T* dstIm, const DftPlan<T>* plan, uint8_t* work);

// From n real samples to their spectrum in kFormat, and back.
template <class T, RealFormat kFormat>
VekResult DftFwdReal(const T* src, T* dst, const DftPlan<T>* plan, uint8_t* work);
template <class T, RealFormat kFormat>
VekResult DftInvReal(const T* src, T* dst, const DftPlan<T>* plan, uint8_t* work);

}  // namespace vek

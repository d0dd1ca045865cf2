// Running a plan. A destination is its source or lies apart from it, and the plan is of the driver's kind. The one
// error is vekResultNullPointer, for a null work buffer where the plan asks for one.
#pragma once

#include <cstdint>

#include "simd/element.h"
#include "transform/fft/direction.h"
#include "transform/fft/plan.h"
#include "transform/fft/real_format.h"

namespace vek {

template <class T, Direction kDir>
VekResult FftComplex(const Complex<T>* src, Complex<T>* dst, const FftPlan<T>* plan, uint8_t* work);

template <class T, Direction kDir>
VekResult FftSplit(const T* srcRe, const T* srcIm, T* dstRe, T* dstIm, const FftPlan<T>* plan, uint8_t* work);

// From n real samples to their spectrum in kFormat, and back.
template <class T, RealFormat kFormat>
VekResult FftFwdReal(const T* src, T* dst, const FftPlan<T>* plan, uint8_t* work);
template <class T, RealFormat kFormat>
VekResult FftInvReal(const T* src, T* dst, const FftPlan<T>* plan, uint8_t* work);

}  // namespace vek

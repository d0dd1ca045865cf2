// Transforms beyond the caches; large_plan.h says how they are taken apart. They apply the plan's scaling. order is
// that of the complex transform, which for a real plan is one below the plan's.
#pragma once

#include "transform/fft/layouts.h"
#include "transform/fft/plan.h"

namespace vek::fft {

template <class T, Direction kDir>
void FftLarge(const FftPlan<T>& plan, const Complex<T>* src, Complex<T>* dst, int order, T* work);

// The forward transform; see SplitArrays::AsForward for the inverse.
template <class T>
void FftLargeSplit(const FftPlan<T>& plan, SplitArrays<const T> src, SplitArrays<T> dst, bool scaled, T* work);

}  // namespace vek::fft

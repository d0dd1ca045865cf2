// Whole transforms that stay in the caches: a decimation in time by the passes of pass_plan.h, unscaled.
//
// The tables are those of n points. The work area holds n points and is aligned to 32 bytes. No result depends on the
// alignment of an array or on whether the call is in place.
#pragma once

#include <cstddef>
#include <cstdint>

#include "transform/fft/direction.h"
#include "transform/fft/layouts.h"

namespace vek::fft {

// From 64 points in single precision and 128 in double. An aligned destination that is not the source serves as the
// work area, which may then be null.
template <class T, Direction kDir>
void FftInCache(const Complex<T>* src, Complex<T>* dst, ptrdiff_t n, const T* twiddles, const uint32_t* bitRev,
                T* work);

// The forward transform; see SplitArrays::AsForward for the inverse. Sources and destinations may overlap in any way.
template <class T>
void FftInCacheSplit(SplitArrays<const T> src, SplitArrays<T> dst, ptrdiff_t n, const T* twiddles,
                     const uint32_t* bitRev, T* work);

// Any other value stands for kRuns.
enum class ResultLayout : int32_t { kRuns = 0, kInterleaved = 1 };

// The rows of a large transform: in place, from bit-reversed order, for more points than one block. An aligned row
// needs no work area.
template <class T, Direction kDir>
void FftLargeSub(Complex<T>* data, ptrdiff_t n, const T* twiddles, T* work, ResultLayout layout);

template <class T>
void FftLargeSubSplit(SplitArrays<T> data, ptrdiff_t n, const T* twiddles, T* work);

}  // namespace vek::fft

// A transform of n real samples is one of m = n/2 complex points, the samples taken in pairs, and a step that turns
// slots k and m - k of its spectrum into those of the real spectrum, or back. Slot 0 is left to the caller.
#pragma once

#include <cstddef>
#include <cstdint>

#include "transform/fft/direction.h"
#include "transform/fft/tables.h"

namespace vek::fft {

// A step's table has an entry for each k from 1 to n/4. For long transforms it has 8 KB of those, and then the coarse
// roots by which the step multiplies them.
template <class T>
inline constexpr ptrdiff_t kFineEntries = 8192 / (2 * sizeof(T));

template <class T>
constexpr ptrdiff_t RealTableEntries(int order) {
  const ptrdiff_t pairs = PointCount(order) / 4;
  return order < Precision<T>::kTwoLevelRealOrder ? pairs : kFineEntries<T> + pairs / kFineEntries<T>;
}

// For 2^order samples, from order 5. Returns the first multiple of 64 after the table.
template <class T, Direction kDir>
T* FftRealTwiddleBuild(int order, SineTable<T> sines, T* out);

template <class T>
void FftRealFwdPostStep(T* data, ptrdiff_t m, const T* table);

// src may be dst.
template <class T>
void FftRealInvPreStep(const T* src, T* dst, ptrdiff_t m, const T* table);

}  // namespace vek::fft

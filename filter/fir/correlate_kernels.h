// Direct correlation, for float, double, Vek32fc and Vek64fc. dst overlaps no source.
#pragma once

#include <cstddef>

namespace vek::fir {

// dst[i] = sum of conj(src1[k])·src2[k + lowLag + i] for i < count. The vectors overlap at all of these lags.
template <class T>
void CrossCorrDirect(const T* src1, ptrdiff_t len1, const T* src2, ptrdiff_t len2, T* dst, ptrdiff_t count,
                     ptrdiff_t lowLag);

// dst[i] = sum of conj(src[k])·src[k + i] for i < count <= len.
template <class T>
void AutoCorrDirect(const T* src, ptrdiff_t len, T* dst, ptrdiff_t count);

}  // namespace vek::fir

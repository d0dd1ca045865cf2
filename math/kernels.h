// The kernels that serve more than one file, and the alternatives that no export uses. None checks its arguments.
#pragma once

#include <cstddef>

#include "veks/types.h"

namespace vek {

// veksSqrt_64f; returns whether an element was negative.
bool SqrtKernel_64f(const double* src, double* dst, ptrdiff_t len);

// veksSqrt_32f_I; returns whether an element was negative.
bool SqrtInPlaceKernel_32f(float* srcDst, ptrdiff_t len);

// ln(src)·2^shift in single precision, rounded in the caller's mode and saturated; the lowest T where src < 1. For
// int16_t and int32_t, and 0 < shift <= 32. The last bit depends on len and on the addresses.
template <class T>
void LnSfsKernel(const T* src, T* dst, ptrdiff_t len, int shift);

// What the first element without a logarithm was.
enum LnCode { kLnAllPositive = 0, kLnMetZero = 2, kLnMetNegative = 4 };

// ln(src), within about 4e-16·(1 + |log2(src)|). -0 counts as negative.
LnCode LnKernelUnused_64f(const double* src, double* dst, ptrdiff_t len);

// Complex squares with every product rounded.
void SqrKernelUnused_32fc(const Vek32fc* src, Vek32fc* dst, ptrdiff_t len);
void SqrKernelUnused_64fc(const Vek64fc* src, Vek64fc* dst, ptrdiff_t len);

// Magnitudes by one Newton step.
void MagnitudeKernelUnused_32fc(const Vek32fc* src, float* dst, ptrdiff_t len);

}  // namespace vek

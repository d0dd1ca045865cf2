/* The running median filter. */
#ifndef VEKS_MEDIAN_H
#define VEKS_MEDIAN_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

/* The size of the work buffer, which needs no alignment. Returns vekResultNullPointer, vekResultBadMaskSize for a mask
 * below 1, vekResultBadElementType for a type that has no filter below, or vekResultSizeOverflow, in that order; or the
 * warning vekResultEvenMaskReduced, with the size. */
VekResult veksFilterMedianGetBufferSize(int maskSize, VekElementType type, int* bufferSize);

/* FilterMedian: dst[n] is the median of src[n - maskSize + 1] to src[n]. The window ends at n, so the output lags by
 * half the mask. An even mask is made one shorter, with the warning vekResultEvenMaskReduced. A window that holds a NaN
 * gives one of its samples; no other window is affected.
 *
 * Floating-point samples compare as the caller's mode reads them (under denormals-are-zero a subnormal ties with the
 * zeros), and every output is one of its window's samples, bit for bit: a subnormal unchanged, a zero with its sign.
 *
 * Masks up to 9 are much the fastest. A larger mask keeps its window sorted, and each sample searches and shifts it, so
 * that a call on random data takes time in proportion to len * maskSize: from masks of 1001 up, about 0.6 ns a sample
 * and mask element for 32f and 64f and 0.4 ns for 8u and 16s (3 ns at a mask of 11), on one core of the AMD EPYC
 * without AVX-512 that the README's Speed section describes, from g++; from clang, mostly 0.3 to 0.5 ns. In 32f from
 * g++, a mask of 2^21 - 1 so took 0.44 to 0.50 s at len 150, most of it to sort the window that dlySrc gives, and would
 * take about 22 minutes at len 2^20.
 *
 * A delay line is the maskSize - 1 inputs before a block, oldest first, counted after the mask is made odd. dlySrc
 * supplies them; null stands for copies of src[0]. dlyDst, unless null, receives those for the next block, and may be
 * dlySrc. dst may be src.
 *
 * Returns vekResultNullPointer for src or dst, vekResultBadLength, vekResultBadMaskSize for a mask below 1, and then
 * vekResultNullPointer for the buffer, which every mask requires. */
VekResult veksFilterMedian_8u(const uint8_t* src, uint8_t* dst, int len, int maskSize, const uint8_t* dlySrc,
                              uint8_t* dlyDst, uint8_t* buffer);
VekResult veksFilterMedian_16s(const int16_t* src, int16_t* dst, int len, int maskSize, const int16_t* dlySrc,
                               int16_t* dlyDst, uint8_t* buffer);
VekResult veksFilterMedian_32s(const int32_t* src, int32_t* dst, int len, int maskSize, const int32_t* dlySrc,
                               int32_t* dlyDst, uint8_t* buffer);
VekResult veksFilterMedian_32f(const float* src, float* dst, int len, int maskSize, const float* dlySrc, float* dlyDst,
                               uint8_t* buffer);
VekResult veksFilterMedian_64f(const double* src, double* dst, int len, int maskSize, const double* dlySrc,
                               double* dlyDst, uint8_t* buffer);
VekResult veksFilterMedian_8u_I(uint8_t* srcDst, int len, int maskSize, const uint8_t* dlySrc, uint8_t* dlyDst,
                                uint8_t* buffer);
VekResult veksFilterMedian_16s_I(int16_t* srcDst, int len, int maskSize, const int16_t* dlySrc, int16_t* dlyDst,
                                 uint8_t* buffer);
VekResult veksFilterMedian_32s_I(int32_t* srcDst, int len, int maskSize, const int32_t* dlySrc, int32_t* dlyDst,
                                 uint8_t* buffer);
VekResult veksFilterMedian_32f_I(float* srcDst, int len, int maskSize, const float* dlySrc, float* dlyDst,
                                 uint8_t* buffer);
VekResult veksFilterMedian_64f_I(double* srcDst, int len, int maskSize, const double* dlySrc, double* dlyDst,
                                 uint8_t* buffer);

VEK_END_DECLARATIONS

#endif

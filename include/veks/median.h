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
 * half the mask. An even mask is made one shorter, with the warning vekResultEvenMaskReduced. Masks up to 9 are much
 * the fastest. A window that holds a NaN gives one of its samples; no other window is affected.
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

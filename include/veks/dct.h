/* Orthonormal discrete cosine transforms of N real values: the forward is of type II, the inverse of type III.
 *
 *   forward   X[k] = s(k) * sum over n of x[n] * cos(pi * (2n + 1) * k / (2N))
 *   inverse   x[n] = sum over k of s(k) * X[k] * cos(pi * (2n + 1) * k / (2N))
 *
 * with s(0) = 1/sqrt(N) and s(k) = sqrt(2/N) otherwise, so that each undoes the other.
 *
 * Ask for the sizes, build a setup for one direction in memory of your own, and transform as often as you like:
 *
 *   veksDCTFwdGetSize_32f(len, vekHintDefault, &specSize, &initSize, &workSize);
 *   veksDCTFwdInit_32f(&setup, len, vekHintDefault, specMem, initMem);
 *   veksDCTFwd_32f(src, dst, setup, work);
 *
 * None of the three areas need be aligned. The setup points into itself, so it cannot be moved or copied; initMem is
 * needed only during Init. A transform only reads its setup, and writes its work buffer, which holds nothing between
 * calls.
 *
 * How a length is computed: 1, 2, 4 and 8 by straight-line code; other short lengths (up to 35 in single precision,
 * 45 in double) by their sums; other powers of two through a real FFT of N points; the rest through one complex DFT
 * of N/2 (even N) or N (odd N) points, made a convolution of a power-of-two length m, at least twice as long. */
#ifndef VEKS_DCT_H
#define VEKS_DCT_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

typedef struct VekDctSetup VekDctSetup;

/* The bytes of setup memory, init buffer and work buffer for this length, with room to align each. Both directions
 * need the same. The hint changes nothing.
 *
 * Errors, in this order: vekResultBadLength below 1; vekResultNullPointer; vekResultBadLength for a power of two
 * above 2^26 (double) or 2^27 (single), and for other lengths from 2^24 (double) or 2^25 (single) on;
 * vekResultSizeOverflow for a size above INT_MAX. */
VekResult veksDCTFwdGetSize_32f(int len, VekHint hint, int* specSize, int* initSize, int* workSize);
VekResult veksDCTInvGetSize_32f(int len, VekHint hint, int* specSize, int* initSize, int* workSize);
VekResult veksDCTFwdGetSize_64f(int len, VekHint hint, int* specSize, int* initSize, int* workSize);
VekResult veksDCTInvGetSize_64f(int len, VekHint hint, int* specSize, int* initSize, int* workSize);

/* Builds a setup in specMem and stores its address, a little way in, to *setup. initMem may be null if its size is 0.
 * Init takes lengths that are not powers of two up to twice the size query's limit, in memory sized by other means.
 *
 * Errors, in this order: vekResultBadLength below 1; vekResultNullPointer for setup or specMem; vekResultBadLength
 * above the limits; vekResultNullPointer for a missing initMem; then any error of the FFT that Init builds. The first
 * two write nothing, so memory that held a setup still holds it; after a later error the memory holds no setup, and
 * the transforms refuse it. */
VekResult veksDCTFwdInit_32f(VekDctSetup** setup, int len, VekHint hint, uint8_t* specMem, uint8_t* initMem);
VekResult veksDCTInvInit_32f(VekDctSetup** setup, int len, VekHint hint, uint8_t* specMem, uint8_t* initMem);
VekResult veksDCTFwdInit_64f(VekDctSetup** setup, int len, VekHint hint, uint8_t* specMem, uint8_t* initMem);
VekResult veksDCTInvInit_64f(VekDctSetup** setup, int len, VekHint hint, uint8_t* specMem, uint8_t* initMem);

/* The transforms of N values. dst may be src; the in-place forms are those with src = dst. work may be null for N = 1,
 * 2, 4 and 8.
 *
 * Errors, in this order: vekResultNullPointer for setup, src or dst; vekResultRecordMismatch for a setup of another
 * direction or precision; vekResultNullPointer for a missing work buffer. */
VekResult veksDCTFwd_32f(const float* src, float* dst, const VekDctSetup* setup, uint8_t* work);
VekResult veksDCTInv_32f(const float* src, float* dst, const VekDctSetup* setup, uint8_t* work);
VekResult veksDCTFwd_64f(const double* src, double* dst, const VekDctSetup* setup, uint8_t* work);
VekResult veksDCTInv_64f(const double* src, double* dst, const VekDctSetup* setup, uint8_t* work);
VekResult veksDCTFwd_32f_I(float* srcDst, const VekDctSetup* setup, uint8_t* work);
VekResult veksDCTInv_32f_I(float* srcDst, const VekDctSetup* setup, uint8_t* work);
VekResult veksDCTFwd_64f_I(double* srcDst, const VekDctSetup* setup, uint8_t* work);
VekResult veksDCTInv_64f_I(double* srcDst, const VekDctSetup* setup, uint8_t* work);

VEK_END_DECLARATIONS

#endif

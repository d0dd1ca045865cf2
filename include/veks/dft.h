/* Discrete Fourier transforms of any length N.
 *
 * The formulas, the scaling and the six kinds of setup are those of veks/fft.h. Every length takes O(N log N) time;
 * those whose prime factors are 13 or less are the fastest.
 *
 * Here the setup is the caller's block itself. Pass the same address, aligned or not, to Init and to every transform:
 *
 *   veksDFTGetSize_R_32f(length, vekFftScaleNone, vekHintDefault, &specSize, &initSize, &workSize);
 *   VekDftSetup* setup = (VekDftSetup*)veksMalloc_8u(specSize);
 *   veksDFTInit_R_32f(length, vekFftScaleNone, vekHintDefault, setup, initMem);
 *   veksDFTFwd_RToCCS_32f(src, dst, setup, work);
 *
 * A transform only reads its setup, and writes its work buffer, which holds nothing between calls. */
#ifndef VEKS_DFT_H
#define VEKS_DFT_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

typedef struct VekDftSetup VekDftSetup;

/* The bytes of setup memory, init buffer and work buffer for this length and flag. The hint changes nothing.
 *
 * Errors, in this order: vekResultNullPointer; vekResultBadLength below 1, or above 2^26 - 1 and not a power of two;
 * vekResultBadScalingFlag. Two more write the sizes 64, 0 and 0:
 *   vekResultTransformFailure   a power of two beyond the limits of veksFFTGetSize, or in double precision a length
 *                               from 2^25 up with a large prime factor, unless it is real and even
 *   vekResultSizeOverflow       a size above INT_MAX, which lengths with a large prime factor reach from about 19.6
 *                               million points in double precision, and 39.1 million in single */
VekResult veksDFTGetSize_C_32fc(int length, int flag, VekHint hint, int* specSize, int* initSize, int* workSize);
VekResult veksDFTGetSize_C_64fc(int length, int flag, VekHint hint, int* specSize, int* initSize, int* workSize);
VekResult veksDFTGetSize_C_32f(int length, int flag, VekHint hint, int* specSize, int* initSize, int* workSize);
VekResult veksDFTGetSize_C_64f(int length, int flag, VekHint hint, int* specSize, int* initSize, int* workSize);
VekResult veksDFTGetSize_R_32f(int length, int flag, VekHint hint, int* specSize, int* initSize, int* workSize);
VekResult veksDFTGetSize_R_64f(int length, int flag, VekHint hint, int* specSize, int* initSize, int* workSize);

/* Builds a setup. It points into itself, so it cannot be moved or copied. initMem is needed only during the call, and
 * may be null if its size is 0.
 *
 * Errors, in this order: vekResultNullPointer for setup; vekResultBadLength as above; whatever the size query refuses
 * for this length and flag (vekResultBadScalingFlag, vekResultTransformFailure, vekResultSizeOverflow), before anything
 * is written; vekResultNullPointer for a missing initMem, after which the memory has been written and must not be
 * used as a setup. */
VekResult veksDFTInit_C_32fc(int length, int flag, VekHint hint, VekDftSetup* setup, uint8_t* initMem);
VekResult veksDFTInit_C_64fc(int length, int flag, VekHint hint, VekDftSetup* setup, uint8_t* initMem);
VekResult veksDFTInit_C_32f(int length, int flag, VekHint hint, VekDftSetup* setup, uint8_t* initMem);
VekResult veksDFTInit_C_64f(int length, int flag, VekHint hint, VekDftSetup* setup, uint8_t* initMem);
VekResult veksDFTInit_R_32f(int length, int flag, VekHint hint, VekDftSetup* setup, uint8_t* initMem);
VekResult veksDFTInit_R_64f(int length, int flag, VekHint hint, VekDftSetup* setup, uint8_t* initMem);

/* The transforms. A destination may be its source, but must not overlap it in any other way.
 *
 * Errors, in this order: vekResultNullPointer for setup; vekResultRecordMismatch for a setup of another kind;
 * vekResultNullPointer for an array, or for work, which may be null if its size is 0. The record, and its identifier,
 * begin at the first multiple of 64 bytes at or after the address passed, so the check reads the identifier up to 63
 * bytes beyond that address: a shorter block of another kind, at the end of readable memory, can fault where it would
 * be refused. */

/* Interleaved complex: N elements to N elements. */
VekResult veksDFTFwd_CToC_32fc(const Vek32fc* src, Vek32fc* dst, const VekDftSetup* setup, uint8_t* work);
VekResult veksDFTFwd_CToC_64fc(const Vek64fc* src, Vek64fc* dst, const VekDftSetup* setup, uint8_t* work);
VekResult veksDFTInv_CToC_32fc(const Vek32fc* src, Vek32fc* dst, const VekDftSetup* setup, uint8_t* work);
VekResult veksDFTInv_CToC_64fc(const Vek64fc* src, Vek64fc* dst, const VekDftSetup* setup, uint8_t* work);

/* Split complex: each array has N values. */
VekResult veksDFTFwd_CToC_32f(const float* srcRe, const float* srcIm, float* dstRe, float* dstIm,
                              const VekDftSetup* setup, uint8_t* work);
VekResult veksDFTFwd_CToC_64f(const double* srcRe, const double* srcIm, double* dstRe, double* dstIm,
                              const VekDftSetup* setup, uint8_t* work);
VekResult veksDFTInv_CToC_32f(const float* srcRe, const float* srcIm, float* dstRe, float* dstIm,
                              const VekDftSetup* setup, uint8_t* work);
VekResult veksDFTInv_CToC_64f(const double* srcRe, const double* srcIm, double* dstRe, double* dstIm,
                              const VekDftSetup* setup, uint8_t* work);

/* Real forward: N samples to the half of their spectrum that decides the rest, X[k] = Rk + i*Ik, in one of three
 * layouts. With h = N/2, rounded down:
 *          even N                                odd N
 *   CCS    R0 0 R1 I1 ... Rh 0  (N + 2 values)   R0 0 R1 I1 ... Rh Ih  (N + 1 values)
 *   Pack   R0 R1 I1 ... Rh      (N values)       R0 R1 I1 ... Rh Ih    (N values)
 *   Perm   R0 Rh R1 I1 ...      (N values)       the same as Pack */
VekResult veksDFTFwd_RToCCS_32f(const float* src, float* dst, const VekDftSetup* setup, uint8_t* work);
VekResult veksDFTFwd_RToCCS_64f(const double* src, double* dst, const VekDftSetup* setup, uint8_t* work);
VekResult veksDFTFwd_RToPack_32f(const float* src, float* dst, const VekDftSetup* setup, uint8_t* work);
VekResult veksDFTFwd_RToPack_64f(const double* src, double* dst, const VekDftSetup* setup, uint8_t* work);
VekResult veksDFTFwd_RToPerm_32f(const float* src, float* dst, const VekDftSetup* setup, uint8_t* work);
VekResult veksDFTFwd_RToPerm_64f(const double* src, double* dst, const VekDftSetup* setup, uint8_t* work);

/* Real inverse: from one of those layouts to N samples. The zeros of CCS are ignored. */
VekResult veksDFTInv_CCSToR_32f(const float* src, float* dst, const VekDftSetup* setup, uint8_t* work);
VekResult veksDFTInv_CCSToR_64f(const double* src, double* dst, const VekDftSetup* setup, uint8_t* work);
VekResult veksDFTInv_PackToR_32f(const float* src, float* dst, const VekDftSetup* setup, uint8_t* work);
VekResult veksDFTInv_PackToR_64f(const double* src, double* dst, const VekDftSetup* setup, uint8_t* work);
VekResult veksDFTInv_PermToR_32f(const float* src, float* dst, const VekDftSetup* setup, uint8_t* work);
VekResult veksDFTInv_PermToR_64f(const double* src, double* dst, const VekDftSetup* setup, uint8_t* work);

VEK_END_DECLARATIONS

#endif

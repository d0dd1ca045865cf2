/* Fast Fourier transforms of N = 2^order points. For any other length, see veks/dft.h.
 *
 *   forward   X[k] = sum over n of x[n] * exp(-2*pi*i*n*k/N)
 *   inverse   x[n] = sum over k of X[k] * exp(+2*pi*i*n*k/N)
 *
 * Both are in natural order, and are then scaled as the setup's flag, a VekFftScaling, says.
 *
 * The scaling follows the sums: a scaled transform forms the unscaled one in the precision of its data and multiplies
 * it by 1/N or 1/sqrt(N) after (the transforms of up to 64 points may do so sooner). So it overflows where the
 * unscaled transform would, far above where its scaled results would. No unscaled output, and no sum on the way to
 * it, exceeds S, the sum over the input of |re| + |im|, counting a real inverse's half spectrum twice: where S lies
 * below the largest finite value (about 3.4e38 in single precision, 1.8e308 in double), every output is finite.
 * Beyond it an output may be infinite or NaN however small its scaled value: forward by 1/N, 1000 single-precision
 * complex elements of 2^126 all give NaN. Scale such data down first (veksMulC), and transform with vekFftScaleNone.
 *
 * There are six kinds of setup, each for both directions of the transforms with its type code:
 *   C_32fc, C_64fc   complex, interleaved
 *   C_32f, C_64f     complex, with the real and the imaginary parts in two arrays
 *   R_32f, R_64f     real
 *
 * Ask for the sizes, build a setup in memory of your own, and transform as often as you like:
 *
 *   veksFFTGetSize_C_32fc(order, vekFftScaleInvByN, vekHintDefault, &specSize, &initSize, &workSize);
 *   veksFFTInit_C_32fc(&setup, order, vekFftScaleInvByN, vekHintDefault, specMem, initMem);
 *   veksFFTFwd_CToC_32fc(src, dst, setup, work);
 *
 * None of the three areas need be aligned. A transform only reads its setup, and writes its work buffer, which holds
 * nothing between calls. */
#ifndef VEKS_FFT_H
#define VEKS_FFT_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

typedef struct VekFftSetup VekFftSetup;

/* The bytes of setup memory, init buffer and work buffer for this order and flag. The hint changes nothing.
 *
 * Errors, in this order: vekResultBadFftOrder outside 0 to 30; vekResultNullPointer; vekResultBadFftOrder above 28 in
 * single precision or 27 in double (the real kinds answer for one order more, which their Init refuses);
 * vekResultBadScalingFlag. */
VekResult veksFFTGetSize_C_32fc(int order, int flag, VekHint hint, int* specSize, int* initSize, int* workSize);
VekResult veksFFTGetSize_C_64fc(int order, int flag, VekHint hint, int* specSize, int* initSize, int* workSize);
VekResult veksFFTGetSize_C_32f(int order, int flag, VekHint hint, int* specSize, int* initSize, int* workSize);
VekResult veksFFTGetSize_C_64f(int order, int flag, VekHint hint, int* specSize, int* initSize, int* workSize);
VekResult veksFFTGetSize_R_32f(int order, int flag, VekHint hint, int* specSize, int* initSize, int* workSize);
VekResult veksFFTGetSize_R_64f(int order, int flag, VekHint hint, int* specSize, int* initSize, int* workSize);

/* Builds a setup in specMem and stores its address, a little way in, to *setupOut. The setup points into itself, so it
 * cannot be moved or copied. initMem is needed only during the call, and may be null if its size is 0.
 *
 * Errors, in this order: vekResultNullPointer for setupOut; vekResultBadFftOrder outside 0 to 28 in single precision
 * or 0 to 27 in double; vekResultNullPointer for specMem; whatever the size query refuses for this order and flag,
 * such as vekResultBadScalingFlag, before anything is written; vekResultNullPointer for a missing initMem, after which
 * specMem has been written and must not be used as a setup. */
VekResult veksFFTInit_C_32fc(VekFftSetup** setupOut, int order, int flag, VekHint hint, uint8_t* specMem,
                             uint8_t* initMem);
VekResult veksFFTInit_C_64fc(VekFftSetup** setupOut, int order, int flag, VekHint hint, uint8_t* specMem,
                             uint8_t* initMem);
VekResult veksFFTInit_C_32f(VekFftSetup** setupOut, int order, int flag, VekHint hint, uint8_t* specMem,
                            uint8_t* initMem);
VekResult veksFFTInit_C_64f(VekFftSetup** setupOut, int order, int flag, VekHint hint, uint8_t* specMem,
                            uint8_t* initMem);
VekResult veksFFTInit_R_32f(VekFftSetup** setupOut, int order, int flag, VekHint hint, uint8_t* specMem,
                            uint8_t* initMem);
VekResult veksFFTInit_R_64f(VekFftSetup** setupOut, int order, int flag, VekHint hint, uint8_t* specMem,
                            uint8_t* initMem);

/* The transforms. A destination may be its source, but must not overlap it in any other way.
 *
 * Errors, in this order: vekResultNullPointer for setup; vekResultRecordMismatch for a setup of another kind;
 * vekResultNullPointer for an array, or for work. Work may be null where its size is 0, and in the real transforms up
 * to order 7, which need none although the size query reports some from order 6 on. The in-place forms with one array
 * test that before the kind. */

/* Interleaved complex: N elements to N elements. */
VekResult veksFFTFwd_CToC_32fc(const Vek32fc* src, Vek32fc* dst, const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTFwd_CToC_64fc(const Vek64fc* src, Vek64fc* dst, const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTFwd_CToC_32fc_I(Vek32fc* srcDst, const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTFwd_CToC_64fc_I(Vek64fc* srcDst, const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTInv_CToC_32fc(const Vek32fc* src, Vek32fc* dst, const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTInv_CToC_64fc(const Vek64fc* src, Vek64fc* dst, const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTInv_CToC_32fc_I(Vek32fc* srcDst, const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTInv_CToC_64fc_I(Vek64fc* srcDst, const VekFftSetup* setup, uint8_t* work);

/* Split complex: each array has N values. */
VekResult veksFFTFwd_CToC_32f(const float* srcRe, const float* srcIm, float* dstRe, float* dstIm,
                              const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTFwd_CToC_64f(const double* srcRe, const double* srcIm, double* dstRe, double* dstIm,
                              const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTFwd_CToC_32f_I(float* srcDstRe, float* srcDstIm, const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTFwd_CToC_64f_I(double* srcDstRe, double* srcDstIm, const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTInv_CToC_32f(const float* srcRe, const float* srcIm, float* dstRe, float* dstIm,
                              const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTInv_CToC_64f(const double* srcRe, const double* srcIm, double* dstRe, double* dstIm,
                              const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTInv_CToC_32f_I(float* srcDstRe, float* srcDstIm, const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTInv_CToC_64f_I(double* srcDstRe, double* srcDstIm, const VekFftSetup* setup, uint8_t* work);

/* Real forward: N samples to the half of their spectrum that decides the rest, X[k] = Rk + i*Ik, in one of three
 * layouts. With h = N/2:
 *   CCS    R0 0 R1 I1 ... R(h-1) I(h-1) Rh 0    N + 2 values, in place too; for N = 1, R0 0
 *   Pack   R0 R1 I1 ... R(h-1) I(h-1) Rh        N values
 *   Perm   R0 Rh R1 I1 ... R(h-1) I(h-1)        N values */
VekResult veksFFTFwd_RToCCS_32f(const float* src, float* dst, const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTFwd_RToCCS_64f(const double* src, double* dst, const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTFwd_RToCCS_32f_I(float* srcDst, const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTFwd_RToCCS_64f_I(double* srcDst, const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTFwd_RToPack_32f(const float* src, float* dst, const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTFwd_RToPack_64f(const double* src, double* dst, const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTFwd_RToPack_32f_I(float* srcDst, const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTFwd_RToPack_64f_I(double* srcDst, const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTFwd_RToPerm_32f(const float* src, float* dst, const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTFwd_RToPerm_64f(const double* src, double* dst, const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTFwd_RToPerm_32f_I(float* srcDst, const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTFwd_RToPerm_64f_I(double* srcDst, const VekFftSetup* setup, uint8_t* work);

/* Real inverse: from one of those layouts to N samples. The two zeros of CCS are ignored. */
VekResult veksFFTInv_CCSToR_32f(const float* src, float* dst, const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTInv_CCSToR_64f(const double* src, double* dst, const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTInv_CCSToR_32f_I(float* srcDst, const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTInv_CCSToR_64f_I(double* srcDst, const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTInv_PackToR_32f(const float* src, float* dst, const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTInv_PackToR_64f(const double* src, double* dst, const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTInv_PackToR_32f_I(float* srcDst, const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTInv_PackToR_64f_I(double* srcDst, const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTInv_PermToR_32f(const float* src, float* dst, const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTInv_PermToR_64f(const double* src, double* dst, const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTInv_PermToR_32f_I(float* srcDst, const VekFftSetup* setup, uint8_t* work);
VekResult veksFFTInv_PermToR_64f_I(double* srcDst, const VekFftSetup* setup, uint8_t* work);

VEK_END_DECLARATIONS

#endif

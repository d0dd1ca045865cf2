/* The parts of complex vectors, conjugates, and whole spectra from packed halves. Floating-point values travel bit for
 * bit; a negation flips the sign bit alone.
 *
 * Arrays do not overlap unless a family says so. All of these return vekResultNullPointer for a null array, then
 * vekResultBadLength for a length below 1. */
#ifndef VEKS_COMPLEX_H
#define VEKS_COMPLEX_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

/* CplxToReal: dstRe[n] = src[n].re and dstIm[n] = src[n].im. */
VekResult veksCplxToReal_16sc(const Vek16sc* src, int16_t* dstRe, int16_t* dstIm, int len);
VekResult veksCplxToReal_32fc(const Vek32fc* src, float* dstRe, float* dstIm, int len);
VekResult veksCplxToReal_64fc(const Vek64fc* src, double* dstRe, double* dstIm, int len);

/* Real, Imag: one of the two. */
VekResult veksReal_16sc(const Vek16sc* src, int16_t* dstRe, int len);
VekResult veksReal_32fc(const Vek32fc* src, float* dstRe, int len);
VekResult veksReal_64fc(const Vek64fc* src, double* dstRe, int len);
VekResult veksImag_16sc(const Vek16sc* src, int16_t* dstIm, int len);
VekResult veksImag_32fc(const Vek32fc* src, float* dstIm, int len);
VekResult veksImag_64fc(const Vek64fc* src, double* dstIm, int len);

/* RealToCplx: dst[n] = (srcRe[n], srcIm[n]). A null source stands for zeros. Two give vekResultNullPointer, but only
 * after len has been tested. */
VekResult veksRealToCplx_16s(const int16_t* srcRe, const int16_t* srcIm, Vek16sc* dst, int len);
VekResult veksRealToCplx_32f(const float* srcRe, const float* srcIm, Vek32fc* dst, int len);
VekResult veksRealToCplx_64f(const double* srcRe, const double* srcIm, Vek64fc* dst, int len);

/* Conj: dst[n] = (src[n].re, -src[n].im), where -32768 negates to 32767. dst may be src. */
VekResult veksConj_16sc(const Vek16sc* src, Vek16sc* dst, int len);
VekResult veksConj_32fc(const Vek32fc* src, Vek32fc* dst, int len);
VekResult veksConj_64fc(const Vek64fc* src, Vek64fc* dst, int len);
VekResult veksConj_16sc_I(Vek16sc* srcDst, int len);
VekResult veksConj_32fc_I(Vek32fc* srcDst, int len);
VekResult veksConj_64fc_I(Vek64fc* srcDst, int len);

/* ConjFlip: dst[n] is the conjugate of src[len - 1 - n]. */
VekResult veksConjFlip_16sc(const Vek16sc* src, Vek16sc* dst, int len);
VekResult veksConjFlip_32fc(const Vek32fc* src, Vek32fc* dst, int len);
VekResult veksConjFlip_64fc(const Vek64fc* src, Vek64fc* dst, int len);

/* ConjCcs, ConjPack and ConjPerm expand the packed spectrum of N = lenDst real samples to all its N bins, by
 * X[N - k] = conj(X[k]). dst may be src. In place, the packed spectrum lies at the start of the N elements.
 *
 * CCS: the N/2 + 1 complex bins X[0] to X[N/2], which are copied as they stand. */
VekResult veksConjCcs_32fc(const Vek32fc* src, Vek32fc* dst, int lenDst);
VekResult veksConjCcs_64fc(const Vek64fc* src, Vek64fc* dst, int lenDst);
VekResult veksConjCcs_32fc_I(Vek32fc* srcDst, int lenDst);
VekResult veksConjCcs_64fc_I(Vek64fc* srcDst, int lenDst);

/* Pack: the N reals R0, R1, I1, R2, I2, ..., ending with R(N/2) if N is even. */
VekResult veksConjPack_32fc(const float* src, Vek32fc* dst, int lenDst);
VekResult veksConjPack_64fc(const double* src, Vek64fc* dst, int lenDst);
VekResult veksConjPack_32fc_I(Vek32fc* srcDst, int lenDst);
VekResult veksConjPack_64fc_I(Vek64fc* srcDst, int lenDst);

/* Perm: the N reals R0, R(N/2), R1, I1, R2, I2, ... if N is even; otherwise the same as Pack. */
VekResult veksConjPerm_32fc(const float* src, Vek32fc* dst, int lenDst);
VekResult veksConjPerm_64fc(const double* src, Vek64fc* dst, int lenDst);
VekResult veksConjPerm_32fc_I(Vek32fc* srcDst, int lenDst);
VekResult veksConjPerm_64fc_I(Vek64fc* srcDst, int lenDst);

VEK_END_DECLARATIONS

#endif

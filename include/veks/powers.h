/* Squares, square roots and cube roots.
 *
 * dst may be src if their types are the same, but must not overlap it in any other way. All of these return
 * vekResultNullPointer for a null array, then vekResultBadLength for len < 1. A warning comes after every element has
 * been written. Every scale factor is valid. */
#ifndef VEKS_POWERS_H
#define VEKS_POWERS_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

/* Sqr: dst[n] = src[n]^2. A complex square is (fma(re, re, -im*im), fma(re, im, im*re)). */
VekResult veksSqr_32f(const float* src, float* dst, int len);
VekResult veksSqr_64f(const double* src, double* dst, int len);
VekResult veksSqr_32fc(const Vek32fc* src, Vek32fc* dst, int len);
VekResult veksSqr_64fc(const Vek64fc* src, Vek64fc* dst, int len);
VekResult veksSqr_32f_I(float* srcDst, int len);
VekResult veksSqr_64f_I(double* srcDst, int len);
VekResult veksSqr_32fc_I(Vek32fc* srcDst, int len);
VekResult veksSqr_64fc_I(Vek64fc* srcDst, int len);

/* The exact square times 2^-scaleFactor, rounded half to even and saturated. */
VekResult veksSqr_8u_Sfs(const uint8_t* src, uint8_t* dst, int len, int scaleFactor);
VekResult veksSqr_16s_Sfs(const int16_t* src, int16_t* dst, int len, int scaleFactor);
VekResult veksSqr_16u_Sfs(const uint16_t* src, uint16_t* dst, int len, int scaleFactor);
VekResult veksSqr_16sc_Sfs(const Vek16sc* src, Vek16sc* dst, int len, int scaleFactor);
VekResult veksSqr_8u_ISfs(uint8_t* srcDst, int len, int scaleFactor);
VekResult veksSqr_16s_ISfs(int16_t* srcDst, int len, int scaleFactor);
VekResult veksSqr_16u_ISfs(uint16_t* srcDst, int len, int scaleFactor);
VekResult veksSqr_16sc_ISfs(Vek16sc* srcDst, int len, int scaleFactor);

/* Sqrt: dst[n] = sqrt(src[n]), within 2 ulp rounding to nearest (4 in a directed rounding, whose every step of the
 * refinement rounds by up to a whole unit) and exact for powers of 4. The last bits may depend on the processor, on
 * the address of dst and on the neighbouring elements. A negative element gives NaN and the warning
 * vekResultNegativeSqrtArg; -0 and NaN pass without one. */
VekResult veksSqrt_32f(const float* src, float* dst, int len);
VekResult veksSqrt_64f(const double* src, double* dst, int len);
VekResult veksSqrt_32f_I(float* srcDst, int len);
VekResult veksSqrt_64f_I(double* srcDst, int len);

/* The principal root: its real part is not negative, and its imaginary part is negative only if that of src[n] is below
 * zero (-0 is not). In single precision each part is within 5e-7 of the root's magnitude, an element whose parts are
 * both at most 2^-74 gives zero, and an infinite part gives NaN.
 *
 * Under denormals-are-zero without flush-to-zero, a part of a root that lies below the normal range comes out as a zero
 * of its sign when an element computed with it lies near either end of the range: one of magnitude about 2.7e154 or
 * more in 64fc and 3.7e19 or more in 32fc, or, in 64fc, one of magnitude below about 3e-154 that is not zero, which
 * includes an element whose nonzero parts are all subnormal, though denormals-are-zero reads them as zero. The elements
 * are computed in groups of four in 64fc and eight in 32fc, from src[0] on, and the last four or eight form one more
 * group, whose results stand for them; a shorter array is one group. So in 64fc (1.3e46, -2.1e-285) gives the imaginary
 * part -0x0.69f3f63097605p-1022 alone, and -0 beside (1e-170, 0) or (0, 1e-310). In any other mode no element changes
 * another's root. */
VekResult veksSqrt_32fc(const Vek32fc* src, Vek32fc* dst, int len);
VekResult veksSqrt_64fc(const Vek64fc* src, Vek64fc* dst, int len);
VekResult veksSqrt_32fc_I(Vek32fc* srcDst, int len);
VekResult veksSqrt_64fc_I(Vek64fc* srcDst, int len);

/* The exact root times 2^-scaleFactor, rounded half to even and saturated. A negative element gives 0 and the warning
 * vekResultNegativeSqrtArg. */
VekResult veksSqrt_8u_Sfs(const uint8_t* src, uint8_t* dst, int len, int scaleFactor);
VekResult veksSqrt_16s_Sfs(const int16_t* src, int16_t* dst, int len, int scaleFactor);
VekResult veksSqrt_16u_Sfs(const uint16_t* src, uint16_t* dst, int len, int scaleFactor);
VekResult veksSqrt_32s16s_Sfs(const int32_t* src, int16_t* dst, int len, int scaleFactor);
VekResult veksSqrt_8u_ISfs(uint8_t* srcDst, int len, int scaleFactor);
VekResult veksSqrt_16s_ISfs(int16_t* srcDst, int len, int scaleFactor);
VekResult veksSqrt_16u_ISfs(uint16_t* srcDst, int len, int scaleFactor);

/* The principal root times 2^-scaleFactor, each part rounded in the caller's mode and saturated. With scaleFactor 0 the
 * magnitude of src[n] is rounded first, so a part can be one away from the nearest integer. */
VekResult veksSqrt_16sc_Sfs(const Vek16sc* src, Vek16sc* dst, int len, int scaleFactor);
VekResult veksSqrt_16sc_ISfs(Vek16sc* srcDst, int len, int scaleFactor);

/* Cubrt: dst[n] = the real cube root of src[n], within about 4 ulp in every rounding mode; under denormals-are-zero a
 * subnormal element is taken as itself. The scaled form multiplies that single-precision
 * root by 2^-scaleFactor, rounds to nearest and saturates; an exact tie can fall either way. */
VekResult veksCubrt_32f(const float* src, float* dst, int len);
VekResult veksCubrt_32s16s_Sfs(const int32_t* src, int16_t* dst, int len, int scaleFactor);

VEK_END_DECLARATIONS

#endif

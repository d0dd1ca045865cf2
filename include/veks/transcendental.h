/* Arc tangent, exponential and natural logarithm.
 *
 * dst may be src, but must not overlap it in any other way. All of these return vekResultNullPointer for a null array,
 * then vekResultBadLength for len < 1. A warning comes after every element has been written. The floating-point forms
 * are within about 4 ulp, whatever the caller's rounding mode. Every scale factor is valid. */
#ifndef VEKS_TRANSCENDENTAL_H
#define VEKS_TRANSCENDENTAL_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

/* Arctan: dst[n] = atan(src[n]), in radians. */
VekResult veksArctan_32f(const float* src, float* dst, int len);
VekResult veksArctan_64f(const double* src, double* dst, int len);
VekResult veksArctan_32f_I(float* srcDst, int len);
VekResult veksArctan_64f_I(double* srcDst, int len);

/* Exp: dst[n] = e^src[n]. Warns with vekResultOverflow or vekResultUnderflow, for the last element that did either. */
VekResult veksExp_32f(const float* src, float* dst, int len);
VekResult veksExp_64f(const double* src, double* dst, int len);
VekResult veksExp_32f_I(float* srcDst, int len);
VekResult veksExp_64f_I(double* srcDst, int len);

/* e^src[n]*2^-scaleFactor, with halves rounded up, saturated without a warning. */
VekResult veksExp_16s_Sfs(const int16_t* src, int16_t* dst, int len, int scaleFactor);
VekResult veksExp_32s_Sfs(const int32_t* src, int32_t* dst, int len, int scaleFactor);
VekResult veksExp_16s_ISfs(int16_t* srcDst, int len, int scaleFactor);
VekResult veksExp_32s_ISfs(int32_t* srcDst, int len, int scaleFactor);

/* Ln: dst[n] = ln(src[n]). A zero gives minus infinity and a negative element NaN; the last such element decides
 * between the warnings vekResultLogOfZero and vekResultLogOfNegative. */
VekResult veksLn_32f(const float* src, float* dst, int len);
VekResult veksLn_64f(const double* src, double* dst, int len);
VekResult veksLn_32f_I(float* srcDst, int len);
VekResult veksLn_64f_I(double* srcDst, int len);

/* ln(src[n])*2^-scaleFactor. An element below 1 gives the lowest value of the type; here the first such element decides
 * the warning.
 *
 * With scaleFactor >= 0, the 16s forms round the exact result; the 32s forms round the logarithm and then shift it
 * right. With scaleFactor < 0, the result is computed in single precision and rounded in the caller's mode, so its last
 * bit may depend on its position; it saturates at 32767 or 2147483520. */
VekResult veksLn_16s_Sfs(const int16_t* src, int16_t* dst, int len, int scaleFactor);
VekResult veksLn_32s_Sfs(const int32_t* src, int32_t* dst, int len, int scaleFactor);
VekResult veksLn_16s_ISfs(int16_t* srcDst, int len, int scaleFactor);
VekResult veksLn_32s_ISfs(int32_t* srcDst, int len, int scaleFactor);

VEK_END_DECLARATIONS

#endif

/* Absolute values, and normalisation by an offset and a divisor.
 *
 * dst may be a source, but must not overlap one in any other way. All of these return vekResultNullPointer for a null
 * array, then vekResultBadLength for len < 1. */
#ifndef VEKS_NORMALIZE_H
#define VEKS_NORMALIZE_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

/* Abs: dst[n] = |src[n]|. The lowest integer gives the highest. Floating-point elements only lose their sign bit. */
VekResult veksAbs_16s(const int16_t* src, int16_t* dst, int len);
VekResult veksAbs_32s(const int32_t* src, int32_t* dst, int len);
VekResult veksAbs_32f(const float* src, float* dst, int len);
VekResult veksAbs_64f(const double* src, double* dst, int len);
VekResult veksAbs_16s_I(int16_t* srcDst, int len);
VekResult veksAbs_32s_I(int32_t* srcDst, int len);
VekResult veksAbs_32f_I(float* srcDst, int len);
VekResult veksAbs_64f_I(double* srcDst, int len);

/* Normalize: dst[n] = (src[n] - vSub)/vDiv. Returns vekResultZeroDivisor if vDiv is zero or subnormal.
 *
 * It is computed as fma(1/vDiv, src[n], -vSub/vDiv), whose error is relative to src[n]/vDiv and not to the result.
 * Single-precision vectors below 64 elements (complex: 128) take (src[n] - vSub)*(1/vDiv) instead, and so does an
 * element where vSub/vDiv overflows and that error alone would take the result to the largest finite value or beyond.
 * No step overflows where the result does not, but in a directed rounding mode src[n] - vSub can round to an infinity
 * when one of them is the largest finite value. Under flush-to-zero or denormals-are-zero a subnormal 1/vDiv is taken
 * as the default mode rounds it, and a result is the default mode's unless the mode flushes it or an element. */
VekResult veksNormalize_32f(const float* src, float* dst, int len, float vSub, float vDiv);
VekResult veksNormalize_64f(const double* src, double* dst, int len, double vSub, double vDiv);
VekResult veksNormalize_32fc(const Vek32fc* src, Vek32fc* dst, int len, Vek32fc vSub, float vDiv);
VekResult veksNormalize_64fc(const Vek64fc* src, Vek64fc* dst, int len, Vek64fc vSub, double vDiv);
VekResult veksNormalize_32f_I(float* srcDst, int len, float vSub, float vDiv);
VekResult veksNormalize_64f_I(double* srcDst, int len, double vSub, double vDiv);
VekResult veksNormalize_32fc_I(Vek32fc* srcDst, int len, Vek32fc vSub, float vDiv);
VekResult veksNormalize_64fc_I(Vek64fc* srcDst, int len, Vek64fc vSub, double vDiv);

/* The same times 2^-scaleFactor, computed in single precision, rounded in the caller's mode and saturated. Returns
 * vekResultZeroDivisor if vDiv is 0. With a large vSub and a large gain 2^-scaleFactor/vDiv, the fused formula can be
 * off by tens of units. */
VekResult veksNormalize_16s_Sfs(const int16_t* src, int16_t* dst, int len, int16_t vSub, int vDiv, int scaleFactor);
VekResult veksNormalize_16sc_Sfs(const Vek16sc* src, Vek16sc* dst, int len, Vek16sc vSub, int vDiv, int scaleFactor);
VekResult veksNormalize_16s_ISfs(int16_t* srcDst, int len, int16_t vSub, int vDiv, int scaleFactor);
VekResult veksNormalize_16sc_ISfs(Vek16sc* srcDst, int len, Vek16sc vSub, int vDiv, int scaleFactor);

VEK_END_DECLARATIONS

#endif

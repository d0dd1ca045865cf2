/* Magnitude, power and phase of complex data, and conversion between Cartesian and polar form.
 *
 * Complex data is either interleaved (src, dst) or split into its parts (srcRe and srcIm, dstRe and dstIm); len counts
 * complex elements. No destination may overlap another array. Unless stated otherwise, these return
 * vekResultNullPointer for a null array, then vekResultBadLength for len < 1. None gives a warning, and every scale
 * factor is valid. */
#ifndef VEKS_POLAR_H
#define VEKS_POLAR_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

/* Magnitude: dst[n] = sqrt(re^2 + im^2), within 4 ulp in every rounding mode. The last bits may depend on the
 * processor, on the address of dst and on the neighbouring elements.
 *
 * Only the 64fc form guards its squares against overflow and underflow; it also tests len before the pointers, and
 * under denormals-are-zero takes a subnormal part as itself. The 32fc form may give 0 where the sum of the squares is
 * subnormal. */
VekResult veksMagnitude_32f(const float* srcRe, const float* srcIm, float* dst, int len);
VekResult veksMagnitude_64f(const double* srcRe, const double* srcIm, double* dst, int len);
VekResult veksMagnitude_32fc(const Vek32fc* src, float* dst, int len);
VekResult veksMagnitude_64fc(const Vek64fc* src, double* dst, int len);
VekResult veksMagnitude_16s32f(const int16_t* srcRe, const int16_t* srcIm, float* dst, int len);
VekResult veksMagnitude_16sc32f(const Vek16sc* src, float* dst, int len);

/* The magnitude times 2^-scaleFactor, rounded half to even and saturated. The 16-bit forms are exact; in the 32sc form
 * an exact tie can fall either way. */
VekResult veksMagnitude_16s_Sfs(const int16_t* srcRe, const int16_t* srcIm, int16_t* dst, int len, int scaleFactor);
VekResult veksMagnitude_16sc_Sfs(const Vek16sc* src, int16_t* dst, int len, int scaleFactor);
VekResult veksMagnitude_32sc_Sfs(const Vek32sc* src, int32_t* dst, int len, int scaleFactor);

/* PowerSpectr: dst[n] = re^2 + im^2. From 16-bit data the exact sum is rounded once. In the 32fc form the last bit
 * depends on the address of dst. */
VekResult veksPowerSpectr_32f(const float* srcRe, const float* srcIm, float* dst, int len);
VekResult veksPowerSpectr_64f(const double* srcRe, const double* srcIm, double* dst, int len);
VekResult veksPowerSpectr_32fc(const Vek32fc* src, float* dst, int len);
VekResult veksPowerSpectr_64fc(const Vek64fc* src, double* dst, int len);
VekResult veksPowerSpectr_16s32f(const int16_t* srcRe, const int16_t* srcIm, float* dst, int len);
VekResult veksPowerSpectr_16sc32f(const Vek16sc* src, float* dst, int len);

/* The exact sum times 2^-scaleFactor, truncated (not rounded) and saturated. */
VekResult veksPowerSpectr_16s_Sfs(const int16_t* srcRe, const int16_t* srcIm, int16_t* dst, int len, int scaleFactor);
VekResult veksPowerSpectr_16sc_Sfs(const Vek16sc* src, int16_t* dst, int len, int scaleFactor);

/* Phase: dst[n] = atan2(im, re), in radians from -pi to pi, within about 4 ulp in every rounding mode. The 32f and 64f
 * forms test len before the pointers. Under denormals-are-zero a subnormal part is taken as itself. */
VekResult veksPhase_32f(const float* srcRe, const float* srcIm, float* dst, int len);
VekResult veksPhase_64f(const double* srcRe, const double* srcIm, double* dst, int len);
VekResult veksPhase_32fc(const Vek32fc* src, float* dst, int len);
VekResult veksPhase_64fc(const Vek64fc* src, double* dst, int len);

/* The same within 1e-6, relative; (0, 0) gives 0. If the invalid-operation flag is set, these clear it, and the
 * underflow flag with it. */
VekResult veksPhase_16s32f(const int16_t* srcRe, const int16_t* srcIm, float* dst, int len);
VekResult veksPhase_16sc32f(const Vek16sc* src, float* dst, int len);

/* The phase times 2^-scaleFactor, rounded in the caller's mode (below -28, half away from zero) and saturated. With
 * scaleFactor 0 the phase is only good to 0.08 before it is rounded; with 2 or more every result is 0. */
VekResult veksPhase_16s_Sfs(const int16_t* srcRe, const int16_t* srcIm, int16_t* dst, int len, int scaleFactor);
VekResult veksPhase_16sc_Sfs(const Vek16sc* src, int16_t* dst, int len, int scaleFactor);

/* CartToPolar: Magnitude into dstMagn, then Phase into dstPhase. Each makes its own checks and the first error is
 * returned, so with one null destination the other is still written; but the 16sc form stops if Magnitude fails. */
VekResult veksCartToPolar_32f(const float* srcRe, const float* srcIm, float* dstMagn, float* dstPhase, int len);
VekResult veksCartToPolar_64f(const double* srcRe, const double* srcIm, double* dstMagn, double* dstPhase, int len);
VekResult veksCartToPolar_32fc(const Vek32fc* src, float* dstMagn, float* dstPhase, int len);
VekResult veksCartToPolar_64fc(const Vek64fc* src, double* dstMagn, double* dstPhase, int len);
VekResult veksCartToPolar_16sc_Sfs(const Vek16sc* src, int16_t* dstMagn, int16_t* dstPhase, int len,
                                   int magnScaleFactor, int phaseScaleFactor);

/* PolarToCart: re = srcMagn[n]*cos(srcPhase[n]), im = srcMagn[n]*sin(srcPhase[n]). An infinite phase gives NaN. */
VekResult veksPolarToCart_32f(const float* srcMagn, const float* srcPhase, float* dstRe, float* dstIm, int len);
VekResult veksPolarToCart_64f(const double* srcMagn, const double* srcPhase, double* dstRe, double* dstIm, int len);
VekResult veksPolarToCart_32fc(const float* srcMagn, const float* srcPhase, Vek32fc* dst, int len);
VekResult veksPolarToCart_64fc(const double* srcMagn, const double* srcPhase, Vek64fc* dst, int len);

/* The same of srcMagn[n]*2^-magnScaleFactor and srcPhase[n]*2^-phaseScaleFactor, computed in single precision, rounded
 * half to even and saturated. Both scale factors are clamped to -112..126. */
VekResult veksPolarToCart_16sc_Sfs(const int16_t* srcMagn, const int16_t* srcPhase, Vek16sc* dst, int len,
                                   int magnScaleFactor, int phaseScaleFactor);

VEK_END_DECLARATIONS

#endif

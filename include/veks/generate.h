/* Test signals: tones, triangle waves, chirps and ramps. Nothing is written when a call returns an error. */
#ifndef VEKS_GENERATE_H
#define VEKS_GENERATE_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

/* Tone: dst[n] = magn*cos(2*pi*rFreq*n + *phase); the imaginary part of a complex tone is the sine of the same angle.
 * *phase is replaced by the phase of sample len, in [0, 2*pi), so that the next call continues the tone.
 *
 * The samples come from one recurrence in double precision. Its error grows with len, fastest at low frequencies and in
 * the 16-bit forms, which are truncated toward zero and saturated. vekHintSpeed chooses instead a wider recurrence that
 * starts afresh every 1024 samples (2048 in 64f and 64fc), runs in single precision for all but those two types, and
 * rounds most 16-bit samples to nearest. Any other hint is the default. The samples follow the formula for every finite
 * magn; those of an infinite magn are not specified.
 *
 * Errors, in this order: vekResultNullPointer for phase; vekResultBadToneMagnitude unless magn > 0;
 * vekResultBadToneFrequency for rFreq outside [0, 0.5), or [0, 1) if complex; vekResultBadTonePhase for *phase outside
 * [0, 2*pi); vekResultNullPointer for dst; vekResultBadLength for len < 1. A NaN lies in no range, and under
 * denormals-are-zero a subnormal magn is 0. */
VekResult veksTone_16s(int16_t* dst, int len, int16_t magn, float rFreq, float* phase, VekHint hint);
VekResult veksTone_16sc(Vek16sc* dst, int len, int16_t magn, float rFreq, float* phase, VekHint hint);
VekResult veksTone_32f(float* dst, int len, float magn, float rFreq, float* phase, VekHint hint);
VekResult veksTone_32fc(Vek32fc* dst, int len, float magn, float rFreq, float* phase, VekHint hint);
VekResult veksTone_64f(double* dst, int len, double magn, double rFreq, double* phase, VekHint hint);
VekResult veksTone_64fc(Vek64fc* dst, int len, double magn, double rFreq, double* phase, VekHint hint);

/* Triangle: over each turn of the angle 2*pi*rFreq*n + *phase, dst[n] falls linearly from magn at 0 to -magn at
 * pi + asym, and rises back to magn at 2*pi; with asym = -pi it only rises. The imaginary part of a complex wave is
 * (3*pi + asym)/2 ahead of the real part. 16-bit samples are truncated toward zero. *phase is replaced as by Tone.
 * The samples follow the formula for every finite magn, and lie in [-magn, magn] in every rounding mode; those of an
 * infinite magn are not specified.
 *
 * Errors, in this order: vekResultNullPointer for phase; vekResultBadTriangleMagnitude unless magn > 0;
 * vekResultBadTriangleFrequency for rFreq outside [0, 0.5); vekResultBadTriangleAsymmetry for asym outside [-pi, pi);
 * vekResultBadTrianglePhase for *phase outside [0, 2*pi); vekResultNullPointer for dst; vekResultBadLength for
 * len < 1. A NaN lies in no range, and under denormals-are-zero a subnormal magn is 0. */
VekResult veksTriangle_16s(int16_t* dst, int len, int16_t magn, float rFreq, float asym, float* phase);
VekResult veksTriangle_16sc(Vek16sc* dst, int len, int16_t magn, float rFreq, float asym, float* phase);
VekResult veksTriangle_32f(float* dst, int len, float magn, float rFreq, float asym, float* phase);
VekResult veksTriangle_32fc(Vek32fc* dst, int len, float magn, float rFreq, float asym, float* phase);
VekResult veksTriangle_64f(double* dst, int len, double magn, double rFreq, double asym, double* phase);
VekResult veksTriangle_64fc(Vek64fc* dst, int len, double magn, double rFreq, double asym, double* phase);

/* VectorJaehne: dst[n] = magn*sin(pi*n*n/(2*len)), a chirp from zero to half the sampling rate. The unsigned types add
 * magn to that. Integers are rounded half to even and saturated. With len = 1 every type writes 0. The angle is formed
 * in single precision, except for 32s and 64f.
 *
 * Errors, in this order: vekResultNullPointer; vekResultBadLength for len < 1; vekResultNegativeMagnitude for
 * magn < 0, where under denormals-are-zero a subnormal magn is 0. */
VekResult veksVectorJaehne_8u(uint8_t* dst, int len, uint8_t magn);
VekResult veksVectorJaehne_16u(uint16_t* dst, int len, uint16_t magn);
VekResult veksVectorJaehne_16s(int16_t* dst, int len, int16_t magn);
VekResult veksVectorJaehne_32s(int32_t* dst, int len, int32_t magn);
VekResult veksVectorJaehne_32f(float* dst, int len, float magn);
VekResult veksVectorJaehne_64f(double* dst, int len, double magn);

/* VectorSlope: dst[n] = offset + slope*n. Integers are rounded in the caller's rounding mode and saturated; with a
 * slope of zero their halves go away from zero.
 *
 * The values are accumulated in the precision of slope. So they drift from the formula, a slope far below the last bit
 * of the values does not move them, and their last bits can depend on the address of dst modulo 16. Where an integer
 * ramp enters and leaves its type's range is estimated in single precision: an element less than (|x| + 1)*2^-20 from
 * the index x at which the ramp crosses a bound may hold that bound, so a ramp that crosses the whole range within one
 * step may begin with a bound.
 *
 * Errors, in this order: vekResultNullPointer; vekResultBadLength for len < 1. */
VekResult veksVectorSlope_8u(uint8_t* dst, int len, float offset, float slope);
VekResult veksVectorSlope_16u(uint16_t* dst, int len, float offset, float slope);
VekResult veksVectorSlope_16s(int16_t* dst, int len, float offset, float slope);
VekResult veksVectorSlope_32s(int32_t* dst, int len, double offset, double slope);
VekResult veksVectorSlope_32u(uint32_t* dst, int len, double offset, double slope);
VekResult veksVectorSlope_32f(float* dst, int len, float offset, float slope);
VekResult veksVectorSlope_64f(double* dst, int len, double offset, double slope);

VEK_END_DECLARATIONS

#endif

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
 * rounds most 16-bit samples to nearest. Any other hint is the default.
 *
 * Errors, in this order: vekResultNullPointer for phase; vekResultBadToneMagnitude for magn <= 0;
 * vekResultBadToneFrequency for rFreq outside [0, 0.5), or [0, 1) if complex; vekResultBadTonePhase for *phase outside
 * [0, 2*pi); vekResultNullPointer for dst; vekResultBadLength for len < 1. */
VekResult veksTone_16s(int16_t* dst, int len, int16_t magn, float rFreq, float* phase, VekHint hint);
VekResult veksTone_16sc(Vek16sc* dst, int len, int16_t magn, float rFreq, float* phase, VekHint hint);
VekResult veksTone_32f(float* dst, int len, float magn, float rFreq, float* phase, VekHint hint);
VekResult veksTone_32fc(Vek32fc* dst, int len, float magn, float rFreq, float* phase, VekHint hint);
VekResult veksTone_64f(double* dst, int len, double magn, double rFreq, double* phase, VekHint hint);
VekResult veksTone_64fc(Vek64fc* dst, int len, double magn, double rFreq, double* phase, VekHint hint);

VEK_END_DECLARATIONS

#endif

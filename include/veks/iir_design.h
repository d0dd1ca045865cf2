/* The design of Butterworth and Chebyshev type I filters, for the IIR filters of arbitrary order. */
#ifndef VEKS_IIR_DESIGN_H
#define VEKS_IIR_DESIGN_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

typedef enum VEK_INT32 {
  vekIirDesignButterworth = 0,
  vekIirDesignChebyshevI = 1,
} VekIirDesignKind;

/* The bytes of the work buffer, which may lie at any address.
 *
 * Returns vekResultNullPointer, then vekResultBadDesignOrder for an order outside 1 to 12. */
VekResult veksIIRGenGetBufferSize(int order, int* bufferSize);

/* Writes the 2·order + 2 taps b0..bN, a0..aN, with a0 = 1: what veksIIRInit_64f and veksIIRInit64f_32f take for a
 * filter of that order (veks/iir.h).
 *
 * rFreq is the cut-off as a fraction of the sampling rate, where the gain of a Butterworth filter is 1/sqrt(2). level,
 * for Chebyshev only, is the largest attenuation in the passband, in dB; a Butterworth design ignores it. The gain at
 * frequency 0 (lowpass) or 0.5 (highpass) is 1, or 10^(-level/20) for a Chebyshev filter of even order.
 *
 * Returns, in this order: vekResultNullPointer; vekResultBadCutoffFrequency unless 0 < rFreq < 0.5;
 * vekResultBadDesignOrder; for Chebyshev, vekResultBadPassbandLevel unless 0 < level <= 29, or if the level is too
 * small to tell from 0 (about 5e-16); vekResultBadArgument for another kind, or if the poles cannot be found. */
VekResult veksIIRGenLowpass_64f(double rFreq, double level, int order, double* taps, VekIirDesignKind kind,
                                uint8_t* buffer);
VekResult veksIIRGenHighpass_64f(double rFreq, double level, int order, double* taps, VekIirDesignKind kind,
                                 uint8_t* buffer);

VEK_END_DECLARATIONS

#endif

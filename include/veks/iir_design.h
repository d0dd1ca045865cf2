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
 * rFreq is the cut-off as a fraction of the sampling rate: where the gain of a Butterworth filter is 1/sqrt(2), and
 * for a Chebyshev filter the edge of its passband, where the gain is the ripple's level, 10^(-level/20), and beyond
 * which it falls. level, for Chebyshev only, is the largest attenuation in the passband, in dB; a Butterworth design
 * ignores it. The gain at frequency 0 (lowpass) or 0.5 (highpass) is 1, or 10^(-level/20) for a Chebyshev filter of
 * even order.
 *
 * The taps are for double precision. Rounded to float, those of a design with poles near the unit circle (a narrow
 * band, or a high order near 0.5) lose its response: for a Chebyshev lowpass of order 8 at 0.07 (1 dB), the rounding
 * moves the output for white noise by 22 % of its norm and the gain at the passband's edge from 0.89 to 1.12, and
 * veksIIR_32f with those taps is 23 % off the same design run as second-order sections in double precision. Among the
 * designs of orders up to 12 at cut-offs of 0.01 to 0.45, rounding also moves a Chebyshev lowpass of order 7 at 0.05
 * (1 dB) by 23 % and a Butterworth lowpass of order 10 at 0.45 by 31 %, and leaves the lowpass Butterworth of order 10
 * and Chebyshev of order 9 at 0.01 unstable; even in double precision, the recursion of veks/iir.h on these last two
 * errs by 0.4 % and 1.5 %. For float data keep the taps in double with veksIIR64f_32f (2.5e-8 off that design of order
 * 8), or give the poles and zeros in pairs to the BiQuad forms (veks/iir.h), which round each section on its own.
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

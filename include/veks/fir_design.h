/* The design of linear-phase FIR filters by the window method. Frequencies are fractions of the sampling rate.
 *
 * The taps are double precision; veksConvert_64f32f turns them into the taps of a single-precision filter, such as
 * veksFIRSRInit_32f (veks/fir.h). */
#ifndef VEKS_FIR_DESIGN_H
#define VEKS_FIR_DESIGN_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

/* Any other value means no window. */
typedef enum VEK_INT32 {
  vekWinBartlett = 0,
  vekWinBlackmanOpt = 1,
  vekWinHamming = 2,
  vekWinHann = 3,
} VekWinType;

/* The bytes of the work buffer, which may lie at any address.
 *
 * Returns vekResultNullPointer, then vekResultBadLength for tapsLen < 5, or vekResultSizeOverflow. */
VekResult veksFIRGenGetBufferSize(int tapsLen, int* bufferSize);

/* Writes the ideal response about the middle of the taps, times the window. The taps are exactly symmetric, except
 * that a highpass of even length is antisymmetric. Unless doNormal is 0 they are scaled to a gain of 1 at frequency 0
 * (lowpass, bandstop), at 0.5 (highpass) or in the middle of the band (bandpass).
 *
 * Returns vekResultNullPointer, then vekResultBadLength for tapsLen < 5, for a frequency that is not between 0 and 0.5,
 * or unless rLowFreq < rHighFreq. A gain too near 0 to invert leaves the taps unscaled, with the warning
 * vekResultZeroDivisorMet. */
VekResult veksFIRGenLowpass_64f(double rFreq, double* taps, int tapsLen, VekWinType winType, int doNormal,
                                uint8_t* buffer);
VekResult veksFIRGenHighpass_64f(double rFreq, double* taps, int tapsLen, VekWinType winType, int doNormal,
                                 uint8_t* buffer);
VekResult veksFIRGenBandpass_64f(double rLowFreq, double rHighFreq, double* taps, int tapsLen, VekWinType winType,
                                 int doNormal, uint8_t* buffer);
VekResult veksFIRGenBandstop_64f(double rLowFreq, double rHighFreq, double* taps, int tapsLen, VekWinType winType,
                                 int doNormal, uint8_t* buffer);

VEK_END_DECLARATIONS

#endif

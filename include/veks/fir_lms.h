/* Least-mean-squares adaptive FIR filters. For each sample, in single precision:
 *   y = sum of h[k]·src[n - k],   then   h[k] += 2·mu·(ref[n] - y)·src[n - k].
 *
 * The delay line is a ring of tapsLen past inputs, whose oldest is at dlyIndex modulo tapsLen. Where taps or a delay
 * line are given, null stands for zeros. Every function first returns vekResultNullPointer for any other null pointer,
 * and last vekResultRecordMismatch for a state that is not of its own variant. */
#ifndef VEKS_FIR_LMS_H
#define VEKS_FIR_LMS_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

typedef struct VekFirLmsState VekFirLmsState;

/* The bytes of a state, which may lie at any address; dlyIndex is not used. Init builds the state in buffer, where it
 * must stay.
 *
 * Both return vekResultBadTapCount for tapsLen < 1, or vekResultSizeOverflow. */
VekResult veksFIRLMSGetStateSize_32f(int tapsLen, int dlyIndex, int* size);
VekResult veksFIRLMSGetStateSize32f_16s(int tapsLen, int dlyIndex, int* size);
VekResult veksFIRLMSInit_32f(VekFirLmsState** stateOut, const float* taps, int tapsLen, const float* dlyLine,
                             int dlyIndex, uint8_t* buffer);
VekResult veksFIRLMSInit32f_16s(VekFirLmsState** stateOut, const float* taps, int tapsLen, const int16_t* dlyLine,
                                int dlyIndex, uint8_t* buffer);

/* Filters len samples into dst, which overlaps neither source, and adapts the taps. Afterwards dlyIndex is 0. A 16-bit
 * output is y rounded in the current rounding mode and saturated, a NaN giving -32768; the taps adapt to y itself.
 *
 * Returns vekResultBadLength for len < 1. */
VekResult veksFIRLMS_32f(const float* src, const float* ref, float* dst, int len, VekFirLmsState* state, float mu);
VekResult veksFIRLMS32f_16s(const int16_t* src, const int16_t* ref, int16_t* dst, int len, VekFirLmsState* state,
                            float mu);

/* Reads the current taps, h[0] first. */
VekResult veksFIRLMSGetTaps_32f(const VekFirLmsState* state, float* taps);
VekResult veksFIRLMSGetTaps32f_16s(const VekFirLmsState* state, float* taps);

/* Reads and replaces the delay line. */
VekResult veksFIRLMSGetDlyLine_32f(const VekFirLmsState* state, float* dlyLine, int* dlyIndexOut);
VekResult veksFIRLMSGetDlyLine32f_16s(const VekFirLmsState* state, int16_t* dlyLine, int* dlyIndexOut);
VekResult veksFIRLMSSetDlyLine_32f(VekFirLmsState* state, const float* dlyLine, int dlyIndex);
VekResult veksFIRLMSSetDlyLine32f_16s(VekFirLmsState* state, const int16_t* dlyLine, int dlyIndex);

VEK_END_DECLARATIONS

#endif

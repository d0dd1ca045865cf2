/* Sparse FIR filters, given by their non-zero taps: dst[n] = sum of nzTaps[k]·src[n - nzTapPos[k]].
 *
 * The order is the last position. A delay line holds that many past inputs, newest first; a null one stands for zeros.
 * Every function first returns vekResultNullPointer for any other null pointer. A state carries no identifier, so
 * nothing checks that an Init built it: any other memory gives wrong outputs or a fault. */
#ifndef VEKS_FIR_SPARSE_H
#define VEKS_FIR_SPARSE_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

typedef struct VekFirSparseState VekFirSparseState;

/* The bytes of a state, which may lie at any address. Size a filter of order 0 as one of order 1.
 *
 * Returns vekResultBadTapCount if a count is below 1, or vekResultSizeOverflow. */
VekResult veksFIRSparseGetStateSize_32f(int nzTapsLen, int order, int* size);
VekResult veksFIRSparseGetStateSize_32fc(int nzTapsLen, int order, int* size);

/* Builds the state in buffer, where it must stay. The positions are 0 or more and rise strictly.
 *
 * Returns vekResultBadTapCount, then vekResultBadTapPositions. */
VekResult veksFIRSparseInit_32f(VekFirSparseState** stateOut, const float* nzTaps, const int32_t* nzTapPos,
                                int nzTapsLen, const float* dlyLine, uint8_t* buffer);
VekResult veksFIRSparseInit_32fc(VekFirSparseState** stateOut, const Vek32fc* nzTaps, const int32_t* nzTapPos,
                                 int nzTapsLen, const Vek32fc* dlyLine, uint8_t* buffer);

/* Filters len samples and advances the delay line. dst must not overlap src. Returns vekResultBadLength for len < 1. */
VekResult veksFIRSparse_32f(const float* src, float* dst, int len, VekFirSparseState* state);
VekResult veksFIRSparse_32fc(const Vek32fc* src, Vek32fc* dst, int len, VekFirSparseState* state);

/* Reads and replaces the delay line. */
VekResult veksFIRSparseGetDlyLine_32f(const VekFirSparseState* state, float* dlyLine);
VekResult veksFIRSparseGetDlyLine_32fc(const VekFirSparseState* state, Vek32fc* dlyLine);
VekResult veksFIRSparseSetDlyLine_32f(VekFirSparseState* state, const float* dlyLine);
VekResult veksFIRSparseSetDlyLine_32fc(VekFirSparseState* state, const Vek32fc* dlyLine);

VEK_END_DECLARATIONS

#endif

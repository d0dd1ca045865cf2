/* Multirate FIR filters: up-sampling by up, filtering with tapsLen taps h, and down-sampling by down.
 *
 * Input k is placed at position k·up + upPhase of a stream of zeros, the stream is filtered, and output j keeps
 * position j·down + downPhase:
 *   dst[j] = sum of h[j·down + downPhase - upPhase - k·up]·src[k] over the k for which that index lies in [0, tapsLen).
 * Negative k are history samples, which a delay line of L = (tapsLen + up - 1) / up samples carries from call to call.
 * One iteration takes down inputs and gives up outputs. */
#ifndef VEKS_FIR_MULTIRATE_H
#define VEKS_FIR_MULTIRATE_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

/* The bytes of a setup and of the work buffer of each call. Both may lie at any address. tapsType is 32f, 32fc, 64f
 * or 64fc; the 16s and 16sc filters use the sizes of 32f and 32fc. With up = down = 1 these are the single-rate
 * filter's sizes.
 *
 * Returns, in this order: vekResultBadTapCount for tapsLen < 1; vekResultBadMultirateFactor for a negative factor;
 * vekResultNullPointer; vekResultBadElementType; the single-rate query's result when up = down = 1;
 * vekResultBadMultirateFactor for a factor of 0; vekResultSizeOverflow if a size passes INT_MAX. */
VekResult veksFIRMRGetSize(int tapsLen, int up, int down, VekElementType tapsType, int* specSize, int* bufferSize);
VekResult veksFIRMRGetSize32f_32fc(int tapsLen, int up, int down, int* specSize, int* bufferSize);

/* Builds a setup, which keeps its own copy of the taps and cannot be moved. Give the filters the same pointer. With
 * up = down = 1 it is a single-rate setup for the automatic method.
 *
 * Returns, in this order: vekResultBadTapCount; vekResultBadMultirateFactor for a negative factor;
 * vekResultBadMultiratePhase for upPhase outside [0, up) or downPhase outside [0, down), so also for a factor of 0;
 * vekResultNullPointer; the single-rate Init's result when up = down = 1; vekResultIndexOverflow when
 * downPhase + 4·up·down reaches INT_MAX; vekResultSizeOverflow if the sizes pass INT_MAX. */
VekResult veksFIRMRInit_32f(const float* taps, int tapsLen, int up, int upPhase, int down, int downPhase,
                            uint8_t* spec);
VekResult veksFIRMRInit_32fc(const Vek32fc* taps, int tapsLen, int up, int upPhase, int down, int downPhase,
                             uint8_t* spec);
VekResult veksFIRMRInit_64f(const double* taps, int tapsLen, int up, int upPhase, int down, int downPhase,
                            uint8_t* spec);
VekResult veksFIRMRInit_64fc(const Vek64fc* taps, int tapsLen, int up, int upPhase, int down, int downPhase,
                             uint8_t* spec);
VekResult veksFIRMRInit32f_32fc(const float* taps, int tapsLen, int up, int upPhase, int down, int downPhase,
                                uint8_t* spec);

/* Runs numIters iterations: reads numIters·down samples of src and writes numIters·up samples of dst.
 *
 * dlySrc holds the L history samples, oldest first (null: zeros), and dlyDst receives the last L samples of the history
 * followed by the inputs (null: not wanted), so that it continues the stream as the next call's dlySrc. dst may be src,
 * and dlyDst may be dlySrc; no other arrays may overlap. With up = down = 1 the single-rate filter runs on the last
 * L - 1 = tapsLen - 1 samples of the line, and position 0 of dlyDst repeats position 1.
 *
 * The setup is only read, except that a call with dst = src stages its outputs in the setup: such a call must not share
 * its setup with another at the same time. Every call needs a buffer of its own. The 16s and 16sc filters take a 32f
 * or 32fc setup; they round outputs to nearest, ties to even, and saturate them. An infinity or a NaN may spoil an
 * output whose tap at its position is zero. A call in place gives the bits that it gives out of place; on real data,
 * the last bits of an output can depend on the count of iterations before it in its call, modulo 4.
 *
 * Returns vekResultNullPointer for a null spec, src, dst or buffer, then vekResultBadLength for numIters < 1, then
 * vekResultSizeOverflow, before writing anything, if numIters·up or numIters·down passes INT_MAX, then
 * vekResultRecordMismatch if the setup names a kernel that no Init chooses. Nothing else checks that the setup is one
 * that an Init completed. With up = down = 1 the single-rate filter's result. */
VekResult veksFIRMR_32f(const float* src, float* dst, int numIters, uint8_t* spec, const float* dlySrc, float* dlyDst,
                        uint8_t* buffer);
VekResult veksFIRMR_32fc(const Vek32fc* src, Vek32fc* dst, int numIters, uint8_t* spec, const Vek32fc* dlySrc,
                         Vek32fc* dlyDst, uint8_t* buffer);
VekResult veksFIRMR_64f(const double* src, double* dst, int numIters, uint8_t* spec, const double* dlySrc,
                        double* dlyDst, uint8_t* buffer);
VekResult veksFIRMR_64fc(const Vek64fc* src, Vek64fc* dst, int numIters, uint8_t* spec, const Vek64fc* dlySrc,
                         Vek64fc* dlyDst, uint8_t* buffer);
VekResult veksFIRMR32f_32fc(const Vek32fc* src, Vek32fc* dst, int numIters, uint8_t* spec, const Vek32fc* dlySrc,
                            Vek32fc* dlyDst, uint8_t* buffer);
VekResult veksFIRMR_16s(const int16_t* src, int16_t* dst, int numIters, uint8_t* spec, const int16_t* dlySrc,
                        int16_t* dlyDst, uint8_t* buffer);
VekResult veksFIRMR_16sc(const Vek16sc* src, Vek16sc* dst, int numIters, uint8_t* spec, const Vek16sc* dlySrc,
                         Vek16sc* dlyDst, uint8_t* buffer);

VEK_END_DECLARATIONS

#endif

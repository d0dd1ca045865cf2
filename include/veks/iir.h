/* Recursive (IIR) filters: of arbitrary order, as cascades of second-order sections, zero-phase, and sparse.
 *
 * Ask GetStateSize for a size, give Init a buffer of that many bytes at any address, and pass the state that it returns
 * to the filter and the delay-line functions of the same types. Init copies the taps, and a sparse filter's positions,
 * into the state, so that the caller's arrays may change or go once it returns. A state points into its buffer, so it
 * cannot be moved, and serves one call at a time. A signal may be filtered in pieces of any length. Init on the buffer
 * of a state that is no longer wanted builds a new one there, which starts afresh.
 *
 * One type code is that of both the taps and the data. Of two, the first is that of the taps, the delay line and all
 * the arithmetic, and the second that of the data. */
#ifndef VEKS_IIR_H
#define VEKS_IIR_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

typedef struct VekIirState VekIirState;
typedef struct VekIirIirState VekIirIirState;
typedef struct VekIirSparseState VekIirSparseState;

/* GetStateSize: the bytes of a state of that order, or of numBq sections. The size need not grow with the order.
 *
 * Returns vekResultNullPointer, then vekResultBadIirOrder for a count below 1, then vekResultSizeOverflow. */
VekResult veksIIRGetStateSize_32f(int order, int* bufferSize);
VekResult veksIIRGetStateSize_64f(int order, int* bufferSize);
VekResult veksIIRGetStateSize_32fc(int order, int* bufferSize);
VekResult veksIIRGetStateSize_64fc(int order, int* bufferSize);
VekResult veksIIRGetStateSize32f_16s(int order, int* bufferSize);
VekResult veksIIRGetStateSize32fc_16sc(int order, int* bufferSize);
VekResult veksIIRGetStateSize64f_32f(int order, int* bufferSize);
VekResult veksIIRGetStateSize64fc_32fc(int order, int* bufferSize);
VekResult veksIIRGetStateSize64f_32s(int order, int* bufferSize);
VekResult veksIIRGetStateSize64fc_32sc(int order, int* bufferSize);
VekResult veksIIRGetStateSize64f_16s(int order, int* bufferSize);
VekResult veksIIRGetStateSize64fc_16sc(int order, int* bufferSize);

VekResult veksIIRGetStateSize_BiQuad_32f(int numBq, int* bufferSize);
VekResult veksIIRGetStateSize_BiQuad_64f(int numBq, int* bufferSize);
VekResult veksIIRGetStateSize_BiQuad_32fc(int numBq, int* bufferSize);
VekResult veksIIRGetStateSize_BiQuad_64fc(int numBq, int* bufferSize);
VekResult veksIIRGetStateSize32f_BiQuad_16s(int numBq, int* bufferSize);
VekResult veksIIRGetStateSize32fc_BiQuad_16sc(int numBq, int* bufferSize);
VekResult veksIIRGetStateSize64f_BiQuad_32f(int numBq, int* bufferSize);
VekResult veksIIRGetStateSize64fc_BiQuad_32fc(int numBq, int* bufferSize);
VekResult veksIIRGetStateSize64f_BiQuad_32s(int numBq, int* bufferSize);
VekResult veksIIRGetStateSize64fc_BiQuad_32sc(int numBq, int* bufferSize);
VekResult veksIIRGetStateSize64f_BiQuad_16s(int numBq, int* bufferSize);
VekResult veksIIRGetStateSize64fc_BiQuad_16sc(int numBq, int* bufferSize);

/* Init, arbitrary order N: a0·y[n] = b0·x[n] + ... + bN·x[n-N] - a1·y[n-1] - ... - aN·y[n-N].
 *
 * taps is b0..bN, then a0..aN. dlyLine is the N values of the transposed direct form II, or null for zeros. With the
 * taps divided by a0, a sample gives y = b0·x + d[0], and then d[k] = d[k+1] + b[k+1]·x - a[k+1]·y.
 *
 * Init also chooses how the state filters. Its fast engine folds several samples of that recursion into one product: a
 * matrix over a block of eight samples for the orders 1 to 8 with data of the taps' type, and otherwise rows that give
 * four outputs at once. Their weights are rounded to the taps' precision, so the engine is a slightly different
 * filter, the same one block after block: its error adds up through the feedback as a wrong tap would, where the
 * roundings of the recursion above mostly cancel. Init bounds both from the taps alone, from the response of 1/A to
 * an impulse over up to 2048 samples: the engine is kept only where that response has died away within them (its last
 * quarter holds at most 2^-10 of its sum of magnitudes, which a pole of radius 0.996 or more fails), and where the
 * engine's weights, times that sum, come to at most 8 times the recursion's taps times the root of its sum of squares.
 * Otherwise, and above order 511, the state filters sample by sample as above, no slower than a plain loop over the
 * taps, and its outputs then never depend on how the signal is cut. No signal is run. Init takes 13 to 30 us up to
 * order 12 and 0.06 to 0.25 ms at order 128 where the response dies away slowest, and a few us where it dies away fast
 * (an AMD Zen 5 core). The choice depends on the taps alone, and is the same in every mode and with either compiler. Of
 * the library's own Butterworth and Chebyshev (0.5 dB) lowpass designs of orders 1 to 12 at 11 cut-offs from 0.01 to
 * 0.45, 57 of 264 keep the engine where the data are of the taps' type and 51 of 264 in the other forms: most of orders
 * 1 and 2, about half of order 3, few of 4 to 8 and none above, and more often at cut-offs from 0.2 to 0.4 than near 0
 * or 0.5.
 *
 * Returns vekResultNullPointer, then vekResultBadIirOrder, then vekResultZeroDivisor for a0 = 0. After that last error
 * *state has been written, but must not be used. */
VekResult veksIIRInit_32f(VekIirState** state, const float* taps, int order, const float* dlyLine, uint8_t* buffer);
VekResult veksIIRInit_64f(VekIirState** state, const double* taps, int order, const double* dlyLine, uint8_t* buffer);
VekResult veksIIRInit_32fc(VekIirState** state, const Vek32fc* taps, int order, const Vek32fc* dlyLine,
                           uint8_t* buffer);
VekResult veksIIRInit_64fc(VekIirState** state, const Vek64fc* taps, int order, const Vek64fc* dlyLine,
                           uint8_t* buffer);
VekResult veksIIRInit32f_16s(VekIirState** state, const float* taps, int order, const float* dlyLine, uint8_t* buffer);
VekResult veksIIRInit32fc_16sc(VekIirState** state, const Vek32fc* taps, int order, const Vek32fc* dlyLine,
                               uint8_t* buffer);
VekResult veksIIRInit64f_32f(VekIirState** state, const double* taps, int order, const double* dlyLine,
                             uint8_t* buffer);
VekResult veksIIRInit64fc_32fc(VekIirState** state, const Vek64fc* taps, int order, const Vek64fc* dlyLine,
                               uint8_t* buffer);
VekResult veksIIRInit64f_32s(VekIirState** state, const double* taps, int order, const double* dlyLine,
                             uint8_t* buffer);
VekResult veksIIRInit64fc_32sc(VekIirState** state, const Vek64fc* taps, int order, const Vek64fc* dlyLine,
                               uint8_t* buffer);
VekResult veksIIRInit64f_16s(VekIirState** state, const double* taps, int order, const double* dlyLine,
                             uint8_t* buffer);
VekResult veksIIRInit64fc_16sc(VekIirState** state, const Vek64fc* taps, int order, const Vek64fc* dlyLine,
                               uint8_t* buffer);

/* Init, BiQuad: numBq filters of order 2, each feeding the next.
 *
 * taps is b0, b1, b2, a0, a1, a2 for each section, and dlyLine d[0], d[1] for each, or null. The results are those
 * above, and a b0 of zero also gives vekResultZeroDivisor. */
VekResult veksIIRInit_BiQuad_32f(VekIirState** state, const float* taps, int numBq, const float* dlyLine,
                                 uint8_t* buffer);
VekResult veksIIRInit_BiQuad_64f(VekIirState** state, const double* taps, int numBq, const double* dlyLine,
                                 uint8_t* buffer);
VekResult veksIIRInit_BiQuad_32fc(VekIirState** state, const Vek32fc* taps, int numBq, const Vek32fc* dlyLine,
                                  uint8_t* buffer);
VekResult veksIIRInit_BiQuad_64fc(VekIirState** state, const Vek64fc* taps, int numBq, const Vek64fc* dlyLine,
                                  uint8_t* buffer);
VekResult veksIIRInit32f_BiQuad_16s(VekIirState** state, const float* taps, int numBq, const float* dlyLine,
                                    uint8_t* buffer);
VekResult veksIIRInit32fc_BiQuad_16sc(VekIirState** state, const Vek32fc* taps, int numBq, const Vek32fc* dlyLine,
                                      uint8_t* buffer);
VekResult veksIIRInit64f_BiQuad_32f(VekIirState** state, const double* taps, int numBq, const double* dlyLine,
                                    uint8_t* buffer);
VekResult veksIIRInit64fc_BiQuad_32fc(VekIirState** state, const Vek64fc* taps, int numBq, const Vek64fc* dlyLine,
                                      uint8_t* buffer);
VekResult veksIIRInit64f_BiQuad_32s(VekIirState** state, const double* taps, int numBq, const double* dlyLine,
                                    uint8_t* buffer);
VekResult veksIIRInit64fc_BiQuad_32sc(VekIirState** state, const Vek64fc* taps, int numBq, const Vek64fc* dlyLine,
                                      uint8_t* buffer);
VekResult veksIIRInit64f_BiQuad_16s(VekIirState** state, const double* taps, int numBq, const double* dlyLine,
                                    uint8_t* buffer);
VekResult veksIIRInit64fc_BiQuad_16sc(VekIirState** state, const Vek64fc* taps, int numBq, const Vek64fc* dlyLine,
                                      uint8_t* buffer);

/* The cascade in direct form I. Its delay line is x[n-2], x[n-1], y[n-2], y[n-1] for each section.
 *
 * The 32f form accepts b0 = 0, and uses veksIIRGetDlyLine_32f and veksIIRSetDlyLine_32f. The 32s form has delay-line
 * functions of its own. Its line is not scaled, and is read rounded to nearest even and saturated. */
VekResult veksIIRGetStateSize_BiQuad_DF1_32f(int numBq, int* bufferSize);
VekResult veksIIRInit_BiQuad_DF1_32f(VekIirState** state, const float* taps, int numBq, const float* dlyLine,
                                     uint8_t* buffer);
VekResult veksIIRGetStateSize64f_BiQuad_DF1_32s(int numBq, int* bufferSize);
VekResult veksIIRInit64f_BiQuad_DF1_32s(VekIirState** state, const double* taps, int numBq, const int32_t* dlyLine,
                                        uint8_t* buffer);
VekResult veksIIRGetDlyLine64f_DF1_32s(const VekIirState* state, int32_t* dlyLine);
VekResult veksIIRSetDlyLine64f_DF1_32s(VekIirState* state, const int32_t* dlyLine);

/* GetDlyLine and SetDlyLine: the delay line as Init takes it, after the last sample filtered. Setting null sets zeros.
 *
 * Return vekResultNullPointer, then vekResultRecordMismatch for a state of other types. */
VekResult veksIIRGetDlyLine_32f(const VekIirState* state, float* dlyLine);
VekResult veksIIRGetDlyLine_64f(const VekIirState* state, double* dlyLine);
VekResult veksIIRGetDlyLine_32fc(const VekIirState* state, Vek32fc* dlyLine);
VekResult veksIIRGetDlyLine_64fc(const VekIirState* state, Vek64fc* dlyLine);
VekResult veksIIRGetDlyLine32f_16s(const VekIirState* state, float* dlyLine);
VekResult veksIIRGetDlyLine32fc_16sc(const VekIirState* state, Vek32fc* dlyLine);
VekResult veksIIRGetDlyLine64f_32f(const VekIirState* state, double* dlyLine);
VekResult veksIIRGetDlyLine64fc_32fc(const VekIirState* state, Vek64fc* dlyLine);
VekResult veksIIRGetDlyLine64f_32s(const VekIirState* state, double* dlyLine);
VekResult veksIIRGetDlyLine64fc_32sc(const VekIirState* state, Vek64fc* dlyLine);
VekResult veksIIRGetDlyLine64f_16s(const VekIirState* state, double* dlyLine);
VekResult veksIIRGetDlyLine64fc_16sc(const VekIirState* state, Vek64fc* dlyLine);

VekResult veksIIRSetDlyLine_32f(VekIirState* state, const float* dlyLine);
VekResult veksIIRSetDlyLine_64f(VekIirState* state, const double* dlyLine);
VekResult veksIIRSetDlyLine_32fc(VekIirState* state, const Vek32fc* dlyLine);
VekResult veksIIRSetDlyLine_64fc(VekIirState* state, const Vek64fc* dlyLine);
VekResult veksIIRSetDlyLine32f_16s(VekIirState* state, const float* dlyLine);
VekResult veksIIRSetDlyLine32fc_16sc(VekIirState* state, const Vek32fc* dlyLine);
VekResult veksIIRSetDlyLine64f_32f(VekIirState* state, const double* dlyLine);
VekResult veksIIRSetDlyLine64fc_32fc(VekIirState* state, const Vek64fc* dlyLine);
VekResult veksIIRSetDlyLine64f_32s(VekIirState* state, const double* dlyLine);
VekResult veksIIRSetDlyLine64fc_32sc(VekIirState* state, const Vek64fc* dlyLine);
VekResult veksIIRSetDlyLine64f_16s(VekIirState* state, const double* dlyLine);
VekResult veksIIRSetDlyLine64fc_16sc(VekIirState* state, const Vek64fc* dlyLine);

/* IIR: filters len samples through a state of any form. dst may be src, but must not overlap it in any other way.
 *
 * The last bits of the outputs can depend on how the signal is cut into calls and on the addresses of the arrays. They
 * do not for the orders 1 to 8 with data of the taps' type, nor for a state that Init set to filter sample by sample;
 * but on the block matrix a NaN or an infinity can spread to as many as seven outputs before it.
 *
 * The filters multiply taps, divided by a0, with one another, so taps far beyond those of a stable filter can overflow
 * there and turn even zero input into NaN, which the integer forms store as stated below. For one section with taps in
 * double precision that happens from an a1 of 2^256 in magnitude (real taps) or 2^512 (complex), or a real a2 of 2^512.
 *
 * Returns vekResultNullPointer, then vekResultBadLength for len < 1, then vekResultRecordMismatch. */
VekResult veksIIR_32f(const float* src, float* dst, int len, VekIirState* state);
VekResult veksIIR_32f_I(float* srcDst, int len, VekIirState* state);
VekResult veksIIR_64f(const double* src, double* dst, int len, VekIirState* state);
VekResult veksIIR_64f_I(double* srcDst, int len, VekIirState* state);
VekResult veksIIR_32fc(const Vek32fc* src, Vek32fc* dst, int len, VekIirState* state);
VekResult veksIIR_32fc_I(Vek32fc* srcDst, int len, VekIirState* state);
VekResult veksIIR_64fc(const Vek64fc* src, Vek64fc* dst, int len, VekIirState* state);
VekResult veksIIR_64fc_I(Vek64fc* srcDst, int len, VekIirState* state);
VekResult veksIIR64f_32f(const float* src, float* dst, int len, VekIirState* state);
VekResult veksIIR64f_32f_I(float* srcDst, int len, VekIirState* state);
VekResult veksIIR64fc_32fc(const Vek32fc* src, Vek32fc* dst, int len, VekIirState* state);
VekResult veksIIR64fc_32fc_I(Vek32fc* srcDst, int len, VekIirState* state);

/* The same on integers. Each output is multiplied by 2^-scaleFactor, saturated, and rounded in the CALLER'S rounding
 * mode; the recursion goes on from the exact value. A NaN is stored as the lowest value with 32f or 32fc taps, and as
 * the highest with 64f or 64fc taps. */
VekResult veksIIR32f_16s_Sfs(const int16_t* src, int16_t* dst, int len, VekIirState* state, int scaleFactor);
VekResult veksIIR32f_16s_ISfs(int16_t* srcDst, int len, VekIirState* state, int scaleFactor);
VekResult veksIIR32fc_16sc_Sfs(const Vek16sc* src, Vek16sc* dst, int len, VekIirState* state, int scaleFactor);
VekResult veksIIR32fc_16sc_ISfs(Vek16sc* srcDst, int len, VekIirState* state, int scaleFactor);
VekResult veksIIR64f_32s_Sfs(const int32_t* src, int32_t* dst, int len, VekIirState* state, int scaleFactor);
VekResult veksIIR64f_32s_ISfs(int32_t* srcDst, int len, VekIirState* state, int scaleFactor);
VekResult veksIIR64fc_32sc_Sfs(const Vek32sc* src, Vek32sc* dst, int len, VekIirState* state, int scaleFactor);
VekResult veksIIR64fc_32sc_ISfs(Vek32sc* srcDst, int len, VekIirState* state, int scaleFactor);
VekResult veksIIR64f_16s_Sfs(const int16_t* src, int16_t* dst, int len, VekIirState* state, int scaleFactor);
VekResult veksIIR64f_16s_ISfs(int16_t* srcDst, int len, VekIirState* state, int scaleFactor);
VekResult veksIIR64fc_16sc_Sfs(const Vek16sc* src, Vek16sc* dst, int len, VekIirState* state, int scaleFactor);
VekResult veksIIR64fc_16sc_ISfs(Vek16sc* srcDst, int len, VekIirState* state, int scaleFactor);

/* Several channels, each with its own arrays, state and scale factor. All the states must be of one form, and for 32f
 * that must be one of the two cascades.
 *
 * Return vekResultNullPointer, then vekResultBadLength, then for nChannels < 1 vekResultBadChannelNumber (32f) or
 * vekResultBadChannelCount (32s). A null pointer or a wrong state in a channel gives vekResultNullPointer or
 * vekResultRecordMismatch AFTER the channels before it have been filtered. */
VekResult veksIIR_32f_P(const float* const* src, float* const* dst, int len, int nChannels, VekIirState* const* states);
VekResult veksIIR_32f_IP(float* const* srcDst, int len, int nChannels, VekIirState* const* states);
VekResult veksIIR64f_32s_PSfs(const int32_t* const* src, int32_t* const* dst, int len, int nChannels,
                              VekIirState* const* states, const int* scaleFactors);
VekResult veksIIR64f_32s_IPSfs(int32_t* const* srcDst, int len, int nChannels, VekIirState* const* states,
                               const int* scaleFactors);

/* Zero-phase filters: the arguments and results of these are those of the arbitrary order above, except that a null
 * dlyLine stands for the steady state under a constant input of 1. That is not finite if a0 + ... + aN = 0. Init
 * chooses between the engine and the recursion as it does there, and both passes go the way it chose. */
VekResult veksIIRIIRGetStateSize_32f(int order, int* bufferSize);
VekResult veksIIRIIRInit_32f(VekIirIirState** state, const float* taps, int order, const float* dlyLine,
                             uint8_t* buffer);
VekResult veksIIRIIRGetStateSize64f_32f(int order, int* bufferSize);
VekResult veksIIRIIRInit64f_32f(VekIirIirState** state, const double* taps, int order, const double* dlyLine,
                                uint8_t* buffer);
VekResult veksIIRIIRGetStateSize_64f(int order, int* bufferSize);
VekResult veksIIRIIRInit_64f(VekIirIirState** state, const double* taps, int order, const double* dlyLine,
                             uint8_t* buffer);

VekResult veksIIRIIRGetDlyLine_32f(const VekIirIirState* state, float* dlyLine);
VekResult veksIIRIIRSetDlyLine_32f(VekIirIirState* state, const float* dlyLine);
VekResult veksIIRIIRGetDlyLine64f_32f(const VekIirIirState* state, double* dlyLine);
VekResult veksIIRIIRSetDlyLine64f_32f(VekIirIirState* state, const double* dlyLine);
VekResult veksIIRIIRGetDlyLine_64f(const VekIirIirState* state, double* dlyLine);
VekResult veksIIRIIRSetDlyLine_64f(VekIirIirState* state, const double* dlyLine);

/* IIRIIR: filters a whole signal forwards and then backwards, which squares the magnitude response and leaves no phase
 * shift. The signal is extended at both ends by 3N samples of odd reflection. The forward pass starts from the delay
 * line times its first sample, the backward pass from the steady state times its first; afterwards the delay line is
 * the steady state. dst may be src, but must not overlap it in any other way; in place, the outputs of a signal of more
 * than 1024 samples may differ from those out of place in their last bits.
 *
 * Returns vekResultNullPointer, then vekResultRecordMismatch for any state but one from the matching veksIIRIIRInit,
 * then vekResultSignalTooShort for len <= 3N. */
VekResult veksIIRIIR_32f(const float* src, float* dst, int len, VekIirIirState* state);
VekResult veksIIRIIR_32f_I(float* srcDst, int len, VekIirIirState* state);
VekResult veksIIRIIR64f_32f(const float* src, float* dst, int len, VekIirIirState* state);
VekResult veksIIRIIR64f_32f_I(float* srcDst, int len, VekIirIirState* state);
VekResult veksIIRIIR_64f(const double* src, double* dst, int len, VekIirIirState* state);
VekResult veksIIRIIR_64f_I(double* srcDst, int len, VekIirIirState* state);

/* Sparse filter: y[n] = sum of b[i]·x[n - p[i]] + sum of a[j]·y[n - q[j]]. The feedback taps enter with a PLUS sign,
 * and nothing is normalised.
 *
 * taps is the numCount b and then the denCount a; tapPos is their positions, each list strictly rising, p from 0 or
 * more and q from 1 or more. numOrder and denOrder are the last positions. dlyLine is x[-1] to x[-numOrder] and then
 * y[-1] to y[-denOrder], or null for zeros. dst must not overlap src.
 *
 * All return vekResultNullPointer first. Then the size query and Init return vekResultBadIirOrder for a count below 1
 * (the query accepts denCount = 0) and vekResultBadTapPositions, and the query vekResultSizeOverflow; the filter
 * returns vekResultBadLength for len < 1. Unlike the other states, a sparse one carries no identifier, so nothing
 * checks that an Init built it: any other memory gives wrong outputs or a fault. */
VekResult veksIIRSparseGetStateSize_32f(int numCount, int denCount, int numOrder, int denOrder, int* bufferSize);
VekResult veksIIRSparseInit_32f(VekIirSparseState** state, const float* taps, const int32_t* tapPos, int numCount,
                                int denCount, const float* dlyLine, uint8_t* buffer);
VekResult veksIIRSparse_32f(const float* src, float* dst, int len, VekIirSparseState* state);

VEK_END_DECLARATIONS

#endif

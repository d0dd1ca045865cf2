/* Single-rate FIR filters: dst[n] = sum of taps[m]·src[n - m] for m = 0 to tapsLen - 1. */
#ifndef VEKS_FIR_H
#define VEKS_FIR_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

/* The bytes of a setup and of a work buffer, for any method. Both are at least 1, so neither may be null. Both may lie
 * at any address, though a buffer aligned to 64 bytes is fastest. dataType is 32f, 32fc, 64f or 64fc; the 16s and 16sc
 * filters use the sizes of 32f and 32fc.
 *
 * Returns, in this order: vekResultBadLength for tapsLen < 1; vekResultBadElementType; vekResultNullPointer;
 * vekResultBadFftOrder or vekResultSizeOverflow if there are too many taps. */
VekResult veksFIRSRGetSize(int tapsLen, VekElementType dataType, int* setupSize, int* bufferSize);
VekResult veksFIRSRGetSize32f_32fc(int tapsLen, int* setupSize, int* bufferSize);

/* Builds a setup, which keeps its own copy of the taps and cannot be moved. Give the filters the same pointer.
 *
 * With vekComputeAuto a call goes through the FFT when both its counts reach these, and is direct otherwise:
 *              32f   32fc   64f   64fc   32f_32fc
 *   tapsLen     52     18    34     21         52
 *   numIters   256    128   512    256        128
 *
 * Returns, in this order: vekResultBadLength; vekResultNullPointer; vekResultBadMethod; vekResultBadFftOrder. */
VekResult veksFIRSRInit_32f(const float* taps, int tapsLen, VekComputeMethod method, uint8_t* setup);
VekResult veksFIRSRInit_32fc(const Vek32fc* taps, int tapsLen, VekComputeMethod method, uint8_t* setup);
VekResult veksFIRSRInit_64f(const double* taps, int tapsLen, VekComputeMethod method, uint8_t* setup);
VekResult veksFIRSRInit_64fc(const Vek64fc* taps, int tapsLen, VekComputeMethod method, uint8_t* setup);
VekResult veksFIRSRInit32f_32fc(const float* taps, int tapsLen, VekComputeMethod method, uint8_t* setup);

/* Filters numIters samples. The setup is only read, so calls with buffers of their own may share it.
 *
 * A delay line holds the last tapsLen - 1 inputs, oldest first. dlySrc is the one before the call (null: zeros), and
 * dlyDst receives the one after it (null: not wanted). dst may be src or dlySrc, and dlyDst may be dlySrc; no other
 * arrays may overlap.
 *
 * The last bits of an output depend on the method, on its place in the call and on the arrays' alignment. An infinity
 * or a NaN may spoil up to seven outputs on either side of those it belongs to, and through the FFT every output within
 * 4·tapsLen samples of it.
 *
 * Through the FFT, of L points (the power of two above 2·tapsLen; for 32f_32fc, L floats above 4·tapsLen), an output
 * is off its sum by at most (log2 L + 1)·2^-20 (64f and 64fc: 2^-49) times the product of the root sums of squares of
 * the taps and of the call's inputs with its delay line, and by the least normal number times 2L·(the sums of the
 * magnitudes of both) + 4·log2 L more: a signal near or below the least normal number loses its bits there. Finite
 * signals whose spectra, or their products, would pass the range are scaled by powers of two, so that an output
 * overflows only where its sum does, or where that bound reaches past the largest finite value: an output near one
 * that overflows, or of signals whose root sums of squares multiply to beyond the range, may then be an infinity that
 * the caller's rounding gives for its sum plus or minus the bound, though its own sum is finite.
 *
 * Returns vekResultNullPointer for a null src, dst, setup or buffer, then vekResultBadLength. A setup carries no
 * identifier, so nothing checks that an Init completed it: any other memory gives wrong outputs or a fault. */
VekResult veksFIRSR_32f(const float* src, float* dst, int numIters, const uint8_t* setup, const float* dlySrc,
                        float* dlyDst, uint8_t* buffer);
VekResult veksFIRSR_32fc(const Vek32fc* src, Vek32fc* dst, int numIters, const uint8_t* setup, const Vek32fc* dlySrc,
                         Vek32fc* dlyDst, uint8_t* buffer);
VekResult veksFIRSR_64f(const double* src, double* dst, int numIters, const uint8_t* setup, const double* dlySrc,
                        double* dlyDst, uint8_t* buffer);
VekResult veksFIRSR_64fc(const Vek64fc* src, Vek64fc* dst, int numIters, const uint8_t* setup, const Vek64fc* dlySrc,
                         Vek64fc* dlyDst, uint8_t* buffer);
VekResult veksFIRSR32f_32fc(const Vek32fc* src, Vek32fc* dst, int numIters, const uint8_t* setup, const Vek32fc* dlySrc,
                            Vek32fc* dlyDst, uint8_t* buffer);

/* The same with a 32f or a 32fc setup, always directly. Outputs are rounded half to even and saturated. */
VekResult veksFIRSR_16s(const int16_t* src, int16_t* dst, int numIters, const uint8_t* setup, const int16_t* dlySrc,
                        int16_t* dlyDst, uint8_t* buffer);
VekResult veksFIRSR_16sc(const Vek16sc* src, Vek16sc* dst, int numIters, const uint8_t* setup, const Vek16sc* dlySrc,
                         Vek16sc* dlyDst, uint8_t* buffer);

VEK_END_DECLARATIONS

#endif

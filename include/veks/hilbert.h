/* The analytic signal of N real values: dst[n] = x[n] + i * h[n], h being the discrete Hilbert transform of x.
 *
 * It is computed from the spectrum X[k] = sum over n of x[n] * exp(-2*pi*i*k*n/N):
 *
 *   dst[n] = (1/N) * sum over k of w[k] * X[k] * exp(+2*pi*i*k*n/N)
 *
 * with w = 1 for bin 0 and, for even N, bin N/2; w = 2 for the bins below N/2; and w = 0 above. For N = 1 and 2 the
 * result is (x[n], 0).
 *
 * The sum is formed before it is divided by N, so it overflows where N·|dst[n]| reaches the largest float (about
 * 3.4e38), N times lower than dst itself would: of 1024 elements of 2^120 times values in [-1, 1], nearly every
 * output is NaN, and a single nonzero element x0 gives an infinity from N·|x0| of about 3.4e38 on. Where N times the
 * sum of the |x[n]| lies below the largest float, every output is finite; scale larger data down first (veksMulC),
 * and the result back.
 *
 *   veksHilbertGetSize_32f32fc(len, vekHintDefault, &specSize, &bufferSize);
 *   veksHilbertInit_32f32fc(len, vekHintDefault, spec, buffer);
 *   veksHilbert_32f32fc(src, dst, spec, buffer);
 *
 * The setup is the caller's block itself, at any address; it points into itself, so it cannot be moved or copied. The
 * buffer, of any alignment, serves Init and every transform, and holds nothing between calls. */
#ifndef VEKS_HILBERT_H
#define VEKS_HILBERT_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

typedef struct VekHilbertSetup VekHilbertSetup;

/* The bytes of the setup and of the buffer. The hint is handed to the DFTs that the setup holds.
 *
 * Errors, in this order: vekResultNullPointer; vekResultBadLength below 1; any error of the DFT size queries, such as
 * vekResultBadLength above 2^26 - 1 unless N is a power of two; vekResultSizeOverflow. */
VekResult veksHilbertGetSize_32f32fc(int len, VekHint hint, int* specSize, int* bufferSize);

/* Errors, in this order: vekResultNullPointer; vekResultBadLength below 1; whatever the size query refuses, before
 * anything but the header is written; then any error of the DFTs that Init builds. The first two write nothing, so a
 * block that held a setup still holds it; after a later error the block holds no setup, and the transform refuses
 * it. */
VekResult veksHilbertInit_32f32fc(int len, VekHint hint, VekHilbertSetup* spec, uint8_t* buffer);

/* N reals to N complex values; the arrays must not overlap.
 *
 * Errors, in this order: vekResultNullPointer; vekResultRecordMismatch for a block that Init did not build; any error
 * of the DFTs. After an error of the inverse DFT, dst holds the weighted half spectrum. */
VekResult veksHilbert_32f32fc(const float* src, Vek32fc* dst, VekHilbertSetup* spec, uint8_t* buffer);

VEK_END_DECLARATIONS

#endif

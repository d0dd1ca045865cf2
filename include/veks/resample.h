/* Polyphase resampling with a Kaiser-windowed sinc lowpass.
 *
 * Both resamplers keep their filter in a record that lies at exactly the pointer the caller gives, at any alignment,
 * and that a size query sizes. Init builds it, with pointers into itself, so it cannot be moved afterwards. The
 * resampling calls only read it, so one record may serve several streams and threads at once. A stream's state is the
 * caller's: the position *pTime of its next output, counted in input samples from src[0], and the samples around it.
 * Each call reads history before src and look-ahead past src[len - 1], as stated below, and moves *pTime on to the next
 * output; when the caller moves its buffer, it shifts *pTime with it (a stream that hands each block at the same
 * place subtracts len after each call). The sinc is centred on each output's position, so resampling adds no delay.
 * dst must not overlap what a call reads of src. 16-bit outputs are rounded half away from zero and saturated.
 *
 * Neither record carries an identifier, so nothing checks that the matching Init built it: any other memory gives
 * wrong outputs or a fault. */
#ifndef VEKS_RESAMPLE_H
#define VEKS_RESAMPLE_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

typedef struct VekResamplePolyphaseSetup VekResamplePolyphaseSetup;
typedef struct VekResamplePolyphaseFixedSetup VekResamplePolyphaseFixedSetup;

/* Any real factor, the output rate over the input rate.
 *
 * The prototype h covers window input samples, window / 2 on either side of its centre, in a table of n + 1 entries,
 * nStep to an input sample, with n = trunc((window·0.5)·nStep) in single precision:
 *   h[i] = sin(i·rollf·pi / nStep) / (i·pi / nStep) · I0(alpha·sqrt(1 - (i / n)²)) / I0(alpha),  h[0] = rollf,
 * scaled so that the taps at whole input samples sum to 1. rollf in (0, 1] is the cut-off over half the input rate and
 * alpha in [1, 713] the Kaiser parameter. The 32f filter keeps single-precision taps, and so does the 16s filter with
 * vekHintPrecision; with another hint it keeps 16-bit taps whose largest is ±16383. The sums are double precision.
 *
 * An output at position t is norm · (Σ src[floor(t) - k]·h(d) + Σ src[floor(t) + 1 + k]·h(d)), d being the distance
 * of each sample from t, and h between table entries interpolated linearly. When factor < 1, d and the outputs are
 * multiplied by factor, so that the filter cuts at the output band. Outputs lie at *pTime, *pTime + 1/factor, ...
 * below len + trunc(*pTime); *pOutLen counts them, and dst holds about (len + trunc(*pTime) - *pTime)·factor, rounded
 * up. A call reads src[floor(*pTime) - H] to src[len + trunc(*pTime) + H], where H = floor(n / nStep) when
 * factor >= 1 and ceil((n + 1) / (factor·nStep)) otherwise. *pTime may be negative.
 *
 * The size query returns vekResultNullPointer, then vekResultBadLength for nStep < 1, vekResultBadArgument for
 * window < 2 / nStep or a table of more than 268435454 entries (a NaN window too), and vekResultSizeOverflow if the
 * size passes INT_MAX. Init returns vekResultNullPointer, vekResultBadLength, then vekResultBadArgument for the window,
 * for rollf outside (0, 1], for alpha outside [1, 713] (a NaN lies in neither) and for the table's size, in this order,
 * then vekResultSizeOverflow where the size query does.
 * The resampling calls return vekResultNullPointer, then vekResultBadLength for a factor that is not positive and
 * finite, for len < 1, and for a factor so large or small, or a *pTime so far out or not finite, that the outputs
 * would not fit in an int, the positions would not advance, or an index read, floor(*pTime) - H or
 * len + trunc(*pTime) + H, would lie outside an int. On an error nothing of src is read and nothing is written. */
VekResult veksResamplePolyphaseGetSize_16s(float window, int nStep, int* pSize, VekHint hint);
VekResult veksResamplePolyphaseGetSize_32f(float window, int nStep, int* pSize);
VekResult veksResamplePolyphaseInit_16s(float window, int nStep, float rollf, float alpha,
                                        VekResamplePolyphaseSetup* pSpec, VekHint hint);
VekResult veksResamplePolyphaseInit_32f(float window, int nStep, float rollf, float alpha,
                                        VekResamplePolyphaseSetup* pSpec, VekHint hint);
VekResult veksResamplePolyphase_16s(const int16_t* src, int len, int16_t* dst, double factor, float norm, double* pTime,
                                    int* pOutLen, const VekResamplePolyphaseSetup* pSpec);
VekResult veksResamplePolyphase_32f(const float* src, int len, float* dst, double factor, float norm, double* pTime,
                                    int* pOutLen, const VekResamplePolyphaseSetup* pSpec);

/* A fixed ratio outRate / inRate, reduced to U / D in lowest terms.
 *
 * The filter is a bank of U rows, one to each phase q of the grid of 1/U input sample. Row q weights the samples at
 * distances (q + kU) / U before an output and (U - q + kU) / U after it with the prototype h(u), u in units of 1/U
 * sample, for k < half; row 0 also weights the sample at the output's own position. With flen = len rounded up to a
 * multiple of 4 and half = flen / 2, M = max(U, D) and s = sqrt(1 - (u / (U·half))²),
 *   h(u) = sin(u·rollf·pi / M) / (u·pi / M) · I0(alpha·s) / I0(alpha),  h(0) = rollf,
 * scaled so that the taps at whole input samples, or for U < D at whole output samples, sum to 1. The 16s bank holds
 * 16384·h rounded, unless built with vekHintPrecision, when it holds h in single precision as the 32f bank does; the
 * 32f filter then sums in double precision, and otherwise in single precision. The 16-bit sums are exact.
 *
 * The outputs lie on the grid at trunc(*pTime) + (q0 + kD) / U below len + trunc(*pTime), where q0 is the fraction of
 * *pTime rounded to the grid: *pOutLen = ceil((len·U - q0) / D) of them, scaled by norm and, for U < D, by U / D.
 * *pTime moves on by *pOutLen·D / U, keeping its fraction below the grid, so that it may end a little below the next
 * block's start, which is its grid point 0; a position that rounds to a point before src[0] is refused. A call reads
 * src[trunc(*pTime) - half] (one later when q0 is not 0) to src[len + trunc(*pTime) - 1 + half].
 *
 * The size query reports the record's bytes, flen and the height U. It returns vekResultNullPointer, then
 * vekResultBadLength for a rate or len below 1, then vekResultBadArgument if the record would pass 2^31 - 2 bytes.
 * Init returns vekResultNullPointer, vekResultBadLength, then vekResultBadArgument for rollf outside (0, 1], for alpha
 * outside [1, 713] and for every size that the query refuses. The resampling calls return vekResultNullPointer,
 * vekResultBadLength for len < 1, then vekResultBadArgument for a *pTime that rounds to a negative grid point, is NaN
 * or is 2^31 or more, and vekResultSizeOverflow if the outputs would pass INT_MAX.
 *
 * GetFixedFilter copies the first min(step, 2·half + 4) entries of each of the first height rows to pFilter, step
 * entries apart, and SetFixedFilter copies them back into the bank; row q uses its entries 0 to 2·half - 1, and row 0
 * also entry 2·half. On a 16s record built with vekHintPrecision they convert: Get gives 16384·h rounded and
 * saturated, and Set stores value / 16384. They return vekResultNullPointer, then vekResultBadLength for step < 1,
 * height < 1 or height > U. */
VekResult veksResamplePolyphaseFixedGetSize_16s(int inRate, int outRate, int len, int* pSize, int* pLen, int* pHeight,
                                                VekHint hint);
VekResult veksResamplePolyphaseFixedGetSize_32f(int inRate, int outRate, int len, int* pSize, int* pLen, int* pHeight);
VekResult veksResamplePolyphaseFixedInit_16s(int inRate, int outRate, int len, float rollf, float alpha,
                                             VekResamplePolyphaseFixedSetup* pSpec, VekHint hint);
VekResult veksResamplePolyphaseFixedInit_32f(int inRate, int outRate, int len, float rollf, float alpha,
                                             VekResamplePolyphaseFixedSetup* pSpec, VekHint hint);
VekResult veksResamplePolyphaseFixed_16s(const int16_t* src, int len, int16_t* dst, float norm, double* pTime,
                                         int* pOutLen, const VekResamplePolyphaseFixedSetup* pSpec);
VekResult veksResamplePolyphaseFixed_32f(const float* src, int len, float* dst, float norm, double* pTime, int* pOutLen,
                                         const VekResamplePolyphaseFixedSetup* pSpec);
VekResult veksResamplePolyphaseGetFixedFilter_16s(int16_t* pFilter, int step, int height,
                                                  const VekResamplePolyphaseFixedSetup* pSpec);
VekResult veksResamplePolyphaseGetFixedFilter_32f(float* pFilter, int step, int height,
                                                  const VekResamplePolyphaseFixedSetup* pSpec);
VekResult veksResamplePolyphaseSetFixedFilter_16s(const int16_t* pFilter, int step, int height,
                                                  VekResamplePolyphaseFixedSetup* pSpec);
VekResult veksResamplePolyphaseSetFixedFilter_32f(const float* pFilter, int step, int height,
                                                  VekResamplePolyphaseFixedSetup* pSpec);

VEK_END_DECLARATIONS

#endif

/* Convolution and correlation of whole vectors.
 *
 * The low byte of algType is a VekComputeMethod, to which the correlations may add a VekCorrScaling; other bits are
 * ignored. The methods agree to rounding, and an infinity or a NaN may spoil all of a result through the FFT.
 *
 * The FFT has L points: the least power of two of at least the number of overlapping lags (or outputs), or, where one
 * signal is three times as long as the other or more, of at least 4 times the shorter; for the autocorrelation of at
 * least 2·srcLen. Through it an unscaled output is off its sum by at most (log2 L + 1)·2^-20 (64f and 64fc: 2^-49)
 * times the product of the root sums of squares of the two signals, and by the least normal number times 2L·(the sums
 * of the magnitudes of both) + 4·log2 L more: a signal near or below the least normal number loses its bits there.
 * Finite signals whose spectra, or their products, would pass the range are scaled by powers of two, so that an output
 * overflows only where its sum does, or where that bound reaches past the largest finite value: an output near one
 * that overflows, or of signals whose root sums of squares multiply to beyond the range, may then be an infinity that
 * the caller's rounding gives for its sum plus or minus the bound, though its own sum is finite.
 *
 * A work buffer may lie at any address, and has the size that the query reports for the same arguments. dst overlaps no
 * other array.
 *
 * All functions return vekResultNullPointer, then vekResultBadLength, then vekResultBadMethod, and
 * vekResultBadFftOrder if the FFT would be too long. The queries also return vekResultBadElementType and
 * vekResultSizeOverflow; with these and with vekResultBadFftOrder they report a size of 0. */
#ifndef VEKS_CONVOLVE_H
#define VEKS_CONVOLVE_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

/* dst[n] = sum of src1[k]·src2[n - k], for all src1Len + src2Len - 1 outputs; more than INT_MAX of them give
 * vekResultSizeOverflow. vekComputeAuto takes the FFT for 512 outputs or more if both lengths reach 64. The buffer is
 * required by every method. dataType is 32f or 64f. */
VekResult veksConvolveGetBufferSize(int src1Len, int src2Len, VekElementType dataType, int algType, int* bufferSize);
VekResult veksConvolve_32f(const float* src1, int src1Len, const float* src2, int src2Len, float* dst, int algType,
                           uint8_t* buffer);
VekResult veksConvolve_64f(const double* src1, int src1Len, const double* src2, int src2Len, double* dst, int algType,
                           uint8_t* buffer);

/* dstLen outputs of the same convolution, from number `bias` on, computed directly. src2 points at sample number `bias`
 * of the second signal, which therefore lies at src2[-bias] to src2[src2Len - 1 - bias]:
 *   dst[n] = sum of src1[k]·src2[n - k] over the samples that exist.
 * bias may be any int. */
VekResult veksConvBiased_32f(const float* src1, int src1Len, const float* src2, int src2Len, float* dst, int dstLen,
                             int bias);

/* dst[n] = sum of conj(src1[k])·src2[k + lowLag + n], which is 0 where the vectors do not overlap. Biased scaling
 * divides by the shorter length. dataType is 32f, 32fc, 64f or 64fc.
 *
 * vekComputeAuto takes the FFT when the number of overlapping lags, times the shorter length over the longer, reaches
 * 384 (32f), 256 (32fc) or 512. Only the FFT needs a buffer: otherwise the size is 0 and buffer may be null.
 *
 * Errors of the FFT and a missing buffer are reported after the zeros have been written. An unknown scaling gives
 * vekResultBadMethod with the unscaled result in dst, unless no lag overlaps. The size queries of both correlations
 * look at the scaling as the calls do: last, after the element type and the FFT, and the cross-correlation's not at all
 * where no lag overlaps, which needs no buffer. Unbiased scaling in single precision may be a few units in the last
 * place from the quotient. */
VekResult veksCrossCorrNormGetBufferSize(int len1, int len2, int dstLen, int lowLag, VekElementType dataType,
                                         int algType, int* bufferSize);
VekResult veksCrossCorrNorm_32f(const float* src1, int len1, const float* src2, int len2, float* dst, int dstLen,
                                int lowLag, int algType, uint8_t* buffer);
VekResult veksCrossCorrNorm_32fc(const Vek32fc* src1, int len1, const Vek32fc* src2, int len2, Vek32fc* dst, int dstLen,
                                 int lowLag, int algType, uint8_t* buffer);
VekResult veksCrossCorrNorm_64f(const double* src1, int len1, const double* src2, int len2, double* dst, int dstLen,
                                int lowLag, int algType, uint8_t* buffer);
VekResult veksCrossCorrNorm_64fc(const Vek64fc* src1, int len1, const Vek64fc* src2, int len2, Vek64fc* dst, int dstLen,
                                 int lowLag, int algType, uint8_t* buffer);

/* dst[n] = sum of conj(src[k])·src[k + n], which is 0 from n = srcLen on. Types and scaling are as above.
 * vekComputeAuto takes the FFT when both lengths reach 1200 (real) or 128 (complex). The buffer is required by every
 * method. */
VekResult veksAutoCorrNormGetBufferSize(int srcLen, int dstLen, VekElementType dataType, int algType, int* bufferSize);
VekResult veksAutoCorrNorm_32f(const float* src, int srcLen, float* dst, int dstLen, int algType, uint8_t* buffer);
VekResult veksAutoCorrNorm_32fc(const Vek32fc* src, int srcLen, Vek32fc* dst, int dstLen, int algType, uint8_t* buffer);
VekResult veksAutoCorrNorm_64f(const double* src, int srcLen, double* dst, int dstLen, int algType, uint8_t* buffer);
VekResult veksAutoCorrNorm_64fc(const Vek64fc* src, int srcLen, Vek64fc* dst, int dstLen, int algType, uint8_t* buffer);

VEK_END_DECLARATIONS

#endif

/* Sums, means, standard deviations, sums of logarithms and sliding-window sums.
 *
 * The vector is read and never written, and nothing is allocated. Every function returns vekResultNullPointer for a
 * null pointer, then vekResultBadLength for len < 1 (StdDev and MeanStdDev: len < 2), and writes nothing then. A
 * complex length counts elements, not parts.
 *
 * Integer sums are exact before they are scaled. Floating-point sums are taken in double precision in a fixed order,
 * which depends on the address of src: the same values at another address may differ in the last bits, and equal
 * values at equal addresses always give equal results. A hint of vekHintSpeed (1) takes single-precision partial sums
 * within blocks of 8192 values; every other value takes the default. */
#ifndef VEKS_STATS_H
#define VEKS_STATS_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

/* Sum, Mean of 16-bit integers: the exact sum S (of each part for complex data) is scaled in double precision by
 * 2^-scaleFactor, limited to the result's range and rounded in the caller's rounding mode (half to even by default).
 * The factor is formed as a power of two, so a scaleFactor of 1023 or more gives 0 and one of -1024 or less saturates,
 * except that 0 stays 0. The 16-bit sums saturate the 32-bit result. Mean_16s scales S/len; Mean_16sc scales S, then
 * divides by len.
 *
 * Sum_32s: the 64-bit sum S; a positive scaleFactor shifts right rounding half to even (63 or more gives 0), a
 * negative one shifts left saturating, by at most 31.
 * Mean_32s: |S|/len rounded half to even, then for scaleFactor > 0 shifted right rounding half up, the sign last.
 * For scaleFactor < 0: the rounded mean saturates by its sign when -scaleFactor >= 32; otherwise S << -scaleFactor is
 * divided by len and rounded when S fits 32 bits, and the rounded mean is shifted when it does not. */
VekResult veksSum_16s32s_Sfs(const int16_t* src, int len, int32_t* sum, int scaleFactor);
VekResult veksSum_16s_Sfs(const int16_t* src, int len, int16_t* sum, int scaleFactor);
VekResult veksSum_16sc32sc_Sfs(const Vek16sc* src, int len, Vek32sc* sum, int scaleFactor);
VekResult veksSum_16sc_Sfs(const Vek16sc* src, int len, Vek16sc* sum, int scaleFactor);
VekResult veksSum_32s_Sfs(const int32_t* src, int len, int32_t* sum, int scaleFactor);
VekResult veksMean_16s_Sfs(const int16_t* src, int len, int16_t* mean, int scaleFactor);
VekResult veksMean_16sc_Sfs(const Vek16sc* src, int len, Vek16sc* mean, int scaleFactor);
VekResult veksMean_32s_Sfs(const int32_t* src, int len, int32_t* mean, int scaleFactor);

/* Sum, Mean of floating-point vectors, summed in double precision from +0 (so zeros of either sign give +0).
 *
 * With a peel of the elements (complex: parts) before the next 32-byte boundary, added one at a time:
 *   64f    src a multiple of 8: the peel, then four 4-double registers taking 16 elements a group, then 8, 4, 2 and 1
 *          more by the bits of what remains, folded (0 + 1) + (2 + 3). Otherwise from element 0 in one register (or
 *          four, for 16 to 28 elements) taking groups of 4, folded (0 + 2) + (1 + 3), and the rest one at a time.
 *   32f    src a multiple of 4 and 16 elements past the peel: the peel, four registers taking 16 a group, then one
 *          taking 4 a group, folded (0 + 2) + (1 + 3). With vekHintSpeed: the peel in single precision, then blocks
 *          of 8192 in four 8-float registers, each block widened into one 4-double register. Otherwise from element 0
 *          in one register taking groups of 4.
 *   32fc, 64fc  src a multiple of the part size: as the real forms over the parts, with the even and the odd parts
 *          kept apart to the end. Otherwise the real and the imaginary parts each in registers of their own.
 * Mean_32f rounds the sum to single precision before it divides, so it overflows with the sum; Mean_32fc divides in
 * double; Mean_64fc multiplies by 1/len. Where the magnitudes of the elements (of a part) add up beyond the largest
 * finite value of the precision summed in (single with vekHintSpeed), a partial sum may overflow though the whole
 * sum would not. */
VekResult veksSum_32f(const float* src, int len, float* sum, VekHint hint);
VekResult veksSum_32fc(const Vek32fc* src, int len, Vek32fc* sum, VekHint hint);
VekResult veksSum_64f(const double* src, int len, double* sum);
VekResult veksSum_64fc(const Vek64fc* src, int len, Vek64fc* sum);
VekResult veksMean_32f(const float* src, int len, float* mean, VekHint hint);
VekResult veksMean_32fc(const Vek32fc* src, int len, Vek32fc* mean, VekHint hint);
VekResult veksMean_64f(const double* src, int len, double* mean);
VekResult veksMean_64fc(const Vek64fc* src, int len, Vek64fc* mean);

/* StdDev: the sample standard deviation sqrt((S2·n - S1·S1) / (n·(n - 1))), with S1 the sum and S2 the sum of squares
 * of the n = len elements, taken in one pass. MeanStdDev: the mean S1/n as well, written before the deviation, so that
 * the deviation remains when both point to one place. A numerator below zero, which rounding can make of constant
 * data, gives 0; a NaN or infinite element gives NaN. Of finite elements, the deviation is the formula's wherever it
 * is finite (StdDev_32f with vekHintSpeed: see below), and beyond the range it is infinite (the largest finite value,
 * rounded downward or toward zero). S2·n and S1·S1 may overflow where the sums do not; the numerator is then taken of
 * the sums scaled by powers of two. In the 64f forms the sum of squares itself overflows from elements of about 2^512:
 * the sums are then taken again, in a fixed order of their own, of the elements times 2^-544 (those below 2^33 counting
 * as 0), and the deviation scaled back. The first pass leaves its overflow flag raised there, and invalid where partial
 * sums of both signs overflowed. MeanStdDev_64f's mean is S1/n of that pass, unless one of its partial sums reached
 * the end of the range (an infinity, or the largest double in a directed rounding): then, of finite elements, it is
 * the sum scaled down over n, scaled back, and finite. Otherwise a deviation raises overflow only for a result beyond
 * the range, and underflow only where a square, a sum, a product, the quotient or the result lies below the normal
 * range.
 *
 * For floating-point data the one pass cancels where the mean is large against the deviation: of the 16 significant
 * digits of the double sums, the deviation keeps about 16 - 2·log10(|mean| / deviation) (7 - 2·log10 for StdDev_32f
 * with vekHintSpeed), and none from a ratio of about 10^8: 1000 values of 1e8 plus noise of deviation 1 give 0. For
 * such data, first subtract an estimate of the mean, such as one of the elements: the shift does not change the
 * deviation, and removes the loss.
 *
 * 16s: S1, S2 and the numerator S2·n - S1·S1 are exact, and the numerator is converted to double once in the caller's
 * rounding mode, so that the one pass loses nothing to cancellation (constant data give 0); the quotient and the root
 * are taken in double. The deviation and the mean S1/n are scaled as Sum_16s32s scales, the mean rounded as its exact
 * value rounds, and the 16-bit forms saturate them.
 * 32f, 64f: sums in double precision in lanes fixed by the address of src. StdDev_32f squares with fused
 * multiply-adds. With vekHintSpeed it sums in single precision within blocks of 8192, past the elements before the
 * next 32-byte boundary, which it sums in double; there squares lose their bits below 2^-63 and overflow from 2^64
 * (their sums from a little below), which makes the deviation infinite or NaN, or, rounded downward or toward zero,
 * where a sum stops at the largest float, a finite value that is not the formula's. It forms the final quotient and
 * root in single precision, except where the numerator or the quotient would leave the normal range of single
 * precision (a deviation above about 2^64/len, or below 2^-63): there they are taken in double precision and rounded
 * once. */
VekResult veksStdDev_16s32s_Sfs(const int16_t* src, int len, int32_t* stdDev, int scaleFactor);
VekResult veksStdDev_16s_Sfs(const int16_t* src, int len, int16_t* stdDev, int scaleFactor);
VekResult veksStdDev_32f(const float* src, int len, float* stdDev, VekHint hint);
VekResult veksStdDev_64f(const double* src, int len, double* stdDev);
VekResult veksMeanStdDev_16s32s_Sfs(const int16_t* src, int len, int32_t* mean, int32_t* stdDev, int scaleFactor);
VekResult veksMeanStdDev_16s_Sfs(const int16_t* src, int len, int16_t* mean, int16_t* stdDev, int scaleFactor);
VekResult veksMeanStdDev_32f(const float* src, int len, float* mean, float* stdDev);
VekResult veksMeanStdDev_64f(const double* src, int len, double* mean, double* stdDev);

/* SumLn: ln(src[0]) + ln(src[1]) + ..., by one logarithm for each block of 512 elements: the mantissas of a block are
 * multiplied together and their exponents added, in a fixed grouping (16s: products of four elements in single
 * precision, and blocks of fewer than 128 elements at the end on their own). The first block, in index order, that
 * holds a special element ends the sum:
 *   a zero                      -inf, and vekResultLogOfZero
 *   a negative element or -0    NaN with the sign bit set, and vekResultLogOfNegative
 *   +inf or a NaN               NaN with the sign bit clear, and vekResultOk
 * Within a block the tests are made per lane, so a zero and a negative element that share a lane report the negative
 * one; the 16s forms take the first in index order within a group. A subnormal element counts with its exact value in
 * every mode, as Ln takes it: denormals-are-zero does not make it a zero. */
VekResult veksSumLn_32f(const float* src, int len, float* sum);
VekResult veksSumLn_32f64f(const float* src, int len, double* sum);
VekResult veksSumLn_64f(const double* src, int len, double* sum);
VekResult veksSumLn_16s32f(const int16_t* src, int len, float* sum);

/* SumWindow: dst[i] = src[i] + src[i + 1] + ... + src[i + maskSize - 1] for i < len, in single precision; src holds
 * len + maskSize - 1 elements, and no others are read. The first window is summed (from 16 elements in two 8-float
 * registers, for 16s windows of 1905 and more from the 32-byte boundary); each later one adds the element that enters
 * less the one that leaves, so past 2^24 the sums carry the rounding of every step. dst must not overlap src.
 * maskSize < 1 gives vekResultBadMaskSize, after the pointers and the length. */
VekResult veksSumWindow_8u32f(const uint8_t* src, float* dst, int len, int maskSize);
VekResult veksSumWindow_16s32f(const int16_t* src, float* dst, int len, int maskSize);

VEK_END_DECLARATIONS

#endif

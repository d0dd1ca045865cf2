/* Division, element by element. Where there are two arrays, the FIRST holds the divisors.
 *
 * dst may be a source of its own type, but must not overlap the sources in any other way. All of these return
 * vekResultNullPointer for a null array, then vekResultBadLength for len < 1. A zero in an array of divisors is no
 * error: every element is written, and the result is the warning vekResultZeroDivisorMet. A zero constant divisor is
 * the error vekResultZeroDivisor. All but Div_Round work in the caller's rounding mode; what is said here of rounding
 * holds for the default one. */
#ifndef VEKS_DIV_H
#define VEKS_DIV_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

/* Div, real floating point: dst[n] = src2[n] / src1[n]; in place, srcDst[n] /= src[n].
 *
 * These are not IEEE divisions. 32f refines the processor's reciprocal estimate, and 64f shares one division among 8
 * elements and keeps 51 bits. The quotients are within a few units in the last place, and those last bits depend on
 * len, on the address of dst and, for 32f, on the processor. A zero divisor of either sign gives an infinity with the
 * sign of the dividend, or a NaN if that is zero or a NaN. */
VekResult veksDiv_32f(const float* src1, const float* src2, float* dst, int len);
VekResult veksDiv_64f(const double* src1, const double* src2, double* dst, int len);
VekResult veksDiv_32f_I(const float* src, float* srcDst, int len);
VekResult veksDiv_64f_I(const double* src, double* srcDst, int len);

/* Div, complex floating point: dst[n] = src2[n] * conj(src1[n]) / |src1[n]|^2.
 *
 * The squares are not scaled, nor are the products of src2[n] * conj(src1[n]): a part of the quotient one of whose
 * products overflows is infinite, or a NaN if both do with opposite signs, though the quotient itself may be finite:
 * in 32fc, (2^75 + 2^100 i) / (2^58 + 2^38 i), about 2^22 + 2^42 i, gives (inf, inf). So too a sum of two products
 * that leaves the range, and products below the normal range keep only the bits that they have there. A divisor whose
 * square underflows counts as zero and gives NaNs; one whose square is subnormal gives infinities or NaNs in 32fc, and
 * in 64fc, where the reciprocal of such a square can be finite, a quotient with only the bits that the square keeps;
 * one whose square overflows, or for 32fc reaches about 2^126, zeros or NaNs.
 *
 * 64fc takes the elements in pairs from the first, 2k and 2k + 1, and divides by the product of the pair's squares
 * once for both, unless that product is zero, subnormal, infinite or NaN; the last element of an odd len is divided
 * alone. So the last bits of a quotient can depend on the other divisor of its pair, and on len: between len 1 and len
 * 2 or more, element 0 differs for about a third of random divisors in [-1, 1), most often by a unit in the last
 * place, a fifth of the time by 2, rarely by 3: the shared division rounds four times where a lone one rounds twice. */
VekResult veksDiv_32fc(const Vek32fc* src1, const Vek32fc* src2, Vek32fc* dst, int len);
VekResult veksDiv_64fc(const Vek64fc* src1, const Vek64fc* src2, Vek64fc* dst, int len);
VekResult veksDiv_32fc_I(const Vek32fc* src, Vek32fc* srcDst, int len);
VekResult veksDiv_64fc_I(const Vek64fc* src, Vek64fc* srcDst, int len);

/* DivC, floating point: dst[n] = src[n] / val, as MulC by the rounded reciprocal of val.
 *
 * So an infinite real val writes +0 everywhere. A real val too small to have a reciprocal divides each element, and
 * so does a finite one whose reciprocal is subnormal (above 2^126 in 32f, 2^1022 in 64f) where the caller flushes
 * subnormals to zero or reads them as zero; a complex val whose square underflows counts as zero. */
VekResult veksDivC_32f(const float* src, float val, float* dst, int len);
VekResult veksDivC_64f(const double* src, double val, double* dst, int len);
VekResult veksDivC_32fc(const Vek32fc* src, Vek32fc val, Vek32fc* dst, int len);
VekResult veksDivC_64fc(const Vek64fc* src, Vek64fc val, Vek64fc* dst, int len);
VekResult veksDivC_32f_I(float val, float* srcDst, int len);
VekResult veksDivC_64f_I(double val, double* srcDst, int len);
VekResult veksDivC_32fc_I(Vek32fc val, Vek32fc* srcDst, int len);
VekResult veksDivC_64fc_I(Vek64fc val, Vek64fc* srcDst, int len);

/* DivCRev: dst[n] = val / src[n].
 *
 * 32f has the accuracy of Div and its rule for zeros. 16u rounds to nearest, though a tie may go either way, depending
 * on the element's place and on the processor; a zero divisor gives 65535, or 0 if val is 0. */
VekResult veksDivCRev_32f(const float* src, float val, float* dst, int len);
VekResult veksDivCRev_16u(const uint16_t* src, uint16_t val, uint16_t* dst, int len);
VekResult veksDivCRev_32f_I(float val, float* srcDst, int len);
VekResult veksDivCRev_16u_I(uint16_t val, uint16_t* srcDst, int len);

/* Div, real integers: dst[n] = src2[n] / src1[n] * 2^-scaleFactor, rounded to nearest and saturated, for any
 * scaleFactor. A zero divisor gives the bound with the sign of the dividend, or 0 if that is 0.
 *
 * 8u and 16u round every tie to even. Either neighbour may result from a tie in 32s16s, from a tie in 16s at
 * scaleFactor -5 and above (at -5 also from a near-tie), and from a near-tie in 32s at scaleFactor -21 and below. */
VekResult veksDiv_8u_Sfs(const uint8_t* src1, const uint8_t* src2, uint8_t* dst, int len, int scaleFactor);
VekResult veksDiv_16u_Sfs(const uint16_t* src1, const uint16_t* src2, uint16_t* dst, int len, int scaleFactor);
VekResult veksDiv_16s_Sfs(const int16_t* src1, const int16_t* src2, int16_t* dst, int len, int scaleFactor);
VekResult veksDiv_32s_Sfs(const int32_t* src1, const int32_t* src2, int32_t* dst, int len, int scaleFactor);
VekResult veksDiv_8u_ISfs(const uint8_t* src, uint8_t* srcDst, int len, int scaleFactor);
VekResult veksDiv_16u_ISfs(const uint16_t* src, uint16_t* srcDst, int len, int scaleFactor);
VekResult veksDiv_16s_ISfs(const int16_t* src, int16_t* srcDst, int len, int scaleFactor);
VekResult veksDiv_32s_ISfs(const int32_t* src, int32_t* srcDst, int len, int scaleFactor);
VekResult veksDiv_32s16s_Sfs(const int16_t* src1, const int32_t* src2, int16_t* dst, int len, int scaleFactor);

/* Div_Round: the same quotient, exact until it is rounded once by rndMode, whatever the caller's rounding mode.
 *
 * After the usual checks, an unknown rndMode gives vekResultUnsupportedRounding. */
VekResult veksDiv_Round_8u_Sfs(const uint8_t* src1, const uint8_t* src2, uint8_t* dst, int len, VekRoundingMode rndMode,
                               int scaleFactor);
VekResult veksDiv_Round_16u_Sfs(const uint16_t* src1, const uint16_t* src2, uint16_t* dst, int len,
                                VekRoundingMode rndMode, int scaleFactor);
VekResult veksDiv_Round_16s_Sfs(const int16_t* src1, const int16_t* src2, int16_t* dst, int len,
                                VekRoundingMode rndMode, int scaleFactor);
VekResult veksDiv_Round_8u_ISfs(const uint8_t* src, uint8_t* srcDst, int len, VekRoundingMode rndMode, int scaleFactor);
VekResult veksDiv_Round_16u_ISfs(const uint16_t* src, uint16_t* srcDst, int len, VekRoundingMode rndMode,
                                 int scaleFactor);
VekResult veksDiv_Round_16s_ISfs(const int16_t* src, int16_t* srcDst, int len, VekRoundingMode rndMode,
                                 int scaleFactor);

/* DivC, real integers: dst[n] = src[n] / val * 2^-scaleFactor, rounded to nearest and saturated.
 *
 * 8u rounds every tie to even. 16u and 16s multiply by the reciprocal in single precision, so a tie, or a near-tie at a
 * negative scaleFactor, may go to the other neighbour: 91 / 14 gives 7. */
VekResult veksDivC_8u_Sfs(const uint8_t* src, uint8_t val, uint8_t* dst, int len, int scaleFactor);
VekResult veksDivC_16u_Sfs(const uint16_t* src, uint16_t val, uint16_t* dst, int len, int scaleFactor);
VekResult veksDivC_16s_Sfs(const int16_t* src, int16_t val, int16_t* dst, int len, int scaleFactor);
VekResult veksDivC_8u_ISfs(uint8_t val, uint8_t* srcDst, int len, int scaleFactor);
VekResult veksDivC_16u_ISfs(uint16_t val, uint16_t* srcDst, int len, int scaleFactor);
VekResult veksDivC_16s_ISfs(int16_t val, int16_t* srcDst, int len, int scaleFactor);

/* The same for 64-bit integers, through a 63-bit reciprocal: unless val is a power of two, a tie or a near-tie may go
 * to the other neighbour. len is unsigned, and only 0 is an error. A zero val is no error here: each element but 0
 * becomes the bound with its sign, and the result is vekResultZeroDivisorMet. */
VekResult veksDivC_64s_ISfs(int64_t val, int64_t* srcDst, uint32_t len, int scaleFactor);

/* Div and DivC, complex integers: the quotient times 2^-scaleFactor, computed in double precision, with each part
 * rounded to nearest and saturated. A tie may go either way. A zero in the array of divisors gives (0, 0). */
VekResult veksDiv_16sc_Sfs(const Vek16sc* src1, const Vek16sc* src2, Vek16sc* dst, int len, int scaleFactor);
VekResult veksDiv_16sc_ISfs(const Vek16sc* src, Vek16sc* srcDst, int len, int scaleFactor);
VekResult veksDivC_16sc_Sfs(const Vek16sc* src, Vek16sc val, Vek16sc* dst, int len, int scaleFactor);
VekResult veksDivC_16sc_ISfs(Vek16sc val, Vek16sc* srcDst, int len, int scaleFactor);

VEK_END_DECLARATIONS

#endif

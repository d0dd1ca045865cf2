/* Extremes of magnitudes, and element-wise extremes of two vectors.
 *
 * Floating-point elements and magnitudes compare as the caller's mode reads them: under denormals-are-zero a subnormal
 * compares as a zero, and so ties with the zeros. Whichever element the rules below choose comes out as its own bits
 * (a magnitude as the element with its sign bit cleared) in every mode: a subnormal unchanged, a zero with its sign.
 */
#ifndef VEKS_EXTREMES_ABS_H
#define VEKS_EXTREMES_ABS_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

/* MaxAbs, MinAbs: the largest or the smallest |src[n]|. An integer magnitude saturates to the type (|-32768| is
 * 32767); a floating-point one is the element with its sign bit cleared, so -0 gives +0. The Indx forms also write the
 * first index at which that magnitude occurs, ties decided on the saturated magnitudes; given a null pIndx, they are
 * the value forms. The length comes before the results. All return vekResultNullPointer for a null src or value
 * pointer, then vekResultBadLength for len < 1, and write nothing then.
 *
 * Floating-point value forms combine a running value a with a magnitude b as a > b ? a : b (Min: a < b ? a : b), so
 * that a NaN gives b, in lanes that each begin with |src[0]|: 8 for 32f, 4 for 64f (below, W). Below 2W elements, or
 * from 2W when fewer than 8W elements or an address that is no multiple of the element size, groups of 2W elements
 * from the start go to the lanes in two steps of W. From 8W elements otherwise, the elements before the first 32-byte
 * boundary go to the first lanes, and then groups of 4W: with P = (g[W..2W), g[0..W)) and Q = (g[3W..4W), g[2W..3W)),
 * lanes take P and then Q. What remains goes to the lanes W at a time, the last few to the first lanes. The lanes fold
 * as (R[k], R[k + W/2]), halving down to one. So a NaN is reported only where it survives that order, and which one
 * does can depend on the address.
 *
 * The Indx forms leave out NaN elements: the result is the extreme of the others, at its first index, or, when every
 * element is a NaN, the starting magnitude (0 for Max, infinity for Min) at index 0. */
VekResult veksMaxAbs_16s(const int16_t* src, int len, int16_t* pMaxAbs);
VekResult veksMinAbs_16s(const int16_t* src, int len, int16_t* pMinAbs);
VekResult veksMaxAbs_32s(const int32_t* src, int len, int32_t* pMaxAbs);
VekResult veksMinAbs_32s(const int32_t* src, int len, int32_t* pMinAbs);
VekResult veksMaxAbs_32f(const float* src, int len, float* pMaxAbs);
VekResult veksMinAbs_32f(const float* src, int len, float* pMinAbs);
VekResult veksMaxAbs_64f(const double* src, int len, double* pMaxAbs);
VekResult veksMinAbs_64f(const double* src, int len, double* pMinAbs);
VekResult veksMaxAbsIndx_16s(const int16_t* src, int len, int16_t* pMaxAbs, int* pIndx);
VekResult veksMinAbsIndx_16s(const int16_t* src, int len, int16_t* pMinAbs, int* pIndx);
VekResult veksMaxAbsIndx_32s(const int32_t* src, int len, int32_t* pMaxAbs, int* pIndx);
VekResult veksMinAbsIndx_32s(const int32_t* src, int len, int32_t* pMinAbs, int* pIndx);
VekResult veksMaxAbsIndx_32f(const float* src, int len, float* pMaxAbs, int* pIndx);
VekResult veksMinAbsIndx_32f(const float* src, int len, float* pMinAbs, int* pIndx);
VekResult veksMaxAbsIndx_64f(const double* src, int len, double* pMaxAbs, int* pIndx);
VekResult veksMinAbsIndx_64f(const double* src, int len, double* pMinAbs, int* pIndx);

/* MaxEvery, MinEvery: dst[n] is the larger or the smaller of src1[n] and src2[n]; in place, srcDst[n] of src[n] and
 * srcDst[n]. Integers compare with the signedness of their type. Floating-point elements compare as a > b ? a : b
 * (Min: a < b ? a : b) with a from src1 (src), so the second operand wins a tie, +0 against -0 included, and whenever
 * either is a NaN: in place, a NaN in srcDst stays and a NaN in src changes nothing.
 *
 * dst may be a source. All return vekResultNullPointer for a null array, then vekResultBadLength for a length of 0
 * (where it is signed, below 1); an unsigned length may be anything up to 2^32 - 1. */
VekResult veksMaxEvery_8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst, uint32_t len);
VekResult veksMinEvery_8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst, uint32_t len);
VekResult veksMaxEvery_16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst, uint32_t len);
VekResult veksMinEvery_16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst, uint32_t len);
VekResult veksMaxEvery_32f(const float* src1, const float* src2, float* dst, uint32_t len);
VekResult veksMinEvery_32f(const float* src1, const float* src2, float* dst, uint32_t len);
VekResult veksMaxEvery_64f(const double* src1, const double* src2, double* dst, uint32_t len);
VekResult veksMinEvery_64f(const double* src1, const double* src2, double* dst, uint32_t len);
VekResult veksMaxEvery_8u_I(const uint8_t* src, uint8_t* srcDst, int len);
VekResult veksMinEvery_8u_I(const uint8_t* src, uint8_t* srcDst, int len);
VekResult veksMaxEvery_16u_I(const uint16_t* src, uint16_t* srcDst, int len);
VekResult veksMinEvery_16u_I(const uint16_t* src, uint16_t* srcDst, int len);
VekResult veksMaxEvery_16s_I(const int16_t* src, int16_t* srcDst, int len);
VekResult veksMinEvery_16s_I(const int16_t* src, int16_t* srcDst, int len);
VekResult veksMaxEvery_32s_I(const int32_t* src, int32_t* srcDst, int len);
VekResult veksMinEvery_32s_I(const int32_t* src, int32_t* srcDst, int len);
VekResult veksMaxEvery_32f_I(const float* src, float* srcDst, int len);
VekResult veksMinEvery_32f_I(const float* src, float* srcDst, int len);
VekResult veksMaxEvery_64f_I(const double* src, double* srcDst, uint32_t len);
VekResult veksMinEvery_64f_I(const double* src, double* srcDst, uint32_t len);

VEK_END_DECLARATIONS

#endif

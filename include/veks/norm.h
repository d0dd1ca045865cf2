/* Norms of a vector, and of the difference of two: Norm reduces src, NormDiff the elements src1[n] - src2[n].
 *
 *   Inf   the largest |v[n]|
 *   L1    the sum of |v[n]|
 *   L2    the square root of the sum of v[n]^2; L2Sqr, the sum itself
 *
 * For complex data |v| is the magnitude sqrt(re^2 + im^2). The sources are only read. The length comes before the
 * result. All of these return vekResultNullPointer for a null source or result, then vekResultBadLength for len < 1,
 * and write nothing then; every scale factor is accepted. */
#ifndef VEKS_NORM_H
#define VEKS_NORM_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

/* 16-bit data give an exact N: for Inf up to 32768 (|-32768| is not saturated) or, of a difference, 65535. Here N is
 * converted to single precision, Inf and L1 in the caller's rounding mode; L2 rounds the double-precision sqrt(N). */
VekResult veksNorm_Inf_16s32f(const int16_t* src, int len, float* pNorm);
VekResult veksNormDiff_Inf_16s32f(const int16_t* src1, const int16_t* src2, int len, float* pNorm);
VekResult veksNorm_L1_16s32f(const int16_t* src, int len, float* pNorm);
VekResult veksNormDiff_L1_16s32f(const int16_t* src1, const int16_t* src2, int len, float* pNorm);
VekResult veksNorm_L2_16s32f(const int16_t* src, int len, float* pNorm);
VekResult veksNormDiff_L2_16s32f(const int16_t* src1, const int16_t* src2, int len, float* pNorm);

/* The same N scaled by 2^-scaleFactor and truncated, not rounded: floor(N/2^scaleFactor), or N·2^-scaleFactor for a
 * negative factor, saturated to the result type. L2 takes the double-precision sqrt(N) times 2^-scaleFactor, truncated
 * and saturated to 2^31 - 1. */
VekResult veksNorm_Inf_16s32s_Sfs(const int16_t* src, int len, int32_t* pNorm, int scaleFactor);
VekResult veksNormDiff_Inf_16s32s_Sfs(const int16_t* src1, const int16_t* src2, int len, int32_t* pNorm,
                                      int scaleFactor);
VekResult veksNorm_L1_16s32s_Sfs(const int16_t* src, int len, int32_t* pNorm, int scaleFactor);
VekResult veksNormDiff_L1_16s32s_Sfs(const int16_t* src1, const int16_t* src2, int len, int32_t* pNorm,
                                     int scaleFactor);
VekResult veksNorm_L2_16s32s_Sfs(const int16_t* src, int len, int32_t* pNorm, int scaleFactor);
VekResult veksNormDiff_L2_16s32s_Sfs(const int16_t* src1, const int16_t* src2, int len, int32_t* pNorm,
                                     int scaleFactor);
VekResult veksNorm_L1_16s64s_Sfs(const int16_t* src, int len, int64_t* pNorm, int scaleFactor);
VekResult veksNormDiff_L1_16s64s_Sfs(const int16_t* src1, const int16_t* src2, int len, int64_t* pNorm,
                                     int scaleFactor);
VekResult veksNorm_L2Sqr_16s64s_Sfs(const int16_t* src, int len, int64_t* pNorm, int scaleFactor);
VekResult veksNormDiff_L2Sqr_16s64s_Sfs(const int16_t* src1, const int16_t* src2, int len, int64_t* pNorm,
                                        int scaleFactor);

/* Floating-point data, reduced in their own precision: Inf and L1 take |v| (the sign bit cleared), L2 the rounded
 * v·v, and a difference is rounded before that. For Inf the step is max(p, x) = (p > x) ? p : x, so that a NaN is
 * reported only if no later element of its lane replaces it; L1 and L2 add, so a NaN propagates.
 *
 * The terms go into partial results A and B of four lanes (32f) or two (64f). A source that lies a whole number of
 * elements past 16-byte alignment starts with a head up to it: 32f puts the first two head elements into lanes 0 and 1
 * of A in one step and a last one into lane 0; 64f puts its one head element into lane 0. Then each group of 8
 * (64f: 4) elements goes half into A and half into B, and what remains into A: four, then two, then one element at a
 * time (64f: two, then one). A step leaves the lanes it does not reach combined with +0. With s = A (+) B, 32f gives
 * (s1 (+) s3) (+) (s0 (+) s2) and 64f s0 (+) s1, where (+) is the step; L2 ends with the square root. So the last bits
 * of a result can depend on the address of src (src1). */
VekResult veksNorm_Inf_32f(const float* src, int len, float* pNorm);
VekResult veksNormDiff_Inf_32f(const float* src1, const float* src2, int len, float* pNorm);
VekResult veksNorm_L1_32f(const float* src, int len, float* pNorm);
VekResult veksNormDiff_L1_32f(const float* src1, const float* src2, int len, float* pNorm);
VekResult veksNorm_L2_32f(const float* src, int len, float* pNorm);
VekResult veksNormDiff_L2_32f(const float* src1, const float* src2, int len, float* pNorm);
VekResult veksNorm_Inf_64f(const double* src, int len, double* pNorm);
VekResult veksNormDiff_Inf_64f(const double* src1, const double* src2, int len, double* pNorm);
VekResult veksNorm_L1_64f(const double* src, int len, double* pNorm);
VekResult veksNormDiff_L1_64f(const double* src1, const double* src2, int len, double* pNorm);
VekResult veksNorm_L2_64f(const double* src, int len, double* pNorm);
VekResult veksNormDiff_L2_64f(const double* src1, const double* src2, int len, double* pNorm);

/* Complex data, with no head: blocks of 16 elements (64fc: 8), then one of 8 (4), then a last one of 8 (4) padded with
 * zeros. q = re·re + im·im and the magnitude sqrt(q) are rounded to the source precision, so in single precision a part
 * beyond about 1.8e19 overflows and one below about 1e-23 vanishes. Partial result r of eight (64fc: four) takes the
 * elements n with n mod 8 = r (n mod 4 = r):
 *
 * Inf takes max(p, q) once for each of its elements, folded in single precision as ((R0, R2), (R4, R6)) against
 * ((R1, R3), (R5, R7)) (64fc: (R0, R1) against (R2, R3)), and the result is sqrt of that.
 *
 * L1 adds, in a block of 16 (8), the two magnitudes of a partial result to each other first. The 32fc sums meet in
 * double precision: d0 = R0 + R2, d1 = R1 + R3, d2 = R4 + R6, d3 = R5 + R7, and (d1 + d3) + (d0 + d2); 64fc gives
 * (R2 + R3) + (R0 + R1).
 *
 * L2 sums the parts f[j] of the source as a real sequence: in a block of 32 parts (64fc: 16) at b, lane k of A adds
 * fma(f[b+k], f[b+k], f[b+16+k]^2) and lane k of B the same from b + 8 (64fc: offsets 8, and 4 and 12); in the other
 * blocks each lane adds a single fused square. C = B + A, in 32fc then in double d(k) = C(k) + C(k+4), and the result
 * is sqrt((d1 + d3) + (d0 + d2)) (64fc: sqrt((C1 + C3) + (C0 + C2))). */
VekResult veksNorm_Inf_32fc32f(const Vek32fc* src, int len, float* pNorm);
VekResult veksNormDiff_Inf_32fc32f(const Vek32fc* src1, const Vek32fc* src2, int len, float* pNorm);
VekResult veksNorm_Inf_64fc64f(const Vek64fc* src, int len, double* pNorm);
VekResult veksNormDiff_Inf_64fc64f(const Vek64fc* src1, const Vek64fc* src2, int len, double* pNorm);
VekResult veksNorm_L1_32fc64f(const Vek32fc* src, int len, double* pNorm);
VekResult veksNormDiff_L1_32fc64f(const Vek32fc* src1, const Vek32fc* src2, int len, double* pNorm);
VekResult veksNorm_L1_64fc64f(const Vek64fc* src, int len, double* pNorm);
VekResult veksNormDiff_L1_64fc64f(const Vek64fc* src1, const Vek64fc* src2, int len, double* pNorm);
VekResult veksNorm_L2_32fc64f(const Vek32fc* src, int len, double* pNorm);
VekResult veksNormDiff_L2_32fc64f(const Vek32fc* src1, const Vek32fc* src2, int len, double* pNorm);
VekResult veksNorm_L2_64fc64f(const Vek64fc* src, int len, double* pNorm);
VekResult veksNormDiff_L2_64fc64f(const Vek64fc* src1, const Vek64fc* src2, int len, double* pNorm);

VEK_END_DECLARATIONS

#endif

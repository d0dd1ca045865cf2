/* Dot products: the sum over n of src1[n]·src2[n], written to *dst.
 *
 * Complex operands are multiplied as they stand; neither is conjugated. A complex result is one sum per part. The
 * sources are only read and may be the same array. The length comes before the result. All of these return
 * vekResultNullPointer for a null array, then vekResultBadLength for len < 1, and write nothing then. */
#ifndef VEKS_DOT_H
#define VEKS_DOT_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

/* Sums in the sources' own precision. The order of the additions is fixed, and the last bits of a result can depend on
 * where the sources lie:
 *
 * 32f: below 16 elements the rounded products are added one by one from 0. Otherwise eight-lane sums A and B take
 * blocks of 16 fused, elements 0-7 of a block into A and 8-15 into B, and fold as v = A + B, u[k] = v[k] + v[k+4],
 * (u0 + u2) + (u1 + u3); the elements after the last block follow one by one. From 57 elements the blocks start where
 * src2 is 32-byte aligned, and the elements before that, added one by one, seed lane 0 of A; if src2 is no multiple of
 * 4 bytes, every element is added one by one.
 *
 * 32f32fc: the same for each part of src2, the blocks aligned by src1.
 *
 * 32fc, 64fc: each product is fma(a.re, b.re, -a.im·b.im) + i·fma(a.re, b.im, a.im·b.re), the products by a.im
 * rounded. Blocks of 8 from element 0: 32fc adds element k of a block into lane k of eight-lane sums, which fold as
 * above; 64fc adds elements 0-3 into four-lane sums R1 and 4-7 into R2, folded as v = R1 + R2, (v0 + v2) + (v1 + v3).
 * The last len mod 8 products follow one by one.
 *
 * 64f: four-lane sums A, B, C, D take blocks of 16 fused (four elements each), then one block of 8 into A and B if
 * 8 or more elements remain; the last len mod 8 rounded products go into lane 0 of A. t = ((A + B) + C) + D, and the
 * result is (t0 + t1) + (t2 + t3).
 *
 * 64f64fc: per part, four-lane sums A and B take blocks of 16 fused (elements 0-3 and 8-11 into A, the others into B),
 * folded as v = A + B, (v0 + v2) + (v1 + v3); from 29 elements the blocks start where src1 is 32-byte aligned, the
 * elements before that seeding lane 0 of A, and none run if src1 is no multiple of 8 bytes. What remains is taken four
 * at a time, fused into four lanes seeded with the running sum and folded as (c0 + c2) + (c1 + c3), and then one by
 * one. */
VekResult veksDotProd_32f(const float* src1, const float* src2, int len, float* dst);
VekResult veksDotProd_32f32fc(const float* src1, const Vek32fc* src2, int len, Vek32fc* dst);
VekResult veksDotProd_32fc(const Vek32fc* src1, const Vek32fc* src2, int len, Vek32fc* dst);
VekResult veksDotProd_64f(const double* src1, const double* src2, int len, double* dst);
VekResult veksDotProd_64f64fc(const double* src1, const Vek64fc* src2, int len, Vek64fc* dst);
VekResult veksDotProd_64fc(const Vek64fc* src1, const Vek64fc* src2, int len, Vek64fc* dst);

/* Single-precision sources summed in double precision, where every product is exact, so only the additions round.
 *
 * 32f64f: four-lane sums A and B take blocks of 8 (0-3 into A, 4-7 into B), then 4 more into A if they remain; the last
 * 0-3 products are summed in order and added to lane 0 of B. With t = A + B the result is (t0 + t1) + (t2 + t3).
 *
 * 32f32fc64fc: two (re, im) sums A and B. If src1 lies 4 bytes past a multiple of 8, element 0 goes into A first;
 * then the elements go into A, B, A, B in turn, four at a time, and the last 0-3 into B. The result is A + B.
 *
 * 32fc64fc: the sums of a.re·b.re, a.re·b.im, a.im·b.re and a.im·b.im, each in element order, give
 * (Srr - Sii, Sri + Sir). */
VekResult veksDotProd_32f64f(const float* src1, const float* src2, int len, double* dst);
VekResult veksDotProd_32f32fc64fc(const float* src1, const Vek32fc* src2, int len, Vek64fc* dst);
VekResult veksDotProd_32fc64fc(const Vek32fc* src1, const Vek32fc* src2, int len, Vek64fc* dst);

/* Integer sources, summed exactly in 64 bits: 16s64s writes the sum, 16s32f converts it in the caller's rounding
 * mode, and 16s32s_Sfs scales it by 2^-scaleFactor, rounding half to even and saturating; a factor beyond 31 on either
 * side acts as 31. */
VekResult veksDotProd_16s64s(const int16_t* src1, const int16_t* src2, int len, int64_t* dst);
VekResult veksDotProd_16s32f(const int16_t* src1, const int16_t* src2, int len, float* dst);
VekResult veksDotProd_16s32s_Sfs(const int16_t* src1, const int16_t* src2, int len, int32_t* dst, int scaleFactor);
VekResult veksDotProd_16s16sc64sc(const int16_t* src1, const Vek16sc* src2, int len, Vek64sc* dst);
VekResult veksDotProd_16sc64sc(const Vek16sc* src1, const Vek16sc* src2, int len, Vek64sc* dst);

/* Products rounded to double and summed in double precision, rounded to nearest whatever the caller's mode (which is
 * in force again afterwards), then multiplied by 2^-scaleFactor, with the factor clamped to [-31, 93], rounded half to
 * even and saturated. Products of 32s by 32s beyond 2^53 and long sums round; the order of the additions is:
 *
 * 32s_Sfs: below 12 elements, all in order into one sum A0. Otherwise the first 6t elements, t = (len - 12)/6 + 1, in
 * blocks of 6 whose pairs go into (A0, A1), (B0, B1), (A0, A1), and the rest in order into A0.
 *
 * 16s32s32s_Sfs: into A0 in order until src1 is 16-byte aligned (all of them if src1 is at an odd address), then
 * blocks of 8 whose pairs go into (A0, A1), (B0, B1), (A0, A1), (B0, B1), and the rest in order into A0.
 *
 * The sum is (A0 + B0) + (A1 + B1). */
VekResult veksDotProd_32s_Sfs(const int32_t* src1, const int32_t* src2, int len, int32_t* dst, int scaleFactor);
VekResult veksDotProd_16s32s32s_Sfs(const int16_t* src1, const int32_t* src2, int len, int32_t* dst, int scaleFactor);

VEK_END_DECLARATIONS

#endif

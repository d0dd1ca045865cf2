/* Multiplication, element by element.
 *
 * dst may be a source of its own type, but must not overlap the sources in any other way. All of these return
 * vekResultNullPointer for a null array, then vekResultBadLength for len < 1. There are no warnings. */
#ifndef VEKS_MUL_H
#define VEKS_MUL_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

/* Mul, floating point: dst[n] = src1[n] * src2[n]; in place, srcDst[n] *= src[n].
 *
 * A complex product is (fma(p.re, q.re, -(p.im * q.im)), fma(p.re, q.im, p.im * q.re)), so its last bit depends on
 * which operand is the pivot p. Out of place that is src2. In place it is srcDst in the whole groups of 8 elements
 * from its first 32-byte boundary on, and src in the others. */
VekResult veksMul_32f(const float* src1, const float* src2, float* dst, int len);
VekResult veksMul_64f(const double* src1, const double* src2, double* dst, int len);
VekResult veksMul_32fc(const Vek32fc* src1, const Vek32fc* src2, Vek32fc* dst, int len);
VekResult veksMul_64fc(const Vek64fc* src1, const Vek64fc* src2, Vek64fc* dst, int len);
VekResult veksMul_32f_I(const float* src, float* srcDst, int len);
VekResult veksMul_64f_I(const double* src, double* srcDst, int len);
VekResult veksMul_32fc_I(const Vek32fc* src, Vek32fc* srcDst, int len);
VekResult veksMul_64fc_I(const Vek64fc* src, Vek64fc* srcDst, int len);

/* Both parts of each complex element times the real one. */
VekResult veksMul_32f32fc(const float* src1, const Vek32fc* src2, Vek32fc* dst, int len);
VekResult veksMul_32f32fc_I(const float* src, Vek32fc* srcDst, int len);

/* MulC, floating point: dst[n] = src[n] * val.
 *
 * A real val of 1 copies the bits, and one of 0 writes +0 even over infinities and NaNs. The pivot of the complex
 * product is val for 32fc and the element for 64fc. */
VekResult veksMulC_32f(const float* src, float val, float* dst, int len);
VekResult veksMulC_64f(const double* src, double val, double* dst, int len);
VekResult veksMulC_32fc(const Vek32fc* src, Vek32fc val, Vek32fc* dst, int len);
VekResult veksMulC_64fc(const Vek64fc* src, Vek64fc val, Vek64fc* dst, int len);
VekResult veksMulC_32f_I(float val, float* srcDst, int len);
VekResult veksMulC_64f_I(double val, double* srcDst, int len);
VekResult veksMulC_32fc_I(Vek32fc val, Vek32fc* srcDst, int len);
VekResult veksMulC_64fc_I(Vek64fc val, Vek64fc* srcDst, int len);

/* Mul, integers: dst[n] = src1[n] * src2[n] * 2^-scaleFactor, rounded half to even and saturated, for any scaleFactor.
 * The forms without one only saturate. Complex products are exact in each part.
 *
 * The 32s forms multiply in double precision, so a product above 2^53 that scales to very near a half may round to the
 * other neighbour. No result depends on the caller's rounding mode. */
VekResult veksMul_8u_Sfs(const uint8_t* src1, const uint8_t* src2, uint8_t* dst, int len, int scaleFactor);
VekResult veksMul_16u_Sfs(const uint16_t* src1, const uint16_t* src2, uint16_t* dst, int len, int scaleFactor);
VekResult veksMul_16s_Sfs(const int16_t* src1, const int16_t* src2, int16_t* dst, int len, int scaleFactor);
VekResult veksMul_32s_Sfs(const int32_t* src1, const int32_t* src2, int32_t* dst, int len, int scaleFactor);
VekResult veksMul_16sc_Sfs(const Vek16sc* src1, const Vek16sc* src2, Vek16sc* dst, int len, int scaleFactor);
VekResult veksMul_32sc_Sfs(const Vek32sc* src1, const Vek32sc* src2, Vek32sc* dst, int len, int scaleFactor);
VekResult veksMul_8u_ISfs(const uint8_t* src, uint8_t* srcDst, int len, int scaleFactor);
VekResult veksMul_16u_ISfs(const uint16_t* src, uint16_t* srcDst, int len, int scaleFactor);
VekResult veksMul_16s_ISfs(const int16_t* src, int16_t* srcDst, int len, int scaleFactor);
VekResult veksMul_32s_ISfs(const int32_t* src, int32_t* srcDst, int len, int scaleFactor);
VekResult veksMul_16sc_ISfs(const Vek16sc* src, Vek16sc* srcDst, int len, int scaleFactor);
VekResult veksMul_32sc_ISfs(const Vek32sc* src, Vek32sc* srcDst, int len, int scaleFactor);
VekResult veksMul_16s(const int16_t* src1, const int16_t* src2, int16_t* dst, int len);
VekResult veksMul_16s_I(const int16_t* src, int16_t* srcDst, int len);

/* Mul with a change of type. 16s32f rounds the exact product in the caller's rounding mode; the others are exact. */
VekResult veksMul_8u16u(const uint8_t* src1, const uint8_t* src2, uint16_t* dst, int len);
VekResult veksMul_16s32f(const int16_t* src1, const int16_t* src2, float* dst, int len);
VekResult veksMul_16s32s_Sfs(const int16_t* src1, const int16_t* src2, int32_t* dst, int len, int scaleFactor);
VekResult veksMul_16u16s_Sfs(const uint16_t* src1, const int16_t* src2, int16_t* dst, int len, int scaleFactor);

/* MulC, integers: dst[n] = src[n] * val * 2^-scaleFactor, exact until it is rounded half to even and saturated. */
VekResult veksMulC_8u_Sfs(const uint8_t* src, uint8_t val, uint8_t* dst, int len, int scaleFactor);
VekResult veksMulC_16u_Sfs(const uint16_t* src, uint16_t val, uint16_t* dst, int len, int scaleFactor);
VekResult veksMulC_16s_Sfs(const int16_t* src, int16_t val, int16_t* dst, int len, int scaleFactor);
VekResult veksMulC_32s_Sfs(const int32_t* src, int32_t val, int32_t* dst, int len, int scaleFactor);
VekResult veksMulC_16sc_Sfs(const Vek16sc* src, Vek16sc val, Vek16sc* dst, int len, int scaleFactor);
VekResult veksMulC_32sc_Sfs(const Vek32sc* src, Vek32sc val, Vek32sc* dst, int len, int scaleFactor);
VekResult veksMulC_8u_ISfs(uint8_t val, uint8_t* srcDst, int len, int scaleFactor);
VekResult veksMulC_16u_ISfs(uint16_t val, uint16_t* srcDst, int len, int scaleFactor);
VekResult veksMulC_16s_ISfs(int16_t val, int16_t* srcDst, int len, int scaleFactor);
VekResult veksMulC_32s_ISfs(int32_t val, int32_t* srcDst, int len, int scaleFactor);
VekResult veksMulC_16sc_ISfs(Vek16sc val, Vek16sc* srcDst, int len, int scaleFactor);
VekResult veksMulC_32sc_ISfs(Vek32sc val, Vek32sc* srcDst, int len, int scaleFactor);
VekResult veksMulC_16s_I(int16_t val, int16_t* srcDst, int len);

/* The same for 64-bit integers; len is unsigned, and only 0 is an error. A double val is used with its exact value, in
 * every mode: denormals-are-zero does not make a subnormal val a zero. An infinity acts as 2^1024 with its sign, and a
 * NaN as a negative number of that size. */
VekResult veksMulC_64s_ISfs(int64_t val, int64_t* srcDst, uint32_t len, int scaleFactor);
VekResult veksMulC_64f64s_ISfs(double val, int64_t* srcDst, uint32_t len, int scaleFactor);

/* MulC into 16 bits: the float product src[n] * (val * 2^-scaleFactor), rounded half to even in any rounding mode and
 * saturated. A NaN gives 32767. scaleFactor is limited to -127..126. */
VekResult veksMulC_32f16s_Sfs(const float* src, float val, int16_t* dst, int len, int scaleFactor);

/* The reduced variant: src[n] * val, rounded in the caller's mode. Products below 2^31 in magnitude saturate; larger
 * ones of either sign, infinities and NaNs give -32768. */
VekResult veksMulC_Low_32f16s(const float* src, float val, int16_t* dst, int len);

/* MulPack, MulPerm: the product, bin by bin, of the spectra of two real signals of len samples. Each is len reals:
 *   Pack   R0, R1, I1, R2, I2, ..., and last R(len/2) if len is even
 *   Perm   R0, then R(len/2) if len is even, R1, I1, R2, I2, ...
 *
 * MulPack fuses like Mul, with src1 as the pivot; in place, or if dst is a source, with the other source. MulPerm
 * rounds every product. */
VekResult veksMulPack_32f(const float* src1, const float* src2, float* dst, int len);
VekResult veksMulPack_64f(const double* src1, const double* src2, double* dst, int len);
VekResult veksMulPack_32f_I(const float* src, float* srcDst, int len);
VekResult veksMulPack_64f_I(const double* src, double* srcDst, int len);
VekResult veksMulPerm_32f(const float* src1, const float* src2, float* dst, int len);
VekResult veksMulPerm_64f(const double* src1, const double* src2, double* dst, int len);
VekResult veksMulPerm_32f_I(const float* src, float* srcDst, int len);
VekResult veksMulPerm_64f_I(const double* src, double* srcDst, int len);

/* MulPackConj: srcDst = src * conj(srcDst), in the Pack layout. The conjugate is the pivot. */
VekResult veksMulPackConj_32f_I(const float* src, float* srcDst, int len);
VekResult veksMulPackConj_64f_I(const double* src, double* srcDst, int len);

VEK_END_DECLARATIONS

#endif

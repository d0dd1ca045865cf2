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

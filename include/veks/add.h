/* Addition and subtraction, element by element.
 *
 * dst may be one of the sources, but must not overlap them in any other way. Unless a family says otherwise, these
 * return vekResultNullPointer for a null array, then vekResultBadLength for len < 1. */
#ifndef VEKS_ADD_H
#define VEKS_ADD_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

/* Add: dst[n] = src1[n] + src2[n]; in place, srcDst[n] += src[n].
 *
 * The complex forms test len before the pointers, and return vekResultBadLength from len = 2^30 up. */
VekResult veksAdd_32f(const float* src1, const float* src2, float* dst, int len);
VekResult veksAdd_64f(const double* src1, const double* src2, double* dst, int len);
VekResult veksAdd_32fc(const Vek32fc* src1, const Vek32fc* src2, Vek32fc* dst, int len);
VekResult veksAdd_64fc(const Vek64fc* src1, const Vek64fc* src2, Vek64fc* dst, int len);
VekResult veksAdd_32f_I(const float* src, float* srcDst, int len);
VekResult veksAdd_64f_I(const double* src, double* srcDst, int len);
VekResult veksAdd_32fc_I(const Vek32fc* src, Vek32fc* srcDst, int len);
VekResult veksAdd_64fc_I(const Vek64fc* src, Vek64fc* srcDst, int len);

/* Sub: dst[n] = src2[n] - src1[n]; in place, srcDst[n] -= src[n]. The FIRST array is the subtrahend.
 *
 * The complex forms check len as those of Add do. */
VekResult veksSub_32f(const float* src1, const float* src2, float* dst, int len);
VekResult veksSub_64f(const double* src1, const double* src2, double* dst, int len);
VekResult veksSub_32fc(const Vek32fc* src1, const Vek32fc* src2, Vek32fc* dst, int len);
VekResult veksSub_64fc(const Vek64fc* src1, const Vek64fc* src2, Vek64fc* dst, int len);
VekResult veksSub_32f_I(const float* src, float* srcDst, int len);
VekResult veksSub_64f_I(const double* src, double* srcDst, int len);
VekResult veksSub_32fc_I(const Vek32fc* src, Vek32fc* srcDst, int len);
VekResult veksSub_64fc_I(const Vek64fc* src, Vek64fc* srcDst, int len);

/* AddC: dst[n] = src[n] + val. A real val of zero copies the bits, so that -0 stays -0. */
VekResult veksAddC_32f(const float* src, float val, float* dst, int len);
VekResult veksAddC_64f(const double* src, double val, double* dst, int len);
VekResult veksAddC_32fc(const Vek32fc* src, Vek32fc val, Vek32fc* dst, int len);
VekResult veksAddC_64fc(const Vek64fc* src, Vek64fc val, Vek64fc* dst, int len);
VekResult veksAddC_32f_I(float val, float* srcDst, int len);
VekResult veksAddC_64f_I(double val, double* srcDst, int len);
VekResult veksAddC_32fc_I(Vek32fc val, Vek32fc* srcDst, int len);
VekResult veksAddC_64fc_I(Vek64fc val, Vek64fc* srcDst, int len);

/* SubC: dst[n] = src[n] - val. A real val of zero copies the bits. */
VekResult veksSubC_32f(const float* src, float val, float* dst, int len);
VekResult veksSubC_64f(const double* src, double val, double* dst, int len);
VekResult veksSubC_32fc(const Vek32fc* src, Vek32fc val, Vek32fc* dst, int len);
VekResult veksSubC_64fc(const Vek64fc* src, Vek64fc val, Vek64fc* dst, int len);
VekResult veksSubC_32f_I(float val, float* srcDst, int len);
VekResult veksSubC_64f_I(double val, double* srcDst, int len);
VekResult veksSubC_32fc_I(Vek32fc val, Vek32fc* srcDst, int len);
VekResult veksSubC_64fc_I(Vek64fc val, Vek64fc* srcDst, int len);

/* SubCRev: dst[n] = val - src[n]. */
VekResult veksSubCRev_32f(const float* src, float val, float* dst, int len);
VekResult veksSubCRev_64f(const double* src, double val, double* dst, int len);
VekResult veksSubCRev_32fc(const Vek32fc* src, Vek32fc val, Vek32fc* dst, int len);
VekResult veksSubCRev_64fc(const Vek64fc* src, Vek64fc val, Vek64fc* dst, int len);
VekResult veksSubCRev_32f_I(float val, float* srcDst, int len);
VekResult veksSubCRev_64f_I(double val, double* srcDst, int len);
VekResult veksSubCRev_32fc_I(Vek32fc val, Vek32fc* srcDst, int len);
VekResult veksSubCRev_64fc_I(Vek64fc val, Vek64fc* srcDst, int len);

/* Add and Sub of integers. The exact sum, or the exact src2[n] - src1[n], is multiplied by 2^-scaleFactor, rounded half
 * to even and saturated; a negative difference of unsigned numbers gives 0. Any scale factor is accepted, and the forms
 * without one only saturate. The complex forms test len before the pointers. */
VekResult veksAdd_16s(const int16_t* src1, const int16_t* src2, int16_t* dst, int len);
VekResult veksAdd_16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst, int len);
VekResult veksAdd_16s_I(const int16_t* src, int16_t* srcDst, int len);
VekResult veksAdd_8u_Sfs(const uint8_t* src1, const uint8_t* src2, uint8_t* dst, int len, int scaleFactor);
VekResult veksAdd_16u_Sfs(const uint16_t* src1, const uint16_t* src2, uint16_t* dst, int len, int scaleFactor);
VekResult veksAdd_16s_Sfs(const int16_t* src1, const int16_t* src2, int16_t* dst, int len, int scaleFactor);
VekResult veksAdd_32s_Sfs(const int32_t* src1, const int32_t* src2, int32_t* dst, int len, int scaleFactor);
VekResult veksAdd_16sc_Sfs(const Vek16sc* src1, const Vek16sc* src2, Vek16sc* dst, int len, int scaleFactor);
VekResult veksAdd_32sc_Sfs(const Vek32sc* src1, const Vek32sc* src2, Vek32sc* dst, int len, int scaleFactor);
VekResult veksAdd_64s_Sfs(const int64_t* src1, const int64_t* src2, int64_t* dst, int len, int scaleFactor);
VekResult veksAdd_8u_ISfs(const uint8_t* src, uint8_t* srcDst, int len, int scaleFactor);
VekResult veksAdd_16u_ISfs(const uint16_t* src, uint16_t* srcDst, int len, int scaleFactor);
VekResult veksAdd_16s_ISfs(const int16_t* src, int16_t* srcDst, int len, int scaleFactor);
VekResult veksAdd_32s_ISfs(const int32_t* src, int32_t* srcDst, int len, int scaleFactor);
VekResult veksAdd_16sc_ISfs(const Vek16sc* src, Vek16sc* srcDst, int len, int scaleFactor);
VekResult veksAdd_32sc_ISfs(const Vek32sc* src, Vek32sc* srcDst, int len, int scaleFactor);
VekResult veksSub_16s(const int16_t* src1, const int16_t* src2, int16_t* dst, int len);
VekResult veksSub_16s_I(const int16_t* src, int16_t* srcDst, int len);
VekResult veksSub_8u_Sfs(const uint8_t* src1, const uint8_t* src2, uint8_t* dst, int len, int scaleFactor);
VekResult veksSub_16u_Sfs(const uint16_t* src1, const uint16_t* src2, uint16_t* dst, int len, int scaleFactor);
VekResult veksSub_16s_Sfs(const int16_t* src1, const int16_t* src2, int16_t* dst, int len, int scaleFactor);
VekResult veksSub_32s_Sfs(const int32_t* src1, const int32_t* src2, int32_t* dst, int len, int scaleFactor);
VekResult veksSub_16sc_Sfs(const Vek16sc* src1, const Vek16sc* src2, Vek16sc* dst, int len, int scaleFactor);
VekResult veksSub_32sc_Sfs(const Vek32sc* src1, const Vek32sc* src2, Vek32sc* dst, int len, int scaleFactor);
VekResult veksSub_8u_ISfs(const uint8_t* src, uint8_t* srcDst, int len, int scaleFactor);
VekResult veksSub_16u_ISfs(const uint16_t* src, uint16_t* srcDst, int len, int scaleFactor);
VekResult veksSub_16s_ISfs(const int16_t* src, int16_t* srcDst, int len, int scaleFactor);
VekResult veksSub_32s_ISfs(const int32_t* src, int32_t* srcDst, int len, int scaleFactor);
VekResult veksSub_16sc_ISfs(const Vek16sc* src, Vek16sc* srcDst, int len, int scaleFactor);
VekResult veksSub_32sc_ISfs(const Vek32sc* src, Vek32sc* srcDst, int len, int scaleFactor);

/* The same into a type that holds every result, or, for 32s and 32u results, with saturation. */
VekResult veksAdd_16s32f(const int16_t* src1, const int16_t* src2, float* dst, int len);
VekResult veksSub_16s32f(const int16_t* src1, const int16_t* src2, float* dst, int len);
VekResult veksAdd_8u16u(const uint8_t* src1, const uint8_t* src2, uint16_t* dst, int len);
VekResult veksAdd_16s32s_I(const int16_t* src, int32_t* srcDst, int len);
VekResult veksAdd_32u(const uint32_t* src1, const uint32_t* src2, uint32_t* dst, int len);
VekResult veksAdd_32u_I(const uint32_t* src, uint32_t* srcDst, int len);

/* AddC, SubC and SubCRev of integers: src[n] + val, src[n] - val and val - src[n], scaled like Add. */
VekResult veksAddC_16s_I(int16_t val, int16_t* srcDst, int len);
VekResult veksAddC_8u_Sfs(const uint8_t* src, uint8_t val, uint8_t* dst, int len, int scaleFactor);
VekResult veksAddC_16u_Sfs(const uint16_t* src, uint16_t val, uint16_t* dst, int len, int scaleFactor);
VekResult veksAddC_16s_Sfs(const int16_t* src, int16_t val, int16_t* dst, int len, int scaleFactor);
VekResult veksAddC_32s_Sfs(const int32_t* src, int32_t val, int32_t* dst, int len, int scaleFactor);
VekResult veksAddC_16sc_Sfs(const Vek16sc* src, Vek16sc val, Vek16sc* dst, int len, int scaleFactor);
VekResult veksAddC_32sc_Sfs(const Vek32sc* src, Vek32sc val, Vek32sc* dst, int len, int scaleFactor);
VekResult veksAddC_8u_ISfs(uint8_t val, uint8_t* srcDst, int len, int scaleFactor);
VekResult veksAddC_16u_ISfs(uint16_t val, uint16_t* srcDst, int len, int scaleFactor);
VekResult veksAddC_16s_ISfs(int16_t val, int16_t* srcDst, int len, int scaleFactor);
VekResult veksAddC_32s_ISfs(int32_t val, int32_t* srcDst, int len, int scaleFactor);
VekResult veksAddC_16sc_ISfs(Vek16sc val, Vek16sc* srcDst, int len, int scaleFactor);
VekResult veksAddC_32sc_ISfs(Vek32sc val, Vek32sc* srcDst, int len, int scaleFactor);
VekResult veksSubC_16s_I(int16_t val, int16_t* srcDst, int len);
VekResult veksSubC_8u_Sfs(const uint8_t* src, uint8_t val, uint8_t* dst, int len, int scaleFactor);
VekResult veksSubC_16u_Sfs(const uint16_t* src, uint16_t val, uint16_t* dst, int len, int scaleFactor);
VekResult veksSubC_16s_Sfs(const int16_t* src, int16_t val, int16_t* dst, int len, int scaleFactor);
VekResult veksSubC_32s_Sfs(const int32_t* src, int32_t val, int32_t* dst, int len, int scaleFactor);
VekResult veksSubC_16sc_Sfs(const Vek16sc* src, Vek16sc val, Vek16sc* dst, int len, int scaleFactor);
VekResult veksSubC_32sc_Sfs(const Vek32sc* src, Vek32sc val, Vek32sc* dst, int len, int scaleFactor);
VekResult veksSubC_8u_ISfs(uint8_t val, uint8_t* srcDst, int len, int scaleFactor);
VekResult veksSubC_16u_ISfs(uint16_t val, uint16_t* srcDst, int len, int scaleFactor);
VekResult veksSubC_16s_ISfs(int16_t val, int16_t* srcDst, int len, int scaleFactor);
VekResult veksSubC_32s_ISfs(int32_t val, int32_t* srcDst, int len, int scaleFactor);
VekResult veksSubC_16sc_ISfs(Vek16sc val, Vek16sc* srcDst, int len, int scaleFactor);
VekResult veksSubC_32sc_ISfs(Vek32sc val, Vek32sc* srcDst, int len, int scaleFactor);
VekResult veksSubCRev_8u_Sfs(const uint8_t* src, uint8_t val, uint8_t* dst, int len, int scaleFactor);
VekResult veksSubCRev_16u_Sfs(const uint16_t* src, uint16_t val, uint16_t* dst, int len, int scaleFactor);
VekResult veksSubCRev_16s_Sfs(const int16_t* src, int16_t val, int16_t* dst, int len, int scaleFactor);
VekResult veksSubCRev_32s_Sfs(const int32_t* src, int32_t val, int32_t* dst, int len, int scaleFactor);
VekResult veksSubCRev_16sc_Sfs(const Vek16sc* src, Vek16sc val, Vek16sc* dst, int len, int scaleFactor);
VekResult veksSubCRev_32sc_Sfs(const Vek32sc* src, Vek32sc val, Vek32sc* dst, int len, int scaleFactor);
VekResult veksSubCRev_8u_ISfs(uint8_t val, uint8_t* srcDst, int len, int scaleFactor);
VekResult veksSubCRev_16u_ISfs(uint16_t val, uint16_t* srcDst, int len, int scaleFactor);
VekResult veksSubCRev_16s_ISfs(int16_t val, int16_t* srcDst, int len, int scaleFactor);
VekResult veksSubCRev_32s_ISfs(int32_t val, int32_t* srcDst, int len, int scaleFactor);
VekResult veksSubCRev_16sc_ISfs(Vek16sc val, Vek16sc* srcDst, int len, int scaleFactor);
VekResult veksSubCRev_32sc_ISfs(Vek32sc val, Vek32sc* srcDst, int len, int scaleFactor);

/* AddC of 64-bit integers, exact to all 65 bits and rounded by mode. A mode without a name rounds half away from zero.
 * len is unsigned, so only 0 is refused. */
VekResult veksAddC_64s_Sfs(const int64_t* src, int64_t val, int64_t* dst, uint32_t len, int scaleFactor,
                           VekRoundingMode mode);
VekResult veksAddC_64u_Sfs(const uint64_t* src, uint64_t val, uint64_t* dst, uint32_t len, int scaleFactor,
                           VekRoundingMode mode);

/* AddProduct: srcDst[n] += src1[n]*src2[n]. AddProductC: srcDst[n] += src[n]*val.
 *
 * A real element is one fused multiply-add. A complex one fuses the products by src1[n].re and rounds those by
 * src1[n].im, so exchanging the sources can change the last bit. */
VekResult veksAddProduct_32f(const float* src1, const float* src2, float* srcDst, int len);
VekResult veksAddProduct_64f(const double* src1, const double* src2, double* srcDst, int len);
VekResult veksAddProduct_32fc(const Vek32fc* src1, const Vek32fc* src2, Vek32fc* srcDst, int len);
VekResult veksAddProduct_64fc(const Vek64fc* src1, const Vek64fc* src2, Vek64fc* srcDst, int len);
VekResult veksAddProductC_32f(const float* src, float val, float* srcDst, int len);
VekResult veksAddProductC_64f(const double* src, double val, double* srcDst, int len);

/* AddProduct of integers: the whole sum is scaled, rounded half to even and saturated. The 32s form rounds the sum to
 * double precision first, so beyond 2^53 a result next to a tie can be off by one. */
VekResult veksAddProduct_16s_Sfs(const int16_t* src1, const int16_t* src2, int16_t* srcDst, int len, int scaleFactor);
VekResult veksAddProduct_16s32s_Sfs(const int16_t* src1, const int16_t* src2, int32_t* srcDst, int len,
                                    int scaleFactor);
VekResult veksAddProduct_32s_Sfs(const int32_t* src1, const int32_t* src2, int32_t* srcDst, int len, int scaleFactor);

VEK_END_DECLARATIONS

#endif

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

VEK_END_DECLARATIONS

#endif

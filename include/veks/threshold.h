/* Thresholds: each element x is compared with a level, and replaced if it lies beyond. A comparison with a NaN is
 * false, so the way a rule is written says what becomes of one.
 *
 * src and dst are the same or do not overlap. The errors, in order: vekResultNullPointer for a null array,
 * vekResultBadLength for len < 1, vekResultBadArgument for a relation without a name, then any that the family names.
 */
#ifndef VEKS_THRESHOLD_H
#define VEKS_THRESHOLD_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

/* Clamping. LT, or vekRelationLess:     x > level ? x : level.
 *           GT, or vekRelationGreater:  x < level ? x : level.
 *
 * The 32f_I forms alone keep a NaN: they are x < level ? level : x and x > level ? level : x. Under the caller's
 * denormals-are-zero these clamps, and GTAbs below, read a subnormal element or level as the zero of its sign, and give
 * that zero where they keep it. LTAbs of 32f and 64f compares bit patterns, so that in every mode it reads a subnormal
 * element or level as itself, keeps an element with its own bits and raises one to the level's bits with the element's
 * sign; only its test for a negative level reads as the mode does, so that under denormals-are-zero a negative
 * subnormal level passes as -0 and raises nothing. */
VekResult veksThreshold_16s(const int16_t* src, int16_t* dst, int len, int16_t level, VekRelation relation);
VekResult veksThreshold_32f(const float* src, float* dst, int len, float level, VekRelation relation);
VekResult veksThreshold_64f(const double* src, double* dst, int len, double level, VekRelation relation);
VekResult veksThreshold_16s_I(int16_t* srcDst, int len, int16_t level, VekRelation relation);
VekResult veksThreshold_32f_I(float* srcDst, int len, float level, VekRelation relation);
VekResult veksThreshold_64f_I(double* srcDst, int len, double level, VekRelation relation);
VekResult veksThreshold_LT_16s(const int16_t* src, int16_t* dst, int len, int16_t level);
VekResult veksThreshold_LT_32s(const int32_t* src, int32_t* dst, int len, int32_t level);
VekResult veksThreshold_LT_32f(const float* src, float* dst, int len, float level);
VekResult veksThreshold_LT_64f(const double* src, double* dst, int len, double level);
VekResult veksThreshold_LT_16s_I(int16_t* srcDst, int len, int16_t level);
VekResult veksThreshold_LT_32s_I(int32_t* srcDst, int len, int32_t level);
VekResult veksThreshold_LT_32f_I(float* srcDst, int len, float level);
VekResult veksThreshold_LT_64f_I(double* srcDst, int len, double level);
VekResult veksThreshold_GT_16s(const int16_t* src, int16_t* dst, int len, int16_t level);
VekResult veksThreshold_GT_32s(const int32_t* src, int32_t* dst, int len, int32_t level);
VekResult veksThreshold_GT_32f(const float* src, float* dst, int len, float level);
VekResult veksThreshold_GT_64f(const double* src, double* dst, int len, double level);
VekResult veksThreshold_GT_16s_I(int16_t* srcDst, int len, int16_t level);
VekResult veksThreshold_GT_32s_I(int32_t* srcDst, int len, int32_t level);
VekResult veksThreshold_GT_32f_I(float* srcDst, int len, float level);
VekResult veksThreshold_GT_64f_I(double* srcDst, int len, double level);

/* LTVal:  level <= x ? x : value.
 * GTVal:  x > level ? value : x. veksThreshold_GTVal_32f alone replaces a NaN: it is x <= level ? x : value. */
VekResult veksThreshold_LTVal_16s(const int16_t* src, int16_t* dst, int len, int16_t level, int16_t value);
VekResult veksThreshold_LTVal_32f(const float* src, float* dst, int len, float level, float value);
VekResult veksThreshold_LTVal_64f(const double* src, double* dst, int len, double level, double value);
VekResult veksThreshold_LTVal_16s_I(int16_t* srcDst, int len, int16_t level, int16_t value);
VekResult veksThreshold_LTVal_32f_I(float* srcDst, int len, float level, float value);
VekResult veksThreshold_LTVal_64f_I(double* srcDst, int len, double level, double value);
VekResult veksThreshold_GTVal_16s(const int16_t* src, int16_t* dst, int len, int16_t level, int16_t value);
VekResult veksThreshold_GTVal_32f(const float* src, float* dst, int len, float level, float value);
VekResult veksThreshold_GTVal_64f(const double* src, double* dst, int len, double level, double value);
VekResult veksThreshold_GTVal_16s_I(int16_t* srcDst, int len, int16_t level, int16_t value);
VekResult veksThreshold_GTVal_32f_I(float* srcDst, int len, float level, float value);
VekResult veksThreshold_GTVal_64f_I(double* srcDst, int len, double level, double value);

/* LTValGTVal: valueLT unless levelLT <= x; otherwise x > levelGT ? valueGT : x. levelLT > levelGT gives
 * vekResultLevelsCrossed. */
VekResult veksThreshold_LTValGTVal_16s(const int16_t* src, int16_t* dst, int len, int16_t levelLT, int16_t valueLT,
                                       int16_t levelGT, int16_t valueGT);
VekResult veksThreshold_LTValGTVal_32s(const int32_t* src, int32_t* dst, int len, int32_t levelLT, int32_t valueLT,
                                       int32_t levelGT, int32_t valueGT);
VekResult veksThreshold_LTValGTVal_32f(const float* src, float* dst, int len, float levelLT, float valueLT,
                                       float levelGT, float valueGT);
VekResult veksThreshold_LTValGTVal_64f(const double* src, double* dst, int len, double levelLT, double valueLT,
                                       double levelGT, double valueGT);
VekResult veksThreshold_LTValGTVal_16s_I(int16_t* srcDst, int len, int16_t levelLT, int16_t valueLT, int16_t levelGT,
                                         int16_t valueGT);
VekResult veksThreshold_LTValGTVal_32s_I(int32_t* srcDst, int len, int32_t levelLT, int32_t valueLT, int32_t levelGT,
                                         int32_t valueGT);
VekResult veksThreshold_LTValGTVal_32f_I(float* srcDst, int len, float levelLT, float valueLT, float levelGT,
                                         float valueGT);
VekResult veksThreshold_LTValGTVal_64f_I(double* srcDst, int len, double levelLT, double valueLT, double levelGT,
                                         double valueGT);

/* GTAbs: x clamped to -level..level. A NaN gives level in 32f and stays in 64f. A negative level gives
 * vekResultNegativeLevel. */
VekResult veksThreshold_GTAbs_16s(const int16_t* src, int16_t* dst, int len, int16_t level);
VekResult veksThreshold_GTAbs_32s(const int32_t* src, int32_t* dst, int len, int32_t level);
VekResult veksThreshold_GTAbs_32f(const float* src, float* dst, int len, float level);
VekResult veksThreshold_GTAbs_64f(const double* src, double* dst, int len, double level);
VekResult veksThreshold_GTAbs_16s_I(int16_t* srcDst, int len, int16_t level);
VekResult veksThreshold_GTAbs_32s_I(int32_t* srcDst, int len, int32_t level);
VekResult veksThreshold_GTAbs_32f_I(float* srcDst, int len, float level);
VekResult veksThreshold_GTAbs_64f_I(double* srcDst, int len, double level);

/* LTAbs: |x| < level ? level with the sign of x : x. A negative level gives vekResultNegativeLevel. */
VekResult veksThreshold_LTAbs_16s(const int16_t* src, int16_t* dst, int len, int16_t level);
VekResult veksThreshold_LTAbs_32s(const int32_t* src, int32_t* dst, int len, int32_t level);
VekResult veksThreshold_LTAbs_32f(const float* src, float* dst, int len, float level);
VekResult veksThreshold_LTAbs_64f(const double* src, double* dst, int len, double level);
VekResult veksThreshold_LTAbs_16s_I(int16_t* srcDst, int len, int16_t level);
VekResult veksThreshold_LTAbs_32s_I(int32_t* srcDst, int len, int32_t level);
VekResult veksThreshold_LTAbs_32f_I(float* srcDst, int len, float level);
VekResult veksThreshold_LTAbs_64f_I(double* srcDst, int len, double level);

/* LTAbsVal: |x| < level ? value : x. */
VekResult veksThreshold_LTAbsVal_16s(const int16_t* src, int16_t* dst, int len, int16_t level, int16_t value);
VekResult veksThreshold_LTAbsVal_32s(const int32_t* src, int32_t* dst, int len, int32_t level, int32_t value);
VekResult veksThreshold_LTAbsVal_32f(const float* src, float* dst, int len, float level, float value);
VekResult veksThreshold_LTAbsVal_64f(const double* src, double* dst, int len, double level, double value);
VekResult veksThreshold_LTAbsVal_16s_I(int16_t* srcDst, int len, int16_t level, int16_t value);
VekResult veksThreshold_LTAbsVal_32s_I(int32_t* srcDst, int len, int32_t level, int32_t value);
VekResult veksThreshold_LTAbsVal_32f_I(float* srcDst, int len, float level, float value);
VekResult veksThreshold_LTAbsVal_64f_I(double* srcDst, int len, double level, double value);

/* Clamping magnitudes: an element with |x| below the level (LT) or above it (GT) is scaled to that magnitude and keeps
 * its phase. LT takes zero to (level, 0) and a NaN to (NaN, NaN). A negative level gives vekResultNegativeLevel.
 *
 * 16sc rounds each part toward zero for GT and away from it for LT. 32fc is within 2^-20, relative, and so are the
 * elements that it keeps within three places of a scaled one; which those are depends on the address of src. 64fc
 * compares re^2 + im^2 with level^2, each rounded, and flushed, in double as the caller's mode does it, and these
 * overflow from 2^512 up: where a finite element's magnitude and a finite level both lie there, the element is kept.
 * Both compare an element whose squares underflow by its magnitude.
 *
 * A part keeps its sign, a zero's too: scaled, kept, or the imaginary part of a zero that LT raises. Under the
 * caller's denormals-are-zero a subnormal part or level is compared and scaled as the zero of its sign, and a
 * subnormal part that is kept, of an element or of a zero that LT raises, keeps its bits. A level of 0 leaves every
 * element under LT, and under GT writes (+0, +0). An element with an infinite part has an infinite
 * magnitude and the phase of its infinite parts (+-pi/4 or +-3pi/4 where both are): GT brings it to a finite level,
 * each infinite part to level, or level/sqrt(2) where both are, and each finite part to 0, each of its own sign; LT
 * keeps it. An infinite level takes a finite element that is not zero to infinities of the signs of its parts that
 * are not zero, and keeps its zero parts. A NaN level counts as one above every element under LT and below every one
 * under GT: LT makes an element (NaN, NaN), but for 64fc's zeros and the elements whose squares underflow to 0,
 * which take it as their real part as a zero does; GT keeps it. */
VekResult veksThreshold_16sc(const Vek16sc* src, Vek16sc* dst, int len, int16_t level, VekRelation relation);
VekResult veksThreshold_32fc(const Vek32fc* src, Vek32fc* dst, int len, float level, VekRelation relation);
VekResult veksThreshold_64fc(const Vek64fc* src, Vek64fc* dst, int len, double level, VekRelation relation);
VekResult veksThreshold_16sc_I(Vek16sc* srcDst, int len, int16_t level, VekRelation relation);
VekResult veksThreshold_32fc_I(Vek32fc* srcDst, int len, float level, VekRelation relation);
VekResult veksThreshold_64fc_I(Vek64fc* srcDst, int len, double level, VekRelation relation);
VekResult veksThreshold_LT_16sc(const Vek16sc* src, Vek16sc* dst, int len, int16_t level);
VekResult veksThreshold_LT_32fc(const Vek32fc* src, Vek32fc* dst, int len, float level);
VekResult veksThreshold_LT_64fc(const Vek64fc* src, Vek64fc* dst, int len, double level);
VekResult veksThreshold_LT_16sc_I(Vek16sc* srcDst, int len, int16_t level);
VekResult veksThreshold_LT_32fc_I(Vek32fc* srcDst, int len, float level);
VekResult veksThreshold_LT_64fc_I(Vek64fc* srcDst, int len, double level);
VekResult veksThreshold_GT_16sc(const Vek16sc* src, Vek16sc* dst, int len, int16_t level);
VekResult veksThreshold_GT_32fc(const Vek32fc* src, Vek32fc* dst, int len, float level);
VekResult veksThreshold_GT_64fc(const Vek64fc* src, Vek64fc* dst, int len, double level);
VekResult veksThreshold_GT_16sc_I(Vek16sc* srcDst, int len, int16_t level);
VekResult veksThreshold_GT_32fc_I(Vek32fc* srcDst, int len, float level);
VekResult veksThreshold_GT_64fc_I(Vek64fc* srcDst, int len, double level);

/* Replacing by magnitude, with m = re^2 + im^2 in the elements' precision (exact for 16sc).
 *   LTVal:  m < level^2 ? value : x.
 *   GTVal:  m <= level^2 ? x : value.
 * For 32fc and 64fc, m and level^2 are rounded, and flushed, as the caller's mode rounds and flushes each step, and
 * decide every element, infinities and NaNs too: GTVal replaces an element with a NaN part and LTVal keeps it. A
 * negative level gives vekResultNegativeLevel. */
VekResult veksThreshold_LTVal_16sc(const Vek16sc* src, Vek16sc* dst, int len, int16_t level, Vek16sc value);
VekResult veksThreshold_LTVal_32fc(const Vek32fc* src, Vek32fc* dst, int len, float level, Vek32fc value);
VekResult veksThreshold_LTVal_64fc(const Vek64fc* src, Vek64fc* dst, int len, double level, Vek64fc value);
VekResult veksThreshold_LTVal_16sc_I(Vek16sc* srcDst, int len, int16_t level, Vek16sc value);
VekResult veksThreshold_LTVal_32fc_I(Vek32fc* srcDst, int len, float level, Vek32fc value);
VekResult veksThreshold_LTVal_64fc_I(Vek64fc* srcDst, int len, double level, Vek64fc value);
VekResult veksThreshold_GTVal_16sc(const Vek16sc* src, Vek16sc* dst, int len, int16_t level, Vek16sc value);
VekResult veksThreshold_GTVal_32fc(const Vek32fc* src, Vek32fc* dst, int len, float level, Vek32fc value);
VekResult veksThreshold_GTVal_64fc(const Vek64fc* src, Vek64fc* dst, int len, double level, Vek64fc value);
VekResult veksThreshold_GTVal_16sc_I(Vek16sc* srcDst, int len, int16_t level, Vek16sc value);
VekResult veksThreshold_GTVal_32fc_I(Vek32fc* srcDst, int len, float level, Vek32fc value);
VekResult veksThreshold_GTVal_64fc_I(Vek64fc* srcDst, int len, double level, Vek64fc value);

/* LTInv: 1/x, after |x| has been raised to the level, to within a few units in the last place. Those last bits depend
 * on the processor, the element's neighbours and the address of dst.
 *
 * A negative level gives vekResultNegativeLevel. With a level of 0, a zero element gives an infinity of its sign and
 * the warning vekResultZeroInverted. With any other, a NaN element counts as the level, and nothing warns; a
 * subnormal level is such a level under denormals-are-zero too. In 32f, a result below the normal range may be flushed
 * to zero. 32f leaves the caller's register as it was. 64f keeps a precision flag that it raised if it raised no other
 * flag and the caller had the other five exceptions masked; otherwise it puts the caller's word back whole. */
VekResult veksThreshold_LTInv_32f(const float* src, float* dst, int len, float level);
VekResult veksThreshold_LTInv_64f(const double* src, double* dst, int len, double level);
VekResult veksThreshold_LTInv_32f_I(float* srcDst, int len, float level);
VekResult veksThreshold_LTInv_64f_I(double* srcDst, int len, double level);

/* The same for complex elements. Zero is raised along the real axis, and an element whose squares underflow counts as
 * zero. A NaN stays a NaN. 64fc needs |x|^2 and level^2, as the caller's rounding forms them, to lie in the normal
 * range. */
VekResult veksThreshold_LTInv_32fc(const Vek32fc* src, Vek32fc* dst, int len, float level);
VekResult veksThreshold_LTInv_64fc(const Vek64fc* src, Vek64fc* dst, int len, double level);
VekResult veksThreshold_LTInv_32fc_I(Vek32fc* srcDst, int len, float level);
VekResult veksThreshold_LTInv_64fc_I(Vek64fc* srcDst, int len, double level);

VEK_END_DECLARATIONS

#endif

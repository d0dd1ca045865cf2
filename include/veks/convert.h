/* Conversions between element types. A scaleFactor multiplies each element by 2^-scaleFactor, and may be any int.
 * Integer results saturate, without a warning.
 *
 * src and dst do not overlap unless a family says so. All of these return vekResultNullPointer for a null array, then
 * vekResultBadLength for len < 1. */
#ifndef VEKS_CONVERT_H
#define VEKS_CONVERT_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

/* To floating point: exact where the value fits, otherwise rounded in the caller's mode. 64f32f first clamps to the
 * finite floats, so that an infinity becomes FLT_MAX with its sign; a NaN stays a NaN. */
VekResult veksConvert_8s32f(const int8_t* src, float* dst, int len);
VekResult veksConvert_8u32f(const uint8_t* src, float* dst, int len);
VekResult veksConvert_16s32f(const int16_t* src, float* dst, int len);
VekResult veksConvert_16u32f(const uint16_t* src, float* dst, int len);
VekResult veksConvert_32s32f(const int32_t* src, float* dst, int len);
VekResult veksConvert_32s64f(const int32_t* src, double* dst, int len);
VekResult veksConvert_64s64f(const int64_t* src, double* dst, int len);
VekResult veksConvert_32f64f(const float* src, double* dst, int len);
VekResult veksConvert_64f32f(const double* src, float* dst, int len);

/* The same, scaled. scaleFactor is clamped to -96..126 (32s32f), -1008..1022 (16s64f) or -992..1022 (32s64f), which
 * keeps every result finite and normal. 16s32f rounds the factor to a float instead: to 0 from 150 up and to infinity
 * from -128 down. Zero always stays zero. */
VekResult veksConvert_16s32f_Sfs(const int16_t* src, float* dst, int len, int scaleFactor);
VekResult veksConvert_32s32f_Sfs(const int32_t* src, float* dst, int len, int scaleFactor);
VekResult veksConvert_16s64f_Sfs(const int16_t* src, double* dst, int len, int scaleFactor);
VekResult veksConvert_32s64f_Sfs(const int32_t* src, double* dst, int len, int scaleFactor);

/* From floating point to integers: scaled, rounded by rndMode and saturated. A mode without a name rounds half away
 * from zero. dst may begin where src does. No element traps or leaves the invalid-operation flag raised.
 *
 * The caller's rounding mode and exception masks come back. The other flags that a call raises stay, unless it had to
 * change the register or raised the invalid-operation flag: then the caller's word comes back whole. Rounding half
 * away from 32f to 8s, 8u and 16u keeps them unless it raised the invalid-operation flag.
 *
 * From 32f the factor is a float: 0 from scaleFactor 150 up, FLT_MAX from -128 down. From 64f scaleFactor is clamped
 * to -1008..1022. Zero always stays zero, and an infinity saturates by its sign.
 *
 * A NaN gives the lowest integer, except that rounding half away gives the highest from 64f and to 8 bits, and that
 * 32f32s goes by the NaN's sign bit. */
VekResult veksConvert_32f8s_Sfs(const float* src, int8_t* dst, int len, VekRoundingMode rndMode, int scaleFactor);
VekResult veksConvert_32f8u_Sfs(const float* src, uint8_t* dst, int len, VekRoundingMode rndMode, int scaleFactor);
VekResult veksConvert_32f16s_Sfs(const float* src, int16_t* dst, int len, VekRoundingMode rndMode, int scaleFactor);
VekResult veksConvert_32f16u_Sfs(const float* src, uint16_t* dst, int len, VekRoundingMode rndMode, int scaleFactor);
VekResult veksConvert_32f32s_Sfs(const float* src, int32_t* dst, int len, VekRoundingMode rndMode, int scaleFactor);
VekResult veksConvert_64f8s_Sfs(const double* src, int8_t* dst, int len, VekRoundingMode rndMode, int scaleFactor);
VekResult veksConvert_64f8u_Sfs(const double* src, uint8_t* dst, int len, VekRoundingMode rndMode, int scaleFactor);
VekResult veksConvert_64f16s_Sfs(const double* src, int16_t* dst, int len, VekRoundingMode rndMode, int scaleFactor);
VekResult veksConvert_64f16u_Sfs(const double* src, uint16_t* dst, int len, VekRoundingMode rndMode, int scaleFactor);
VekResult veksConvert_64f32s_Sfs(const double* src, int32_t* dst, int len, VekRoundingMode rndMode, int scaleFactor);

/* The same to 64 bits, but a mode without a name gives vekResultBadRoundingMode, and a NaN always INT64_MIN. The
 * factor is rounded to a double: to 0 from scaleFactor 1075 up and to infinity from -1024 down. */
VekResult veksConvert_64f64s_Sfs(const double* src, int64_t* dst, int len, VekRoundingMode rndMode, int scaleFactor);

/* Between integers: the same value, saturated. */
VekResult veksConvert_8s16s(const int8_t* src, int16_t* dst, int len);
VekResult veksConvert_16s32s(const int16_t* src, int32_t* dst, int len);
VekResult veksConvert_8s8u(const int8_t* src, uint8_t* dst, int len);
VekResult veksConvert_32s16s(const int32_t* src, int16_t* dst, int len);

/* Between integers, scaled exactly, then rounded and saturated. A mode without a name rounds half away from zero;
 * 32s16s rounds half to even. 64s32s takes a scaleFactor above 63 as 63. */
VekResult veksConvert_8u8s_Sfs(const uint8_t* src, int8_t* dst, int len, VekRoundingMode rndMode, int scaleFactor);
VekResult veksConvert_16s8s_Sfs(const int16_t* src, int8_t* dst, int len, VekRoundingMode rndMode, int scaleFactor);
VekResult veksConvert_64s32s_Sfs(const int64_t* src, int32_t* dst, int len, VekRoundingMode rndMode, int scaleFactor);
VekResult veksConvert_32s16s_Sfs(const int32_t* src, int16_t* dst, int len, int scaleFactor);

/* From half precision: exact. */
VekResult veksConvert_16f32f(const Vek16f* src, float* dst, int len);

/* To half precision, as IEEE 754 has it, with gradual underflow. vekRoundingHalfAwayFromZero gives
 * vekResultUnsupportedRounding, and a mode without a name rounds toward zero. */
VekResult veksConvert_32f16f(const float* src, Vek16f* dst, int len, VekRoundingMode rndMode);
VekResult veksConvert_16s16f(const int16_t* src, Vek16f* dst, int len, VekRoundingMode rndMode);

/* From half precision to integers: scaled exactly, rounded as above and saturated. A NaN gives 0. Without the
 * processor's half-precision conversions, rounding to nearest puts the caller's word back whole if it had to set the
 * rounding field; otherwise the flags that the call raised stay. */
VekResult veksConvert_16f16s_Sfs(const Vek16f* src, int16_t* dst, int len, VekRoundingMode rndMode, int scaleFactor);

/* A 24-bit sample is three bytes, the least significant first, so an array of them is 3*len bytes long.
 *
 * From 24 bits: exact. */
VekResult veksConvert_24s32s(const uint8_t* src, int32_t* dst, int len);
VekResult veksConvert_24s32f(const uint8_t* src, float* dst, int len);
VekResult veksConvert_24u32u(const uint8_t* src, uint32_t* dst, int len);
VekResult veksConvert_24u32f(const uint8_t* src, float* dst, int len);

/* From integers to 24 bits: scaled exactly, rounded half to even and saturated. From scaleFactor 32 up all is 0. */
VekResult veksConvert_32s24s_Sfs(const int32_t* src, uint8_t* dst, int len, int scaleFactor);
VekResult veksConvert_32u24u_Sfs(const uint32_t* src, uint8_t* dst, int len, int scaleFactor);

/* From floats to 24 bits: scaled, rounded and saturated. scaleFactor is taken as -127 below that, and from 127 up every
 * finite element gives 0.
 *
 * Below 128 elements the rounding is half to even and a NaN gives the lowest value. In a longer array the last
 * 8 + len % 8 elements round half to even, with 0 for a NaN; those before them round in the caller's mode, with the
 * highest value for a NaN. */
VekResult veksConvert_32f24s_Sfs(const float* src, uint8_t* dst, int len, int scaleFactor);
VekResult veksConvert_32f24u_Sfs(const float* src, uint8_t* dst, int len, int scaleFactor);

VEK_END_DECLARATIONS

#endif

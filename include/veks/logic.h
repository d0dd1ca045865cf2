/* Bitwise operations and shifts, element by element. Arrays may begin at any byte.
 *
 * dst may be a source, but must not overlap one in any other way. All of these return vekResultNullPointer for a null
 * array, then vekResultBadLength for len < 1. */
#ifndef VEKS_LOGIC_H
#define VEKS_LOGIC_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

/* And, Or, Xor: dst[n] = src1[n] & src2[n], and likewise with | and ^. */
VekResult veksAnd_8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst, int len);
VekResult veksAnd_16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst, int len);
VekResult veksAnd_32u(const uint32_t* src1, const uint32_t* src2, uint32_t* dst, int len);
VekResult veksAnd_8u_I(const uint8_t* src, uint8_t* srcDst, int len);
VekResult veksAnd_16u_I(const uint16_t* src, uint16_t* srcDst, int len);
VekResult veksAnd_32u_I(const uint32_t* src, uint32_t* srcDst, int len);
VekResult veksOr_8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst, int len);
VekResult veksOr_16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst, int len);
VekResult veksOr_32u(const uint32_t* src1, const uint32_t* src2, uint32_t* dst, int len);
VekResult veksOr_8u_I(const uint8_t* src, uint8_t* srcDst, int len);
VekResult veksOr_16u_I(const uint16_t* src, uint16_t* srcDst, int len);
VekResult veksOr_32u_I(const uint32_t* src, uint32_t* srcDst, int len);
VekResult veksXor_8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst, int len);
VekResult veksXor_16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst, int len);
VekResult veksXor_32u(const uint32_t* src1, const uint32_t* src2, uint32_t* dst, int len);
VekResult veksXor_8u_I(const uint8_t* src, uint8_t* srcDst, int len);
VekResult veksXor_16u_I(const uint16_t* src, uint16_t* srcDst, int len);
VekResult veksXor_32u_I(const uint32_t* src, uint32_t* srcDst, int len);

/* AndC, OrC, XorC: dst[n] = src[n] & val, and likewise with | and ^. */
VekResult veksAndC_8u(const uint8_t* src, uint8_t val, uint8_t* dst, int len);
VekResult veksAndC_16u(const uint16_t* src, uint16_t val, uint16_t* dst, int len);
VekResult veksAndC_32u(const uint32_t* src, uint32_t val, uint32_t* dst, int len);
VekResult veksAndC_8u_I(uint8_t val, uint8_t* srcDst, int len);
VekResult veksAndC_16u_I(uint16_t val, uint16_t* srcDst, int len);
VekResult veksAndC_32u_I(uint32_t val, uint32_t* srcDst, int len);
VekResult veksOrC_8u(const uint8_t* src, uint8_t val, uint8_t* dst, int len);
VekResult veksOrC_16u(const uint16_t* src, uint16_t val, uint16_t* dst, int len);
VekResult veksOrC_32u(const uint32_t* src, uint32_t val, uint32_t* dst, int len);
VekResult veksOrC_8u_I(uint8_t val, uint8_t* srcDst, int len);
VekResult veksOrC_16u_I(uint16_t val, uint16_t* srcDst, int len);
VekResult veksOrC_32u_I(uint32_t val, uint32_t* srcDst, int len);
VekResult veksXorC_8u(const uint8_t* src, uint8_t val, uint8_t* dst, int len);
VekResult veksXorC_16u(const uint16_t* src, uint16_t val, uint16_t* dst, int len);
VekResult veksXorC_32u(const uint32_t* src, uint32_t val, uint32_t* dst, int len);
VekResult veksXorC_8u_I(uint8_t val, uint8_t* srcDst, int len);
VekResult veksXorC_16u_I(uint16_t val, uint16_t* srcDst, int len);
VekResult veksXorC_32u_I(uint32_t val, uint32_t* srcDst, int len);

/* Not: dst[n] = ~src[n]. */
VekResult veksNot_8u(const uint8_t* src, uint8_t* dst, int len);
VekResult veksNot_16u(const uint16_t* src, uint16_t* dst, int len);
VekResult veksNot_32u(const uint32_t* src, uint32_t* dst, int len);
VekResult veksNot_8u_I(uint8_t* srcDst, int len);
VekResult veksNot_16u_I(uint16_t* srcDst, int len);
VekResult veksNot_32u_I(uint32_t* srcDst, int len);

/* LShiftC: dst[n] = src[n] << count. Bits that leave the element are lost; nothing saturates. A count of the element's
 * width or more gives 0, and a negative count returns vekResultNegativeShift. */
VekResult veksLShiftC_8u(const uint8_t* src, int count, uint8_t* dst, int len);
VekResult veksLShiftC_16u(const uint16_t* src, int count, uint16_t* dst, int len);
VekResult veksLShiftC_16s(const int16_t* src, int count, int16_t* dst, int len);
VekResult veksLShiftC_32s(const int32_t* src, int count, int32_t* dst, int len);
VekResult veksLShiftC_8u_I(int count, uint8_t* srcDst, int len);
VekResult veksLShiftC_16u_I(int count, uint16_t* srcDst, int len);
VekResult veksLShiftC_16s_I(int count, int16_t* srcDst, int len);
VekResult veksLShiftC_32s_I(int count, int32_t* srcDst, int len);

/* RShiftC: dst[n] = floor(src[n]/2^count), for any count from 0 up: in the end 0, or -1 of a negative element. A
 * negative count returns vekResultNegativeShift. */
VekResult veksRShiftC_8u(const uint8_t* src, int count, uint8_t* dst, int len);
VekResult veksRShiftC_16u(const uint16_t* src, int count, uint16_t* dst, int len);
VekResult veksRShiftC_16s(const int16_t* src, int count, int16_t* dst, int len);
VekResult veksRShiftC_32s(const int32_t* src, int count, int32_t* dst, int len);
VekResult veksRShiftC_8u_I(int count, uint8_t* srcDst, int len);
VekResult veksRShiftC_16u_I(int count, uint16_t* srcDst, int len);
VekResult veksRShiftC_16s_I(int count, int16_t* srcDst, int len);
VekResult veksRShiftC_32s_I(int count, int32_t* srcDst, int len);

VEK_END_DECLARATIONS

#endif

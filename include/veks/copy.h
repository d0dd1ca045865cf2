/* Copying and filling. Values travel bit for bit, NaN payloads and -0 included. A caller's direction flag, set or
 * clear, changes nothing and is left as it was.
 *
 * All of these return vekResultNullPointer for a null array, then vekResultBadLength for len < 1. */
#ifndef VEKS_COPY_H
#define VEKS_COPY_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

/* Copy: dst[n] = src[n]. The arrays are the same or do not overlap. */
VekResult veksCopy_8u(const uint8_t* src, uint8_t* dst, int len);
VekResult veksCopy_16s(const int16_t* src, int16_t* dst, int len);
VekResult veksCopy_16sc(const Vek16sc* src, Vek16sc* dst, int len);
VekResult veksCopy_32s(const int32_t* src, int32_t* dst, int len);
VekResult veksCopy_32sc(const Vek32sc* src, Vek32sc* dst, int len);
VekResult veksCopy_32f(const float* src, float* dst, int len);
VekResult veksCopy_32fc(const Vek32fc* src, Vek32fc* dst, int len);
VekResult veksCopy_64s(const int64_t* src, int64_t* dst, int len);
VekResult veksCopy_64sc(const Vek64sc* src, Vek64sc* dst, int len);
VekResult veksCopy_64f(const double* src, double* dst, int len);
VekResult veksCopy_64fc(const Vek64fc* src, Vek64fc* dst, int len);

/* Move: dst[n] = src[n], as if through a buffer. The arrays may overlap in any way. */
VekResult veksMove_8u(const uint8_t* src, uint8_t* dst, int len);
VekResult veksMove_16s(const int16_t* src, int16_t* dst, int len);
VekResult veksMove_16sc(const Vek16sc* src, Vek16sc* dst, int len);
VekResult veksMove_32s(const int32_t* src, int32_t* dst, int len);
VekResult veksMove_32sc(const Vek32sc* src, Vek32sc* dst, int len);
VekResult veksMove_32f(const float* src, float* dst, int len);
VekResult veksMove_32fc(const Vek32fc* src, Vek32fc* dst, int len);
VekResult veksMove_64s(const int64_t* src, int64_t* dst, int len);
VekResult veksMove_64sc(const Vek64sc* src, Vek64sc* dst, int len);
VekResult veksMove_64f(const double* src, double* dst, int len);
VekResult veksMove_64fc(const Vek64fc* src, Vek64fc* dst, int len);

/* CopyBE, CopyLE: copy a string of len bits, and leave the other bits of dst as they are. The strings share no byte.
 *
 * CopyBE numbers the bits of a byte from the least significant, CopyLE from the most significant. An offset counts
 * modulo 8: it never advances the pointer. A negative one gives vekResultBadLength. */
VekResult veksCopyBE_1u(const uint8_t* src, int srcBitOffset, uint8_t* dst, int dstBitOffset, int len);
VekResult veksCopyLE_1u(const uint8_t* src, int srcBitOffset, uint8_t* dst, int dstBitOffset, int len);

/* Set: dst[n] = val. */
VekResult veksSet_8u(uint8_t val, uint8_t* dst, int len);
VekResult veksSet_16s(int16_t val, int16_t* dst, int len);
VekResult veksSet_16sc(Vek16sc val, Vek16sc* dst, int len);
VekResult veksSet_32s(int32_t val, int32_t* dst, int len);
VekResult veksSet_32sc(Vek32sc val, Vek32sc* dst, int len);
VekResult veksSet_32f(float val, float* dst, int len);
VekResult veksSet_32fc(Vek32fc val, Vek32fc* dst, int len);
VekResult veksSet_64s(int64_t val, int64_t* dst, int len);
VekResult veksSet_64sc(Vek64sc val, Vek64sc* dst, int len);
VekResult veksSet_64f(double val, double* dst, int len);
VekResult veksSet_64fc(Vek64fc val, Vek64fc* dst, int len);

/* Zero: dst[n] = 0. */
VekResult veksZero_8u(uint8_t* dst, int len);
VekResult veksZero_16s(int16_t* dst, int len);
VekResult veksZero_16sc(Vek16sc* dst, int len);
VekResult veksZero_32s(int32_t* dst, int len);
VekResult veksZero_32sc(Vek32sc* dst, int len);
VekResult veksZero_32f(float* dst, int len);
VekResult veksZero_32fc(Vek32fc* dst, int len);
VekResult veksZero_64s(int64_t* dst, int len);
VekResult veksZero_64sc(Vek64sc* dst, int len);
VekResult veksZero_64f(double* dst, int len);
VekResult veksZero_64fc(Vek64fc* dst, int len);

VEK_END_DECLARATIONS

#endif

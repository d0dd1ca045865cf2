/* Reversing the elements of a vector, or the bytes of each. Values travel bit for bit.
 *
 * src and dst are the same or do not overlap. All of these return vekResultNullPointer for a null array, then
 * vekResultBadLength for len < 1. */
#ifndef VEKS_REORDER_H
#define VEKS_REORDER_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

/* Flip: dst[n] = src[len - 1 - n]. A complex element moves as a whole. */
VekResult veksFlip_8u(const uint8_t* src, uint8_t* dst, int len);
VekResult veksFlip_16u(const uint16_t* src, uint16_t* dst, int len);
VekResult veksFlip_32f(const float* src, float* dst, int len);
VekResult veksFlip_64f(const double* src, double* dst, int len);
VekResult veksFlip_32fc(const Vek32fc* src, Vek32fc* dst, int len);
VekResult veksFlip_64fc(const Vek64fc* src, Vek64fc* dst, int len);
VekResult veksFlip_8u_I(uint8_t* srcDst, int len);
VekResult veksFlip_16u_I(uint16_t* srcDst, int len);
VekResult veksFlip_32f_I(float* srcDst, int len);
VekResult veksFlip_64f_I(double* srcDst, int len);
VekResult veksFlip_32fc_I(Vek32fc* srcDst, int len);
VekResult veksFlip_64fc_I(Vek64fc* srcDst, int len);

/* SwapBytes: converts each element between little-endian and big-endian. A 24u array is 3*len bytes long. */
VekResult veksSwapBytes_16u(const uint16_t* src, uint16_t* dst, int len);
VekResult veksSwapBytes_24u(const uint8_t* src, uint8_t* dst, int len);
VekResult veksSwapBytes_32u(const uint32_t* src, uint32_t* dst, int len);
VekResult veksSwapBytes_64u(const uint64_t* src, uint64_t* dst, int len);
VekResult veksSwapBytes_16u_I(uint16_t* srcDst, int len);
VekResult veksSwapBytes_24u_I(uint8_t* srcDst, int len);
VekResult veksSwapBytes_32u_I(uint32_t* srcDst, int len);
VekResult veksSwapBytes_64u_I(uint64_t* srcDst, int len);

VEK_END_DECLARATIONS

#endif

/* Sorting, and the selection of the largest values.
 *
 * Unless a family says otherwise, these return vekResultNullPointer for a null pointer, then vekResultBadLength for a
 * length below 1. Work buffers need no alignment, and hold nothing between calls. */
#ifndef VEKS_SORT_H
#define VEKS_SORT_H

#include "veks/types.h"

VEK_BEGIN_DECLARATIONS

/* Sort: by comparison, in place and without a buffer. Equal elements, -0 and +0 among them, end in a reproducible
 * order but not in their first one. With a NaN no element is lost, but the order is undefined. A hostile input can take
 * quadratic time in the index forms below, and in the float forms when the array holds a NaN, zeros of both signs or,
 * under denormals-are-zero, a subnormal; the radix sorts have neither drawback.
 *
 * The float forms compare as the processor does, which under denormals-are-zero in the caller's MXCSR takes a
 * subnormal for a zero: every element is kept, but the subnormals end among the zeros, in an order that the input
 * fixes and their values do not. No other mode changes what a sort gives, and the radix sorts compare bits. */
VekResult veksSortAscend_8u_I(uint8_t* srcDst, int len);
VekResult veksSortAscend_16u_I(uint16_t* srcDst, int len);
VekResult veksSortAscend_16s_I(int16_t* srcDst, int len);
VekResult veksSortAscend_32s_I(int32_t* srcDst, int len);
VekResult veksSortAscend_32f_I(float* srcDst, int len);
VekResult veksSortAscend_64f_I(double* srcDst, int len);
VekResult veksSortDescend_8u_I(uint8_t* srcDst, int len);
VekResult veksSortDescend_16u_I(uint16_t* srcDst, int len);
VekResult veksSortDescend_16s_I(int16_t* srcDst, int len);
VekResult veksSortDescend_32s_I(int32_t* srcDst, int len);
VekResult veksSortDescend_32f_I(float* srcDst, int len);
VekResult veksSortDescend_64f_I(double* srcDst, int len);

/* SortIndex: the same, and dstIndex[k] receives the place that the element now at k had before. */
VekResult veksSortIndexAscend_8u_I(uint8_t* srcDst, int32_t* dstIndex, int len);
VekResult veksSortIndexAscend_16u_I(uint16_t* srcDst, int32_t* dstIndex, int len);
VekResult veksSortIndexAscend_16s_I(int16_t* srcDst, int32_t* dstIndex, int len);
VekResult veksSortIndexAscend_32s_I(int32_t* srcDst, int32_t* dstIndex, int len);
VekResult veksSortIndexAscend_32f_I(float* srcDst, int32_t* dstIndex, int len);
VekResult veksSortIndexAscend_64f_I(double* srcDst, int32_t* dstIndex, int len);
VekResult veksSortIndexDescend_8u_I(uint8_t* srcDst, int32_t* dstIndex, int len);
VekResult veksSortIndexDescend_16u_I(uint16_t* srcDst, int32_t* dstIndex, int len);
VekResult veksSortIndexDescend_16s_I(int16_t* srcDst, int32_t* dstIndex, int len);
VekResult veksSortIndexDescend_32s_I(int32_t* srcDst, int32_t* dstIndex, int len);
VekResult veksSortIndexDescend_32f_I(float* srcDst, int32_t* dstIndex, int len);
VekResult veksSortIndexDescend_64f_I(double* srcDst, int32_t* dstIndex, int len);

/* SortRadix: in place, with a buffer of the size that the query reports for len or more elements. Floats are ordered
 * by sign and bit pattern: -NaN, -infinity, ..., -0, +0, ..., +infinity, +NaN.
 *
 * From 128 elements of 1 byte, 256 of 2 bytes and 2^25 of 4 or 8 bytes the sort is by digits, in time linear in len.
 * Shorter arrays are sorted in place by comparison, in n log n time whatever the input, which gives the same order and
 * was the faster at every length measured; the buffer must still be there, of the size that the query reports, but is
 * not touched.
 *
 * The query returns vekResultBadElementType, and a size of 0, for a type that has no sort here, and
 * vekResultSizeOverflow if the size does not fit. */
VekResult veksSortRadixGetBufferSize(int len, VekElementType type, int* bufferSize);
VekResult veksSortRadixAscend_8u_I(uint8_t* srcDst, int len, uint8_t* buffer);
VekResult veksSortRadixAscend_16u_I(uint16_t* srcDst, int len, uint8_t* buffer);
VekResult veksSortRadixAscend_16s_I(int16_t* srcDst, int len, uint8_t* buffer);
VekResult veksSortRadixAscend_32u_I(uint32_t* srcDst, int len, uint8_t* buffer);
VekResult veksSortRadixAscend_32s_I(int32_t* srcDst, int len, uint8_t* buffer);
VekResult veksSortRadixAscend_32f_I(float* srcDst, int len, uint8_t* buffer);
VekResult veksSortRadixAscend_64u_I(uint64_t* srcDst, int len, uint8_t* buffer);
VekResult veksSortRadixAscend_64s_I(int64_t* srcDst, int len, uint8_t* buffer);
VekResult veksSortRadixAscend_64f_I(double* srcDst, int len, uint8_t* buffer);
VekResult veksSortRadixDescend_8u_I(uint8_t* srcDst, int len, uint8_t* buffer);
VekResult veksSortRadixDescend_16u_I(uint16_t* srcDst, int len, uint8_t* buffer);
VekResult veksSortRadixDescend_16s_I(int16_t* srcDst, int len, uint8_t* buffer);
VekResult veksSortRadixDescend_32u_I(uint32_t* srcDst, int len, uint8_t* buffer);
VekResult veksSortRadixDescend_32s_I(int32_t* srcDst, int len, uint8_t* buffer);
VekResult veksSortRadixDescend_32f_I(float* srcDst, int len, uint8_t* buffer);
VekResult veksSortRadixDescend_64u_I(uint64_t* srcDst, int len, uint8_t* buffer);
VekResult veksSortRadixDescend_64s_I(int64_t* srcDst, int len, uint8_t* buffer);
VekResult veksSortRadixDescend_64f_I(double* srcDst, int len, uint8_t* buffer);

/* The same with 64-bit lengths, which has a query of its own. */
VekResult veksSortRadixGetBufferSize_L(int64_t len, VekElementType type, int64_t* bufferSize);
VekResult veksSortRadixAscend_32s_I_L(int32_t* srcDst, int64_t len, uint8_t* buffer);
VekResult veksSortRadixAscend_32f_I_L(float* srcDst, int64_t len, uint8_t* buffer);
VekResult veksSortRadixAscend_64u_I_L(uint64_t* srcDst, int64_t len, uint8_t* buffer);
VekResult veksSortRadixAscend_64s_I_L(int64_t* srcDst, int64_t len, uint8_t* buffer);
VekResult veksSortRadixAscend_64f_I_L(double* srcDst, int64_t len, uint8_t* buffer);
VekResult veksSortRadixDescend_32s_I_L(int32_t* srcDst, int64_t len, uint8_t* buffer);
VekResult veksSortRadixDescend_32f_I_L(float* srcDst, int64_t len, uint8_t* buffer);
VekResult veksSortRadixDescend_64u_I_L(uint64_t* srcDst, int64_t len, uint8_t* buffer);
VekResult veksSortRadixDescend_64s_I_L(int64_t* srcDst, int64_t len, uint8_t* buffer);
VekResult veksSortRadixDescend_64f_I_L(double* srcDst, int64_t len, uint8_t* buffer);

/* SortRadixIndex: dstIndex[k] receives the index of the element that would stand at k. The source is only read. The
 * order is that of SortRadix, and equal elements keep rising indexes in both directions.
 *
 * Element n lies n*srcStride BYTES from src. The stride may be negative; a magnitude below the element's size returns
 * vekResultBadLength. The queries answer like those of SortRadix. */
VekResult veksSortRadixIndexGetBufferSize(int len, VekElementType type, int* bufferSize);
VekResult veksSortRadixIndexAscend_8u(const uint8_t* src, int srcStride, int32_t* dstIndex, int len, uint8_t* buffer);
VekResult veksSortRadixIndexAscend_16u(const uint16_t* src, int srcStride, int32_t* dstIndex, int len, uint8_t* buffer);
VekResult veksSortRadixIndexAscend_16s(const int16_t* src, int srcStride, int32_t* dstIndex, int len, uint8_t* buffer);
VekResult veksSortRadixIndexAscend_32u(const uint32_t* src, int srcStride, int32_t* dstIndex, int len, uint8_t* buffer);
VekResult veksSortRadixIndexAscend_32s(const int32_t* src, int srcStride, int32_t* dstIndex, int len, uint8_t* buffer);
VekResult veksSortRadixIndexAscend_32f(const float* src, int srcStride, int32_t* dstIndex, int len, uint8_t* buffer);
VekResult veksSortRadixIndexAscend_64u(const uint64_t* src, int srcStride, int32_t* dstIndex, int len, uint8_t* buffer);
VekResult veksSortRadixIndexAscend_64s(const int64_t* src, int srcStride, int32_t* dstIndex, int len, uint8_t* buffer);
VekResult veksSortRadixIndexAscend_64f(const double* src, int srcStride, int32_t* dstIndex, int len, uint8_t* buffer);
VekResult veksSortRadixIndexDescend_8u(const uint8_t* src, int srcStride, int32_t* dstIndex, int len, uint8_t* buffer);
VekResult veksSortRadixIndexDescend_16u(const uint16_t* src, int srcStride, int32_t* dstIndex, int len,
                                        uint8_t* buffer);
VekResult veksSortRadixIndexDescend_16s(const int16_t* src, int srcStride, int32_t* dstIndex, int len, uint8_t* buffer);
VekResult veksSortRadixIndexDescend_32u(const uint32_t* src, int srcStride, int32_t* dstIndex, int len,
                                        uint8_t* buffer);
VekResult veksSortRadixIndexDescend_32s(const int32_t* src, int srcStride, int32_t* dstIndex, int len, uint8_t* buffer);
VekResult veksSortRadixIndexDescend_32f(const float* src, int srcStride, int32_t* dstIndex, int len, uint8_t* buffer);
VekResult veksSortRadixIndexDescend_64u(const uint64_t* src, int srcStride, int32_t* dstIndex, int len,
                                        uint8_t* buffer);
VekResult veksSortRadixIndexDescend_64s(const int64_t* src, int srcStride, int32_t* dstIndex, int len, uint8_t* buffer);
VekResult veksSortRadixIndexDescend_64f(const double* src, int srcStride, int32_t* dstIndex, int len, uint8_t* buffer);

/* The same with 64-bit lengths, strides and indexes. */
VekResult veksSortRadixIndexGetBufferSize_L(int64_t len, VekElementType type, int64_t* bufferSize);
VekResult veksSortRadixIndexAscend_64u_L(const uint64_t* src, int64_t srcStride, int64_t* dstIndex, int64_t len,
                                         uint8_t* buffer);
VekResult veksSortRadixIndexAscend_64s_L(const int64_t* src, int64_t srcStride, int64_t* dstIndex, int64_t len,
                                         uint8_t* buffer);
VekResult veksSortRadixIndexDescend_64u_L(const uint64_t* src, int64_t srcStride, int64_t* dstIndex, int64_t len,
                                          uint8_t* buffer);
VekResult veksSortRadixIndexDescend_64s_L(const int64_t* src, int64_t srcStride, int64_t* dstIndex, int64_t len,
                                          uint8_t* buffer);

typedef enum VEK_INT32 {
  vekTopKDefault = 0, /* The direct selection. */
  vekTopKDirect = 1,  /* Two passes over the block for each value taken: for small K. A NaN is never taken, and zeros of
                         both signs are one value. */
  vekTopKRadix = 2    /* A sort, whatever K is. The order is that of SortRadixDescend, so +NaN ranks first. */
} VekTopKAlgorithm;

/* TopK: the dstLen largest values of a signal that comes in blocks, and their indexes in the whole signal.
 *
 * The list (dstValue, dstIndex) is the only state. TopKInit fills it with the type's lowest finite value and index -1;
 * nothing that is not above that value ever enters. Each TopK merges one block of srcLen elements into it, largest
 * first and equal values in the order of their arrival. Element n lies n*srcStride BYTES after src, and its index is
 * srcIndex + n. The buffer has the size that the query reports for srcLen or more, dstLen and the algorithm.
 *
 * A stride below 1 returns vekResultBadLength, an unknown algorithm vekResultBadArgument, and the radix selection of
 * more than 2^31 - 1 elements, block and list together, vekResultSizeOverflow. The query tests srcLen before its
 * pointer, and returns vekResultBadElementType for a type other than 32s and 32f. */
VekResult veksTopKGetBufferSize(int64_t srcLen, int64_t dstLen, VekElementType type, VekTopKAlgorithm algorithm,
                                int64_t* bufferSize);
VekResult veksTopKInit_32s(int32_t* dstValue, int64_t* dstIndex, int64_t dstLen);
VekResult veksTopKInit_32f(float* dstValue, int64_t* dstIndex, int64_t dstLen);
VekResult veksTopK_32s(const int32_t* src, int64_t srcIndex, int64_t srcStride, int64_t srcLen, int32_t* dstValue,
                       int64_t* dstIndex, int64_t dstLen, VekTopKAlgorithm algorithm, uint8_t* buffer);
VekResult veksTopK_32f(const float* src, int64_t srcIndex, int64_t srcStride, int64_t srcLen, float* dstValue,
                       int64_t* dstIndex, int64_t dstLen, VekTopKAlgorithm algorithm, uint8_t* buffer);

VEK_END_DECLARATIONS

#endif

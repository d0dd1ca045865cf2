// Copies between lines of a strided array and contiguous lines in a buffer. A gather fills the buffer, and a scatter
// writes it back.
//
// Elements move as bit patterns, nothing else is touched, and the two regions must not overlap. A length or a count
// below 1 moves nothing.
#pragma once

#include <cstdint>

#include "simd/element.h"

namespace vek::multidim {

// Element i of line j is buffer[j·bufferStride + i], and array[i·elementStride + j·lineStride]. E is float, double or
// their complex types.
template <class E>
void StridedGather(int64_t length, int64_t count, E* buffer, int64_t bufferStride, const E* array,
                   int64_t elementStride, int64_t lineStride);
template <class E>
void StridedScatter(int64_t length, int64_t count, const E* buffer, int64_t bufferStride, E* array,
                    int64_t elementStride, int64_t lineStride);

// Any number of adjacent lines, where elementStride counts reals even if E is complex: a complex line is then a pair
// of adjacent real ones.
template <class E>
void RowBlockGather(int64_t length, int64_t count, E* buffer, int64_t bufferStride, const Part<E>* array,
                    int64_t elementStride);
template <class E>
void RowBlockScatter(int64_t length, int64_t count, const E* buffer, int64_t bufferStride, Part<E>* array,
                     int64_t elementStride);

// Adjacent complex lines, into a buffer on a 16-byte boundary. count is a power of two.
template <class E>
void ColumnGather(int64_t length, int64_t count, E* buffer, int64_t bufferStride, const E* array,
                  int64_t elementStride);

}  // namespace vek::multidim

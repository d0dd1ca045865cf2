// The size queries of the radix sorts.
#pragma once

#include <cstdint>

#include "core/checks.h"

namespace vek::sort {

// A work buffer is its tables, then one item for each element.
struct RadixBuffer {
  int64_t tableBytes, itemBytes;
};
inline constexpr RadixBuffer kNoSuchSort = {0, 0};

template <class Length>
VekResult GetRadixBufferSize(Length len, RadixBuffer buffer, Length* size) {
  if (VekResult error = CheckVectors(len, size)) return error;
  if (buffer.itemBytes == 0) return *size = 0, vekResultBadElementType;
  Length bytes;
  if (__builtin_mul_overflow(len, buffer.itemBytes, &bytes) || __builtin_add_overflow(bytes, buffer.tableBytes, &bytes))
    return vekResultSizeOverflow;
  *size = bytes;
  return vekResultOk;
}

}  // namespace vek::sort

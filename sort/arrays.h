// Arrays at any byte address: the work buffers here are used from their first byte, and strides count bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "simd/memory.h"

namespace vek::sort {

// An element that needs no alignment.
template <class T>
struct [[gnu::packed, gnu::may_alias]] Unaligned {
  T value;
};

template <class T>
Unaligned<T>* UnalignedArray(void* start) {
  return static_cast<Unaligned<T>*>(start);
}

template <class T>
struct Strided {
  const void* first;
  int64_t strideBytes;

  T operator[](int64_t i) const { return simd::Load<T>(static_cast<const std::byte*>(first) + i * strideBytes); }
};

enum class Order { kAscending, kDescending };

}  // namespace vek::sort

// Copying and moving, for the rest of the library. A count of 0 does nothing.
#pragma once

#include <cstddef>

namespace vek {

// The arrays are the same or do not overlap.
void CopyBytes(const void* src, void* dst, size_t bytes);

// The arrays may overlap in any way.
void MoveBytes(const void* src, void* dst, size_t bytes);

template <class T>
void Copy(const T* src, T* dst, ptrdiff_t count) {
  CopyBytes(src, dst, count * sizeof(T));
}

template <class T>
void Move(const T* src, T* dst, ptrdiff_t count) {
  MoveBytes(src, dst, count * sizeof(T));
}

// The path of CopyBytes for copies too large to be worth caching, for 64 bytes or more.
void CopyStreaming(const std::byte* src, std::byte* dst, size_t bytes);

}  // namespace vek

// Filling and zeroing, for the rest of the library. A count of 0 does nothing.
#pragma once

#include <cstddef>

#include "simd/memory.h"

namespace vek {

// A register full of copies of one element.
using FillPattern = simd::Vec<uint8_t>;

// Fills bytes with elements of kElementBytes: 1, 2, 4, 8 or 16.
template <int kElementBytes>
void FillDriver(FillPattern pattern, std::byte* dst, size_t bytes);

// The path of FillDriver for fills too large to be worth caching. It takes 64 bytes or more, aligned to the elements'
// parts.
void FillStreaming(FillPattern pattern, std::byte* dst, size_t bytes);

void ZeroBytes(void* dst, size_t bytes);

template <class T>
FillPattern PatternOf(T value) {
  return simd::As<FillPattern>(simd::Repeat<simd::Vec<Part<T>>>(value));
}

template <class T>
void Fill(T value, T* dst, ptrdiff_t count) {
  FillDriver<sizeof(T)>(PatternOf(value), reinterpret_cast<std::byte*>(dst), count * sizeof(T));
}

template <class T>
void Zero(T* dst, ptrdiff_t count) {
  ZeroBytes(dst, count * sizeof(T));
}

}  // namespace vek

// Filling and zeroing, for the rest of the library. A count of 0 does nothing.
#pragma once

#include <cstddef>

#include "simd/memory.h"

namespace vek {

// A register full of copies of one element.
using FillPattern = simd::Vec<uint8_t>;
// Half of one, as FillDriver takes it: g++ 12 aligns the stack of any function that passes a 32-byte vector to a
// call that it does not jump to at its end, which the exports that fill and then return their code would all pay.
using HalfPattern = simd::Vec<uint8_t, 16>;

// Fills bytes with elements of kElementBytes: 1, 2, 4, 8 or 16.
template <int kElementBytes>
void FillDriver(HalfPattern pattern, std::byte* dst, size_t bytes);

// The path of FillDriver for fills too large to be worth caching. It takes 64 bytes or more, aligned to the elements'
// parts.
void FillStreaming(FillPattern pattern, std::byte* dst, size_t bytes);

void ZeroBytes(void* dst, size_t bytes);

template <class T>
FillPattern PatternOf(T value) {
  return simd::As<FillPattern>(simd::RepeatConstant<simd::Vec<Part<T>>>(value));
}
template <class T>
HalfPattern HalfPatternOf(T value) {
  return simd::As<HalfPattern>(simd::RepeatConstant<simd::Vec<Part<T>, 16 / sizeof(Part<T>)>>(value));
}

template <class T>
void Fill(T value, T* dst, ptrdiff_t count) {
  FillDriver<sizeof(T)>(HalfPatternOf(value), reinterpret_cast<std::byte*>(dst), count * sizeof(T));
}

template <class T>
void Zero(T* dst, ptrdiff_t count) {
  ZeroBytes(dst, count * sizeof(T));
}

}  // namespace vek

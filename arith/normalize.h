#pragma once

#include <cstddef>

#include "simd/loop.h"

namespace vek {

// dst = (src - offset)·factor, each step rounded, for real or complex floating-point T. dst may be src.
template <class T>
void SubtractThenMultiply(const T* src, T* dst, ptrdiff_t len, T offset, Part<T> factor) {
  const auto normalize = [factor](auto x, auto subtrahend) { return (x - subtrahend) * factor; };
  simd::Map(dst, len, normalize, src, offset);
}

}  // namespace vek

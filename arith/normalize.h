#pragma once

#include <cstddef>

#include "simd/loop.h"
#include "simd/nan_order.h"

namespace vek {

// dst = (src - offset)·factor, each step rounded, for real or complex floating-point T. dst may be src. Where several
// are NaNs, src's comes through, then offset's, then factor's. Always inlined: called, it made g++ 12 realign the stack
// on entry to every path of its caller, the fused one included, which cost Normalize_32f a tenth at 64 elements.
template <class T>
VEK_INLINE void SubtractThenMultiply(const T* src, T* dst, ptrdiff_t len, T offset, Part<T> factor) {
  const auto normalize = [factor](auto x, auto subtrahend) {
    return simd::nan_order::Mul(x - subtrahend, simd::Splat<decltype(x)>(factor));
  };
  simd::MapEach(dst, len, normalize, src, offset);
}

}  // namespace vek

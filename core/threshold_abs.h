// Raising magnitudes to a level that is not negative, keeping signs.
#pragma once

#include "core/threshold_frame.h"

namespace vek {

// A NaN gives the level, with the NaN's sign.
template <simd::Floating V>
VEK_INLINE V RaiseMagnitude(V x, V level) {
  return simd::Or(simd::Max(simd::Abs(x), level), simd::SignBit(x));
}

template <simd::Integer V>
VEK_INLINE V RaiseMagnitude(V x, V level) {
  return x < 0 ? simd::Min(x, -level) : simd::Max(x, level);
}

template <class T>
void ThresholdLTAbsKernel(const T* src, T* dst, ptrdiff_t len, T level) {
  simd::MapEach<0, kThresholdUnroll>(
      dst, len, [](auto x, auto at) VEK_INLINE_LAMBDA { return RaiseMagnitude(x, at); }, src, level);
}

}  // namespace vek

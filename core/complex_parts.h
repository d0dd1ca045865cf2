// Between interleaved complex arrays and arrays of their parts, for the rest of the library. No arrays overlap, and a
// count of 0 does nothing.
#pragma once

#include "simd/complex.h"
#include "simd/loop.h"

namespace vek {

enum WhichPart { kRealPart, kImagPart };

template <class T>
VEK_INLINE void SplitParts(const Complex<T>* src, T* dstRe, T* dstIm, ptrdiff_t count) {
  const auto split = [](auto z) VEK_INLINE_LAMBDA { return simd::Deinterleave(z[0], z[1]); };
  simd::MapEach<simd::kWidth<T>, 2>(std::pair(dstRe, dstIm), count, split, src);
}

template <WhichPart kPart, class T>
VEK_INLINE void TakePart(const Complex<T>* src, T* dst, ptrdiff_t count) {
  const auto take = [](auto z) VEK_INLINE_LAMBDA { return simd::Deinterleave(z[0], z[1])[kPart]; };
  simd::MapEach<simd::kWidth<T>>(dst, count, take, src);
}

// Each of re and im is an array of parts, or a constant.
template <class Re, class Im, ComplexElement Z>
VEK_INLINE void JoinParts(Re re, Im im, Z* dst, ptrdiff_t count) {
  const auto join = [](auto a, auto b) VEK_INLINE_LAMBDA { return simd::Interleave(a, b); };
  simd::MapEach<simd::kWidth<Part<Z>>, 2>(dst, count, join, re, im);
}

}  // namespace vek

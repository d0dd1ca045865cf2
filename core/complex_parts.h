// Between interleaved complex arrays and arrays of their parts, for the rest of the library. No arrays overlap, and a
// count of 0 does nothing.
#pragma once

#include <type_traits>

#include "simd/complex.h"
#include "simd/loop.h"
#include "simd/memory.h"

namespace vek {

enum WhichPart { kRealPart, kImagPart };

// The loaded vectors are pinned: g++ folded the load of each into both of the shuffles that join halves, reading it
// twice, and took 1.2 to 1.5 times as long as clang on an AMD EPYC of family 26.
template <class T>
VEK_INLINE void SplitParts(const Complex<T>* src, T* dstRe, T* dstIm, ptrdiff_t count) {
  const auto split = [](auto z) VEK_INLINE_LAMBDA { return simd::Deinterleave(simd::Pin(z[0]), simd::Pin(z[1])); };
  simd::MapEach<simd::kWidth<T>, 2>(std::pair(dstRe, dstIm), count, split, src);
}

// Integer parts are taken by one operation on each vector, which reads it once anyway: pinned, g++ loaded each apart
// and took 1.2 times as long for Real_16sc of 4096 elements.
template <WhichPart kPart, class T>
VEK_INLINE void TakePart(const Complex<T>* src, T* dst, ptrdiff_t count) {
  const auto take = [](auto z) VEK_INLINE_LAMBDA {
    if constexpr (std::floating_point<T>) z = {simd::Pin(z[0]), simd::Pin(z[1])};
    return simd::Deinterleave(z[0], z[1])[kPart];
  };
  simd::MapEach<simd::kWidth<T>>(dst, count, take, src);
}

// Each of re and im is an array of parts, or a constant. A loaded vector is pinned, where g++ read it again for each of
// its two unpacks; a constant is left for the compiler to fold.
template <class Re, class Im, ComplexElement Z>
VEK_INLINE void JoinParts(Re re, Im im, Z* dst, ptrdiff_t count) {
  const auto join = [](auto a, auto b) VEK_INLINE_LAMBDA {
    if constexpr (std::is_pointer_v<Re>) a = simd::Pin(a);
    if constexpr (std::is_pointer_v<Im>) b = simd::Pin(b);
    return simd::Interleave(a, b);
  };
  simd::MapEach<simd::kWidth<Part<Z>>, 2>(dst, count, join, re, im);
}

}  // namespace vek

// Reversing the order of elements, for the rest of the library. A count of 0 does nothing.
#pragma once

#include "simd/loop.h"

namespace vek {

// A register of elements, last first.
template <class T>
VEK_INLINE simd::Vec<Part<T>> LoadReversed(const T* src) {
  return simd::Reverse<kParts<T>>(simd::Load<simd::Vec<Part<T>>>(src));
}

// The op of a plain reversal.
struct Unchanged {
  template <class V>
  VEK_INLINE V operator()(V v) const {
    return v;
  }
};

// dst[n] = op(src[count - 1 - n]), where op works on a register, element by element. The arrays do not overlap.
template <class T, class Op>
VEK_INLINE void MapReversed(const T* src, T* dst, ptrdiff_t count, Op op) {
  constexpr int kStep = simd::kWidth<T>;
  if (count < kStep) {
    for (ptrdiff_t n = 0; n < count; ++n) simd::Store(dst + n, simd::Load<T>(src + count - 1 - n));
    // g++ 12 keeps even a plain reversal's pass over dst, whose wide loads of the narrow stores just made stall.
    if constexpr (!std::same_as<Op, Unchanged>) simd::MapEach(dst, count, op, dst);
    return;
  }
  // A short block is redone as the last whole one.
  simd::ForEachBlock<kStep>(count, [=](auto block, auto) VEK_INLINE_LAMBDA {
    const ptrdiff_t end = block.offset + block.count;
    if constexpr (std::same_as<Op, Unchanged>) {
      simd::Store(dst + end - kStep, LoadReversed(src + count - end));
    } else {
      // op goes first, on the vector as it was loaded, and the reversal last, pinned so that neither compiler moves
      // it into the load: loaded by the permutation, as g++ 12 chose for complex doubles and clang 16 for complex
      // floats, a block of conjugated elements took half as long again.
      const auto values = simd::Pin(op(simd::Load<simd::Vec<Part<T>>>(src + count - end)));
      simd::Store(dst + end - kStep, simd::Reverse<kParts<T>>(values));
    }
  });
}

template <class T>
void FlipInPlace(T* srcDst, ptrdiff_t count) {
  constexpr int kStep = simd::kWidth<T>;
  T *front = srcDst, *back = srcDst + count;
  // Both ends are loaded before either is stored, so the last two blocks may overlap.
  for (; back - front >= kStep; front += kStep, back -= kStep) {
    const auto first = LoadReversed(front), last = LoadReversed(back - kStep);
    simd::Store(front, last);
    simd::Store(back - kStep, first);
  }
  for (; back - front >= 2; ++front, --back) {
    const T first = simd::Load<T>(front), last = simd::Load<T>(back - 1);
    simd::Store(front, last);
    simd::Store(back - 1, first);
  }
}

// The arrays are the same or do not overlap.
template <class T>
void Flip(const T* src, T* dst, ptrdiff_t count) {
  if (src == dst) return FlipInPlace(dst, count);
  MapReversed(src, dst, count, Unchanged{});
}

}  // namespace vek

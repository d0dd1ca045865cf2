// Reversing the order of elements, for the rest of the library. A count of 0 does nothing.
#pragma once

#include "simd/loop.h"

namespace vek {

// A register of elements, last first. g++ 12 folds the load into its permutation of 4-byte units by a vector of
// indices, which on an AMD EPYC of family 25 took Flip_32f 1.6 to 1.7 times as long as clang's build from 96 elements
// to 3000; loaded apart, 0.9 to 1.1 times, and ConvBiased_32f 0.93 to 0.95 of its time before. Held in a register in
// every reversal instead, the weights of WinBartlett_32f_I took a copy each and 1.03 times as long. clang 16 reverses
// them by two shuffles by constants, the first from memory, and with the load apart its Flip_32f of 13 and 96 elements
// took a tenth longer.
template <class T>
VEK_INLINE simd::Vec<Part<T>> LoadReversed(const T* src) {
  auto v = simd::Load<simd::Vec<Part<T>>>(src);
#ifndef __clang__
  if constexpr (sizeof(T) == 4) v = simd::Pin(v);
#endif
  return simd::Reverse<kParts<T>>(v);
}

// The op of a plain reversal.
struct Unchanged {
  template <class V>
  VEK_INLINE V operator()(V v) const {
    return v;
  }
};

// The reversal of fewer elements than a register holds, as two pieces from the ends, each reversed in itself: the
// last piece of src goes to the front of dst, and the first to its end. Pieces of whole powers of two reverse their
// elements by exchanging the bytes i and i ^ (piece bytes - element bytes). The arrays do not overlap.
template <class T>
VEK_INLINE void FlipShort(const T* src, T* dst, ptrdiff_t count) {
  constexpr int kLargest = std::bit_floor(unsigned(simd::kWidth<T> - 1));
  simd::ForTwoEnds<kLargest, kLargest>(count, [=](auto piece) VEK_INLINE_LAMBDA {
    if constexpr (piece == 1) {
      const T first = simd::Load<T>(src), last = simd::Load<T>(src + count - 1);
      simd::Store(dst, last);
      simd::Store(dst + count - 1, first);
    } else {
      constexpr int kBytes = piece * sizeof(T);
      const auto two = simd::As<simd::Vec<uint8_t>>(simd::LoadTwo<kBytes>(src + count - piece, src));
      simd::StoreTwo<kBytes>(dst, dst + count - piece, simd::Raw(simd::ExchangeLanes<kBytes - sizeof(T)>(two)));
    }
  });
}

// dst[n] = op(src[count - 1 - n]), where op works on a register, element by element. The arrays do not overlap.
template <class T, class Op>
VEK_INLINE void MapReversed(const T* src, T* dst, ptrdiff_t count, Op op) {
  constexpr int kStep = simd::kWidth<T>;
  if (count < kStep) {
    // g++ 12 kept a plain reversal's pass over dst, whose wide loads stalled on the narrow stores just made.
    if constexpr (std::same_as<Op, Unchanged>) return FlipShort(src, dst, count);
    for (ptrdiff_t n = 0; n < count; ++n) simd::Store(dst + n, simd::Load<T>(src + count - 1 - n));
    return simd::MapEach(dst, count, op, dst);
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

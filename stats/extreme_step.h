// The step of the extremes: a against b, exactly as the processor's maximum and minimum instructions take them, and
// the search for the first element that matches.
#pragma once

#include <bit>
#include <cstddef>

#include "simd/memory.h"
#include "simd/vec.h"

namespace vek {

enum class Direction { kMax, kMin };

// a if it is strictly beyond b, otherwise b: a NaN on either side gives b, and so does a tie, +0 against -0
// included. (std::max and std::min return the other operand.)
template <Direction kDirection, class V>
VEK_INLINE V Step(V a, V b) {
  if constexpr (!simd::Vector<V>) {
    return kDirection == Direction::kMax ? (a > b ? a : b) : (a < b ? a : b);
  } else if constexpr (kDirection == Direction::kMax) {
    return simd::Max(a, b);
  } else {
    return simd::Min(a, b);
  }
}

// The first index below len at which mask(vector of elements) holds, or -1.
template <class T, class Mask>
ptrdiff_t FindFirst(const T* src, ptrdiff_t len, Mask mask) {
  using V = simd::Vec<T>;
  constexpr int kLanes = simd::kWidth<T>;
  ptrdiff_t i = 0;
  for (; i + kLanes <= len; i += kLanes)
    if (const uint32_t bits = simd::MaskBits(mask(simd::Load<V>(src + i)))) return i + std::countr_zero(bits);
  if (i < len) {
    const uint32_t bits = simd::MaskBits(mask(simd::LoadPartial<V>(src + i, len - i))) & ((1u << (len - i)) - 1);
    if (bits) return i + std::countr_zero(bits);
  }
  return -1;
}

}  // namespace vek

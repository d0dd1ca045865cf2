// What copies and fills share: short runs of bytes, cut into one piece for each bit of their count.
#pragma once

#include <x86intrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "simd/loop.h"
#include "simd/vec.h"

namespace vek {

// Calls piece(Index<size>{}, offset) for each size from kLargest down to kSmallest that is a bit of bytes. The offset
// is the sum of the sizes before it.
template <int kLargest, int kSmallest = 1, class Piece>
VEK_INLINE void ForEachPiece(size_t bytes, Piece piece, size_t offset = 0) {
  if (bytes & kLargest) {
    piece(simd::Index<kLargest>{}, offset);
    offset += kLargest;
  }
  if constexpr (kLargest > kSmallest) ForEachPiece<kLargest / 2, kSmallest>(bytes, piece, offset);
}

// For 1 to 255 bytes, at least kSmallest: calls ends(Index<size>{}) with a size of 1 to 128 whose two pieces, one at
// each end, cover them, and for fewer than kSmallest does nothing. Below a register's 32 bytes the size is the largest
// that the bytes hold, and from them on the smallest that covers them; 16 to 64 bytes take two tests.
template <int kSmallest = 1, class Ends>
VEK_INLINE void ForShortEnds(size_t bytes, Ends ends) {
  simd::ForTwoEnds<128, simd::kRegisterBytes, kSmallest>(bytes, ends);
}

// The register that carries kBytes, or as many of them as it can.
template <int kBytes>
using Carrier = std::conditional_t<kBytes <= 8, simd::IntOfSize<kBytes>,
                                   simd::Vec<uint8_t, std::min(kBytes, simd::kRegisterBytes)>>;

// Runs work, whose string instructions must go upward, with the direction flag clear. A caller may have set it, so
// the flag is set again afterwards if it was.
template <class Work>
VEK_INLINE void RunUpward(Work work) {
  constexpr uint64_t kDirectionFlag = 0x400;
  const bool downward = __readeflags() & kDirectionFlag;
  if (downward) asm volatile("cld" : : : "memory");
  work();
  if (downward) asm volatile("std" : : : "memory");
}

}  // namespace vek

// What copies and fills share: short runs of bytes, cut into one piece for each bit of their count.
#pragma once

#include <x86intrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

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

// For 1 to 255 bytes, at least kSmallest: calls ends(Index<size>{}) with the largest size of 2 to 128 whose two
// pieces, one at each end, cover them, and one(Index<1>{}) for a single byte. A few comparisons, where a piece for each
// bit of the count would take a test for each.
template <int kSmallest = 1, class Ends, class One>
VEK_INLINE void ForTwoEnds(size_t bytes, Ends ends, One one) {
  if (bytes >= 32) {
    if (bytes <= 64) return ends(simd::Index<32>{});
    if (bytes <= 128) return ends(simd::Index<64>{});
    return ends(simd::Index<128>{});
  }
  if (bytes >= 16) return ends(simd::Index<16>{});
  if (kSmallest <= 8 && bytes >= 8) return ends(simd::Index<8>{});
  if (kSmallest <= 4 && bytes >= 4) return ends(simd::Index<4>{});
  if (kSmallest <= 2 && bytes >= 2) return ends(simd::Index<2>{});
  if (kSmallest == 1 && bytes) one(simd::Index<1>{});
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

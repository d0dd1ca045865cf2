// Bit reversal: its three tables, and the permutations that read them. rev(i) reverses the order - 2 low bits of i, and
// m is 2^(order - 2). An element E is a real or a complex number, moved as bytes at any alignment.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vek::fft {

// Each builder returns the first multiple of 64 after its table. Below order 2 there is no table, and it returns out.

// 2·rev(i) for each i below m, then 0.
uint32_t* FftBitRevIndexBuild(int order, uint32_t* out);

// The pairs 4i, 4·rev(i) with i < rev(i); 0; the other 4i with i = rev(i), descending; 0. That makes m + 1 entries.
uint32_t* FftBitRevSwapListBuild(int order, uint32_t* out);

// For each tile the first point of its partner, then the swap list of a tile.
uint32_t* FftBitRevTwoLevelBuild(int order, int tileBits, uint32_t* out);

template <class E>
struct FftBitRev {
  // By a swap list. The arrays of a copy do not overlap.
  static void Tile(E* tile, ptrdiff_t n, const uint32_t* swapList);
  static void TileScalar(E* tile, ptrdiff_t n, const uint32_t* swapList);
  static void TileCopy(const E* src, E* dst, ptrdiff_t n, const uint32_t* swapList);

  // By an index table, for 8 elements or more.
  static void InPlace(E* data, ptrdiff_t n, const uint32_t* index);
  static void Copy(const E* src, E* dst, ptrdiff_t n, const uint32_t* index);

  // src may be dst. In-cache orders take an index table; larger ones a two-level table, and a work area of two tiles.
  static void Permute(const E* src, E* dst, int order, const uint32_t* table, E* work);
};

}  // namespace vek::fft

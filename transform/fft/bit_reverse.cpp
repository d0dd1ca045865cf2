#include "transform/fft/bit_reverse.h"

#include <algorithm>

#include "core/copy.h"
#include "core/record_layout.h"
#include "transform/fft/block_copies.h"
#include "transform/fft/butterflies.h"

namespace vek::fft {
namespace {

// Calls visit(i, i reversed) for each i below count. The reversed index is counted up with its carry running downward.
template <class Visit>
void ForEachReversal(uint32_t count, Visit visit) {
  for (uint32_t i = 0, reversed = 0; i < count; ++i) {
    visit(i, reversed);
    uint32_t bit = count / 2;
    for (; reversed & bit; bit /= 2) reversed ^= bit;
    reversed |= bit;
  }
}

// Calls exchange(2i, 2j) for the pairs of a swap list, and keep(2i) for the indices that are their own reverse.
template <class Exchange, class Keep>
VEK_INLINE void WalkSwapList(const uint32_t* list, Exchange exchange, Keep keep) {
  for (; *list; list += 2) exchange(list[0] / 2, list[1] / 2);
  do keep(*list / 2);  // The zero that ends the pairs is also the entry of index 0.
  while (*++list);
}

// Two neighbours and the two that lie n/2 further on form a square, which the reversal transposes and moves as a whole.
template <class E>
VEK_INLINE void PermuteSquares(const E* src, E* dst, ptrdiff_t n, const uint32_t* swapList) {
  constexpr int kUnit = sizeof(E) / sizeof(Part<E>);
  using Pair = simd::Vec<Part<E>, 2 * kUnit>;
  const ptrdiff_t half = n / 2;
  const auto load = [=](size_t at) VEK_INLINE_LAMBDA {
    return simd::Interleave<kUnit>(simd::Load<Pair>(src + at), simd::Load<Pair>(src + half + at));
  };
  const auto store = [=](size_t at, std::array<Pair, 2> square) VEK_INLINE_LAMBDA {
    simd::Store(dst + at, square[0]);
    simd::Store(dst + half + at, square[1]);
  };
  WalkSwapList(
      swapList,
      [=](size_t i, size_t j) VEK_INLINE_LAMBDA {
        auto a = load(i), b = load(j);
        store(j, a), store(i, b);
      },
      [=](size_t i) VEK_INLINE_LAMBDA { store(i, load(i)); });
}

// Four neighbours from each quarter of an array, as the reversal rearranges them: transposed, with rows and columns
// both in the order 0, 2, 1, 3.
template <class E>
VEK_INLINE auto LoadReversedBlock(const E* first, ptrdiff_t quarter) {
  const auto row = [=](int r) VEK_INLINE_LAMBDA { return first + Reversed(r, 4) * quarter; };
  if constexpr (sizeof(E) == 16) {
    return Collect<4>([&](int column) VEK_INLINE_LAMBDA {
      return Collect<4>([&](int r) VEK_INLINE_LAMBDA { return simd::Load<simd::Vec<double, 2>>(row(r) + column); });
    });
  } else {
    using Row = simd::Vec<simd::IntOfSize<sizeof(E)>, 4>;
    return simd::Transpose(Collect<4>([&](int r) VEK_INLINE_LAMBDA { return simd::Load<Row>(row(r)); }));
  }
}

template <class E, class Block>
VEK_INLINE void StoreBlock(E* first, ptrdiff_t quarter, const Block& columns) {
  Unroll<4>([&](auto c) VEK_INLINE_LAMBDA { simd::Store(first + Reversed(c, 4) * quarter, columns[c]); });
}

template <class E>
void ReverseEight(const E* src, E* dst) {
  auto x = Collect<8>([=](int i) { return simd::Load<E>(src + Reversed(i, 8)); });
  simd::Store(dst, x);
}

// An array as square tiles: tile k is the elements k·kSide to k·kSide + kSide - 1 of each of kSide rows. The reversal
// permutes a tile within itself and moves it to the place of its partner.
template <class E>
class Tiles {
 public:
  static constexpr int kSide = 1 << Precision<Part<E>>::kTileBits, kSize = kSide * kSide;

  Tiles(int order, const uint32_t* table) : stride_(PointCount(order) / kSide), partners_(table) {}

  void ReverseInPlace(E* data, E* work) const {
    for (ptrdiff_t first = 0; first < stride_; first += kSide) {
      const ptrdiff_t partner = partners_[first / kSide];
      if (first > partner) continue;
      Fetch(data + first, work);
      if (first < partner) Fetch(data + partner, work + kSize), Put(work + kSize, data + first);
      Put(work, data + partner);
    }
  }

  void ReverseCopy(const E* src, E* dst, E* work) const {
    for (ptrdiff_t first = 0; first < stride_; first += kSide) {
      Fetch(src + partners_[first / kSide], work);
      Put(work, dst + first);
    }
  }

 private:
  using T = Part<E>;
  static constexpr int kPerPoint = 2 / kParts<E>;  // The block copies count in pairs of reals.

  void Fetch(const E* first, E* tile) const {
    FftBlockGather(Runs<const T>{AsParts(first)}, Runs<T>{AsParts(tile)}, stride_ / kPerPoint, kSide,
                   kSide / kPerPoint);
    FftBitRev<E>::Tile(tile, kSize, partners_ + stride_ / kSide);
  }
  void Put(E* tile, E* first) const {
    FftBlockScatter(Runs<T>{AsParts(first)}, Runs<T>{AsParts(tile)}, stride_ / kPerPoint, kSide, kSide / kPerPoint);
  }

  ptrdiff_t stride_;
  const uint32_t* partners_;
};

// From this order on, interleaved data is copied in chunks of so many points and then reversed in place.
constexpr int kCopyFirstOrder = 23;

}  // namespace

uint32_t* FftBitRevIndexBuild(int order, uint32_t* out) {
  if (order < 2) return out;
  const uint32_t count = PointCount(order - 2);
  ForEachReversal(count, [=](uint32_t i, uint32_t reversed) { out[i] = 2 * reversed; });
  out[count] = 0;
  return AlignUp<uint32_t>(out + count + 1);
}

uint32_t* FftBitRevSwapListBuild(int order, uint32_t* out) {
  if (order < 2) return out;
  const uint32_t count = PointCount(order - 2);
  uint32_t *front = out, *back = out + count;
  // Index 0 comes first, and so writes the final zero.
  ForEachReversal(count, [&](uint32_t i, uint32_t reversed) {
    if (i < reversed) *front++ = 4 * i, *front++ = 4 * reversed;
    if (i == reversed) *back-- = 4 * i;
  });
  *front = 0;
  return AlignUp<uint32_t>(out + count + 1);
}

uint32_t* FftBitRevTwoLevelBuild(int order, int tileBits, uint32_t* out) {
  const uint32_t tiles = PointCount(order - 2 * tileBits);
  ForEachReversal(tiles, [=](uint32_t i, uint32_t reversed) { out[i] = reversed << tileBits; });
  return FftBitRevSwapListBuild(2 * tileBits, out + tiles);
}

template <class E>
void FftBitRev<E>::Tile(E* tile, ptrdiff_t n, const uint32_t* swapList) {
  if (n >= 4) PermuteSquares(tile, tile, n, swapList);
}

template <class E>
void FftBitRev<E>::TileScalar(E* tile, ptrdiff_t n, const uint32_t* swapList) {
  if (n < 4) return;
  const size_t half = n / 2;
  const auto swap = [=](size_t i, size_t j) {
    const E kept = simd::Load<E>(tile + i);
    simd::Store(tile + i, simd::Load<E>(tile + j));
    simd::Store(tile + j, kept);
  };
  WalkSwapList(
      swapList,
      [=](size_t i, size_t j) {
        swap(i, j), swap(i + 1, half + j), swap(half + i, j + 1), swap(half + i + 1, half + j + 1);
      },
      [=](size_t i) { swap(i + 1, half + i); });
}

template <class E>
void FftBitRev<E>::TileCopy(const E* src, E* dst, ptrdiff_t n, const uint32_t* swapList) {
  if (n < 4) return vek::Copy(src, dst, n);
  PermuteSquares(src, dst, n, swapList);
}

template <class E>
void FftBitRev<E>::InPlace(E* data, ptrdiff_t n, const uint32_t* index) {
  if (n == 8) return ReverseEight(data, data);
  const ptrdiff_t quarter = n / 4;
  for (ptrdiff_t first = quarter - 4; first >= 0; first -= 4) {
    const ptrdiff_t partner = index[first / 4] / 2;
    if (partner < first) continue;
    auto own = LoadReversedBlock(data + first, quarter);
    if (partner > first) StoreBlock(data + first, quarter, LoadReversedBlock(data + partner, quarter));
    StoreBlock(data + partner, quarter, own);
  }
}

template <class E>
void FftBitRev<E>::Copy(const E* src, E* dst, ptrdiff_t n, const uint32_t* index) {
  if (n == 8) return ReverseEight(src, dst);
  // A short array is read in order and written here and there; a long one the other way round.
  constexpr ptrdiff_t kMaxReadInOrder = sizeof(E) == 4 ? 131072 : 65536;
  const bool readInOrder = n <= kMaxReadInOrder, descending = readInOrder || sizeof(E) == 16;
  const ptrdiff_t quarter = n / 4;
  for (ptrdiff_t done = 0; done < quarter; done += 4) {
    const ptrdiff_t first = descending ? quarter - 4 - done : done, partner = index[first / 4] / 2;
    StoreBlock(dst + (readInOrder ? partner : first), quarter,
               LoadReversedBlock(src + (readInOrder ? first : partner), quarter));
  }
}

template <class E>
void FftBitRev<E>::Permute(const E* src, E* dst, int order, const uint32_t* table, E* work) {
  const ptrdiff_t n = PointCount(order);
  if (order <= Precision<Part<E>>::kMaxInCacheOrder)
    return src == dst ? InPlace(dst, n, table) : Copy(src, dst, n, table);

  const Tiles<E> tiles(order, table);
  if (src != dst) {
    if (!ComplexElement<E> || order < kCopyFirstOrder) return tiles.ReverseCopy(src, dst, work);
    constexpr ptrdiff_t kChunk = PointCount(kCopyFirstOrder);
    for (ptrdiff_t first = 0; first < n; first += kChunk) vek::Copy(src + first, dst + first, kChunk);
  }
  tiles.ReverseInPlace(dst, work);
}

template struct FftBitRev<float>;
template struct FftBitRev<double>;
template struct FftBitRev<Vek32fc>;
template struct FftBitRev<Vek64fc>;

}  // namespace vek::fft

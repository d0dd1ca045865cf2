// Arrays shorter than a block, taken as two pieces: their first and their last 2^k elements, for the largest 2^k
// that fits. The two overlap unless the count is a power of two. Both go into one block, the front piece in its first
// 2^k elements and the back piece in the next 2^k, and are computed together and stored after, so that a short array
// costs one block's arithmetic and two plain loads and stores an operand, and its result may overwrite a source.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "simd/loop.h"

namespace vek::simd {
namespace pieces {

// kBytes (1 to 16) at front, then kBytes at back, repeated up to 32 bytes, so that no lane is left undefined.
template <int kBytes>
VEK_INLINE __m256i LoadPair(const char* front, const char* back) {
  if constexpr (kBytes == 16) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(Load<__m128i>(front)), Load<__m128i>(back), 1);
  } else if constexpr (kBytes == 8) {
    return _mm256_broadcastsi128_si256(_mm_set_epi64x(Load<int64_t>(back), Load<int64_t>(front)));
  } else {
    using Piece = std::make_unsigned_t<IntOfSize<kBytes>>;
    const __m128i pair =
        _mm_cvtsi64_si128(int64_t(uint64_t{Load<Piece>(front)} | uint64_t{Load<Piece>(back)} << 8 * kBytes));
    if constexpr (kBytes == 4) return _mm256_broadcastq_epi64(pair);
    if constexpr (kBytes == 2) return _mm256_broadcastd_epi32(pair);
    return _mm256_broadcastw_epi16(pair);
  }
}

// The reverse: the first kBytes of pair to front and the next kBytes to back.
template <int kBytes>
VEK_INLINE void StorePair(char* front, char* back, __m256i pair) {
  const __m128i low = _mm256_castsi256_si128(pair);
  if constexpr (kBytes == 16) {
    Store(front, low);
    Store(back, _mm256_extracti128_si256(pair, 1));
  } else if constexpr (kBytes == 8) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(front), low);
    _mm_storeh_pd(reinterpret_cast<double*>(back), _mm_castsi128_pd(low));
  } else if constexpr (kBytes == 4) {
    _mm_storeu_si32(front, low);
    Store(back, _mm_extract_epi32(low, 1));
  } else if constexpr (kBytes == 2) {
    Store(front, static_cast<int16_t>(_mm_extract_epi16(low, 0)));
    Store(back, static_cast<int16_t>(_mm_extract_epi16(low, 1)));
  } else {
    Store(front, static_cast<int8_t>(_mm_extract_epi8(low, 0)));
    Store(back, static_cast<int8_t>(_mm_extract_epi8(low, 1)));
  }
}

}  // namespace pieces

// The block of N elements that holds the first and the last kPiece elements of an array of count, which is cut to
// kPiece to 2·kPiece - 1, so that the pieces neither leave a gap nor reach outside the array. Its lanes past the two
// pieces repeat them. It loads and stores as Block does.
template <int N, int kPiece>
struct Pieces {
  static_assert(2 * kPiece <= N);
  const ptrdiff_t back;

  VEK_INLINE constexpr explicit Pieces(ptrdiff_t count)
      : back(std::clamp<ptrdiff_t>(count, kPiece, 2 * kPiece - 1) - kPiece) {}

  template <class T>
  VEK_INLINE Lanes<T, N> Load(const T* array) const {
    using L = Lanes<T, N>;
    constexpr int kBytes = kPiece * sizeof(T);
    const char *front = reinterpret_cast<const char*>(array), *last = reinterpret_cast<const char*>(array + back);
    if constexpr (kPiece == 1 && kBytes < 8) {
      // The array is one element, and the block all copies of it. (Wider elements take fewer steps as a pair.)
      return Load(At(array, 0));
    } else if constexpr (kBytes == 32) {
      static_assert(sizeof(L) == 64);
      return {simd::Load<Vec<Part<T>>>(front), simd::Load<Vec<Part<T>>>(last)};
    } else {
      const __m256i pair = pieces::LoadPair<kBytes>(front, last);
      if constexpr (sizeof(L) == 64) return {As<Vec<Part<T>>>(pair), As<Vec<Part<T>>>(pair)};
      if constexpr (sizeof(L) <= 32) return partial::Front<L>(As<partial::Words>(pair));
    }
  }

  template <class T>
    requires(!std::is_pointer_v<T>)
  VEK_INLINE auto Load(T constant) const {
    return Block<N, false>().Load(constant);
  }

  template <class T, class L>
  VEK_INLINE void Store(T* array, L lanes) const {
    static_assert(std::is_same_v<L, Lanes<T, N>>, "the result's lanes are not those of the destination");
    constexpr int kBytes = kPiece * sizeof(T);
    char *front = reinterpret_cast<char*>(array), *last = reinterpret_cast<char*>(array + back);
    if constexpr (kPiece == 1) {
      simd::Store(array, simd::Load<T>(&lanes));
    } else if constexpr (kBytes == 32) {
      simd::Store(front, lanes[0]);
      simd::Store(last, lanes[1]);
    } else if constexpr (sizeof(L) == 64) {
      pieces::StorePair<kBytes>(front, last, As<__m256i>(lanes[0]));
    } else {
      pieces::StorePair<kBytes>(front, last, Raw(partial::Padded(lanes)));
    }
  }

  template <class T, class U, class Results>
  VEK_INLINE void Store(std::pair<T*, U*> arrays, Results results) const {
    Store(arrays.first, std::get<0>(results));
    Store(arrays.second, std::get<1>(results));
  }
};

// Calls body(pieces) once for an array of 1 to N - 1 elements, N a power of two, and for any other count does nothing.
template <int N, int kPiece = N / 2, class Body>
VEK_INLINE void ForShortArray(ptrdiff_t count, Body body) {
  static_assert(N >= 2 && (N & (N - 1)) == 0);
  if constexpr (kPiece == N / 2)
    if (size_t(count - 1) >= size_t{N - 1}) return;
  if constexpr (kPiece > 1)
    if (count < kPiece) return ForShortArray<N, kPiece / 2>(count, body);
  body(Pieces<N, kPiece>(count));
}

// MapEach, where an array shorter than a block is taken in two pieces.
template <int N = 0, int kUnroll = 4, class Dst, class Op, class... Sources>
VEK_INLINE void MapEachInPieces(Dst dst, ptrdiff_t len, Op op, Sources... sources) {
  constexpr int kCount = N ? N : std::min({kOperandWidth<Dst>, kOperandWidth<Sources>...});
  if (len < kCount)
    return ForShortArray<kCount>(
        len, [&](auto pieces) VEK_INLINE_LAMBDA { pieces.Store(dst, op(pieces.Load(sources)...)); });
  MapEach<kCount, kUnroll>(dst, len, op, sources...);
}

}  // namespace vek::simd

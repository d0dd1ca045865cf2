// The loop drivers, for every element-wise operation and every reduction. None touches a byte outside the arrays.
//
// Map walks its arrays in blocks of N elements, in order, and its last block may be short: it runs the same code as
// the others, with spare lanes that repeat a real element. It serves the ops that carry a state from one block to the
// next, and those whose results, codes or flags depend on which elements share a block or on which comes first.
// Reduce walks in the same way into several sums, whose spare lanes may hold zeros instead. MapEach serves every op
// whose results depend on the sources at their own index alone: below N elements it takes two pieces from the ends,
// and from N whole blocks, the last of which overlaps the one before and is computed first, so that no store is cut
// into pieces. Where a block is more than two vectors of an operand, it takes Map's short block below N.
// ForHeadGroupsTail splits an array where a result's last bits depend on where it lies.
//
// An operand is an array, or a constant that stands for an array of copies of itself. Elements may be complex, and
// then take two lanes each.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#include "simd/element.h"
#include "simd/memory.h"
#include "simd/vec.h"

namespace vek::simd {

// N elements of type T in registers: one vector if they fit, otherwise an array of full vectors.
template <class T, int N>
using Lanes = std::conditional_t<N <= kWidth<T>, Vec<Part<T>, std::min(N, kWidth<T>) * kParts<T>>,
                                 std::array<Vec<Part<T>>, std::max(N / kWidth<T>, 1)>>;

// The elements offset to offset + count - 1 of every operand. count is N unless the block is short, and then it is 1
// to N, a count given outside that being cut to it, and the spare lanes hold what Spare says, as for LoadPartial:
// spare::Real or spare::Zero. Zeros suit sums; repeated elements raise no flag of their own.
template <int N, bool kShort, class Spare = spare::Real>
struct Block {
  const ptrdiff_t offset;
  const ptrdiff_t count;

  VEK_INLINE constexpr Block(ptrdiff_t offset = 0, ptrdiff_t count = N)
      : offset(offset), count(kShort ? std::clamp<ptrdiff_t>(count, 1, N) : N) {}

  template <class T>
  VEK_INLINE Lanes<T, N> Load(const T* array) const {
    return Gather<T>([&](int first) VEK_INLINE_LAMBDA { return LoadVector<T>(array + offset, first); });
  }

  template <class T>
    requires(!std::is_pointer_v<T>)
  VEK_INLINE auto Load(T constant) const {
    return Gather<T>([&](int) VEK_INLINE_LAMBDA { return RepeatConstant<OneVector<T>>(constant); });
  }

  template <class T, Vector V>
  VEK_INLINE void Store(T* array, V v, int first = 0) const {
    static_assert(std::is_same_v<V, OneVector<T>>, "the result's lanes are not those of the destination");
    if constexpr (!kShort) {
      simd::Store(array + offset + first, v);
    } else if (KnownCount() > first) {
      StorePartial(array + offset + first, v, std::min<ptrdiff_t>(count - first, kWidth<T>));
    }
  }

  template <class T, Vector V, size_t kVectors>
  VEK_INLINE void Store(T* array, std::array<V, kVectors> vectors) const {
    static_assert(kVectors * kWidth<T> == N);
    Unroll<kVectors>([&](auto i) VEK_INLINE_LAMBDA { Store(array, vectors[i], i * kWidth<T>); });
  }

  template <class T, class U, class Results>
  VEK_INLINE void Store(std::pair<T*, U*> arrays, Results results) const {
    Store(arrays.first, std::get<0>(results));
    Store(arrays.second, std::get<1>(results));
  }

 private:
  // count, and what the compiler may take for granted about it, which the constructor makes true, so that a short
  // block of one vector computes no bounds.
  VEK_INLINE ptrdiff_t KnownCount() const {
    if (count < 1 || count > N) __builtin_unreachable();
    return count;
  }

  template <class T>
  using OneVector = Lanes<T, std::min(N, kWidth<T>)>;

  template <class T, class VectorAt>
  VEK_INLINE static Lanes<T, N> Gather(VectorAt vectorAt) {
    if constexpr (N <= kWidth<T>) {
      return vectorAt(0);
    } else {
      Lanes<T, N> vectors;
      Unroll<N / kWidth<T>>([&](auto i) VEK_INLINE_LAMBDA { vectors[i] = vectorAt(i * kWidth<T>); });
      return vectors;
    }
  }

  template <class T>
  VEK_INLINE OneVector<T> LoadVector(const T* block, int first) const {
    using V = OneVector<T>;
    if constexpr (!kShort) {
      return simd::Load<V>(block + first);
    } else {
      // A vector that begins past the last element is all spare lanes, which repeat that element, or are zeros.
      if (first > 0 && KnownCount() <= first) {
        if constexpr (std::same_as<Spare, spare::Real>) return Repeat<V>(At(block, count - 1));
        return V{};
      }
      // Whole words come in as zeros by themselves.
      if constexpr (std::same_as<Spare, spare::Zero> && sizeof(Part<T>) >= 4)
        return LoadPartial<V>(block + first, std::min<ptrdiff_t>(count - first, kWidth<T>), spare::Zero{});
      const ptrdiff_t start = std::min<ptrdiff_t>(first, KnownCount() - 1);
      const V v = LoadPartial<V>(block + start, std::min<ptrdiff_t>(count - start, kWidth<T>));
      if constexpr (std::same_as<Spare, spare::Real>) return v;
      return Iota<Signed<V>>() < static_cast<Lane<Signed<V>>>((count - first) * kParts<T>) ? v : V{};
    }
  }
};

// Calls body(block, slot) for each block, and for a len below 1 does nothing. slot is an Index below kUnroll, the
// block's place in the unrolled loop; the blocks after that loop have slot 0.
template <int N, int kUnroll = 4, class Spare = spare::Real, class Body>
[[gnu::flatten]] VEK_INLINE void ForEachBlock(ptrdiff_t len, Body body) {
  // An array of 1 to N - 1 elements takes the short block alone, at no offset, and one of none or fewer, nothing.
  if (size_t(len - 1) < size_t{N - 1}) return body(Block<N, true, Spare>(0, len), Index<0>{});
  if (len < N) return;
  // Loops to ends known beforehand leave no arithmetic between them, which short arrays would feel.
  const ptrdiff_t unrolledEnd = len - size_t(len) % (N * kUnroll), wholeEnd = len - size_t(len) % N;
  for (ptrdiff_t i = 0; i < unrolledEnd; i += N * kUnroll)
    Unroll<kUnroll>([&](auto slot) VEK_INLINE_LAMBDA { body(Block<N, false>(i + slot * N), slot); });
  if constexpr (kUnroll > 1) {
#pragma GCC unroll 1
    for (ptrdiff_t i = unrolledEnd; i < wholeEnd; i += N) body(Block<N, false>(i), Index<0>{});
  }
  if (wholeEnd < len) body(Block<N, true, Spare>(wholeEnd, len - wholeEnd), Index<0>{});
}

// The most elements of an operand that fit one register.
template <class Operand>
inline constexpr int kOperandWidth = kWidth<std::remove_pointer_t<Operand>>;
template <class T, class U>
inline constexpr int kOperandWidth<std::pair<T*, U*>> = std::min(kWidth<T>, kWidth<U>);

// dst[n] = op(sources[n]...), where op takes and returns Lanes. For two results, dst and op's result are pairs.
//
// A block is N elements; by default as many as fit one register in every operand. Its sources are loaded before its
// result is stored, so dst may be a source. op runs once for each block, in order, so it may carry a state from one
// block to the next. Give a long op a smaller kUnroll.
template <int N = 0, int kUnroll = 4, class Dst, class Op, class... Sources>
VEK_INLINE void Map(Dst dst, ptrdiff_t len, Op op, Sources... sources) {
  constexpr int kCount = N ? N : std::min({kOperandWidth<Dst>, kOperandWidth<Sources>...});
  ForEachBlock<kCount, kUnroll>(
      len, [&](auto block, auto) VEK_INLINE_LAMBDA { block.Store(dst, op(block.Load(sources)...)); });
}

// The rungs of ForTwoEnds from kPiece up, for a count of kPiece or more, and from kPiece down, for one below 2·kPiece.
template <int kPiece, int kLargest, class Ends>
VEK_INLINE void ForTwoEndsUp(size_t count, Ends ends) {
  if constexpr (kPiece < kLargest) {
    if (count <= 2 * kPiece) return ends(Index<kPiece>{});
    return ForTwoEndsUp<2 * kPiece, kLargest>(count, ends);
  }
  ends(Index<kPiece>{});
}
template <int kPiece, int kSmallest, class Ends>
VEK_INLINE void ForTwoEndsDown(size_t count, Ends ends) {
  if constexpr (kPiece > kSmallest) {
    if (count < kPiece) return ForTwoEndsDown<kPiece / 2, kSmallest>(count, ends);
  } else if (count < kSmallest) {
    return;
  }
  ends(Index<kPiece>{});
}

// For a count of kSmallest to 2·kLargest: calls ends(Index<piece>{}) with a piece, a power of two from kSmallest to
// kLargest, of which two, one at each end, cover the count. Up to kFirst it is the largest piece that the count holds,
// so that the smallest piece serves a count of kSmallest alone; from kFirst on, the smallest whose two cover it, so
// that 2·kFirst takes two pieces of kFirst rather than one of twice that size twice. A count below kSmallest, such
// as none, takes no piece. The first test parts the counts from kFirst on from those below, and each further one goes
// a rung up or down from there.
template <int kLargest, int kFirst, int kSmallest = 1, class Ends>
VEK_INLINE void ForTwoEnds(size_t count, Ends ends) {
  static_assert(std::has_single_bit(unsigned(kSmallest)) && std::has_single_bit(unsigned(kFirst)));
  static_assert(std::has_single_bit(unsigned(kLargest)) && kSmallest <= kFirst && kFirst <= kLargest);
  if constexpr (kFirst > kSmallest) {
    if (count < kFirst) return ForTwoEndsDown<kFirst / 2, kSmallest>(count, ends);
  } else if (count < kSmallest) {
    return;
  }
  ForTwoEndsUp<kFirst, kLargest>(count, ends);
}

// A short array, or a short run of one, as the two pieces of kPiece elements that ForTwoEnds chose for its count, a
// piece of one element being the whole of an array of one. In registers the two lie side by side and the lanes above
// repeat them, so that every lane holds a real element: a piece of whole vectors takes half of them, and smaller pieces
// lie in each vector. It takes the place of a short Block where each result depends on the sources at its own index
// alone: two plain stores an operand, where a short Block stores a piece for each bit of its count.
template <int N, int kPiece>
struct EndPieces {
  const ptrdiff_t second;  // Where the second piece begins: 0 to kPiece.

  template <class T>
  VEK_INLINE Lanes<T, N> Load(const T* array) const {
    using L = Lanes<T, N>;
    constexpr int kBytes = kPiece * sizeof(T);
    if constexpr (kPiece == 1 && kBytes < 8) {
      return Load(At(array, 0));
    } else if constexpr (kBytes >= kRegisterBytes) {
      static_assert(sizeof(L) == 2 * kBytes);
      L lanes;
      constexpr int kHalf = kBytes / kRegisterBytes;
      Unroll<kHalf>([&](auto i) VEK_INLINE_LAMBDA {
        lanes[i] = simd::Load<Vec<Part<T>>>(array + i * kWidth<T>);
        lanes[kHalf + i] = simd::Load<Vec<Part<T>>>(array + second + i * kWidth<T>);
      });
      return lanes;
    } else {
      const __m256i two = LoadTwo<kBytes>(array, array + second);
      if constexpr (sizeof(L) == 2 * kRegisterBytes) {
        return {As<Vec<Part<T>>>(two), As<Vec<Part<T>>>(two)};
      } else {
        return partial::Front<L>(As<partial::Words>(two));
      }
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
    if constexpr (kPiece == 1) {
      simd::Store(array, simd::Load<std::remove_const_t<T>>(&lanes));
    } else if constexpr (kBytes >= kRegisterBytes) {
      constexpr int kHalf = kBytes / kRegisterBytes;
      Unroll<kHalf>([&](auto i) VEK_INLINE_LAMBDA {
        simd::Store(array + i * kWidth<T>, lanes[i]);
        simd::Store(array + second + i * kWidth<T>, lanes[kHalf + i]);
      });
    } else if constexpr (sizeof(L) == 2 * kRegisterBytes) {
      StoreTwo<kBytes>(array, array + second, As<__m256i>(lanes[0]));
    } else {
      StoreTwo<kBytes>(array, array + second, Raw(partial::Padded(lanes)));
    }
  }

  template <class T, class U, class Results>
  VEK_INLINE void Store(std::pair<T*, U*> arrays, Results results) const {
    Store(arrays.first, std::get<0>(results));
    Store(arrays.second, std::get<1>(results));
  }
};

// Calls body(EndPieces) once for a count of 1 to N - 1. A count outside that is cut to it.
template <int N, class Body>
VEK_INLINE void ForEndPieces(ptrdiff_t count, Body body) {
  count = std::clamp<ptrdiff_t>(count, 1, N - 1);
  constexpr int kLargest = std::bit_floor(unsigned(N - 1));
  ForTwoEnds<kLargest, kLargest>(count,
                                 [&](auto piece) VEK_INLINE_LAMBDA { body(EndPieces<N, piece>{count - piece}); });
}

// Calls body(Index<bit>{}) for each bit of count from kBit down to 1.
template <int kBit, class Body>
VEK_INLINE void ForEachBitDown(ptrdiff_t count, Body body) {
  if (count & kBit) body(Index<kBit>{});
  if constexpr (kBit > 1) ForEachBitDown<kBit / 2>(count, body);
}

// Map for an op whose every result depends on the sources at its own index alone, and on nothing that op keeps, so
// that no store need be cut into pieces: below N elements, two pieces from the ends; from N, whole blocks, the last of
// which ends at the last element and overlaps the one before, computed before the loop may overwrite its sources and
// stored after it. The blocks before it go kUnroll, a power of two, at a time, and the rest in straight lines for the
// bits of their number, which short arrays would feel as a loop. An operand of more than two vectors a block takes
// Map's short block below N.
//
// Where two operands of a sum or a product may both be NaN, the one that comes out is the one that the instruction
// has first, which the compiler may choose anew for each of these paths: an op whose NaN matters fixes its order with
// simd/nan_order.h.
template <int N = 0, int kUnroll = 4, class Dst, class Op, class... Sources>
  requires(sizeof...(Sources) > 0)
[[gnu::flatten]] VEK_INLINE void MapEach(Dst dst, ptrdiff_t len, Op op, Sources... sources) {
  constexpr int kCount = N ? N : std::min({kOperandWidth<Dst>, kOperandWidth<Sources>...});
  constexpr bool kInPieces = kCount <= 2 * std::min({kOperandWidth<Dst>, kOperandWidth<Sources>...});
  static_assert(std::has_single_bit(unsigned(kUnroll)));
  const auto run = [&](auto block) VEK_INLINE_LAMBDA { block.Store(dst, op(block.Load(sources)...)); };
  if (len <= kCount) {
    if (len == kCount) return run(Block<kCount, false>());
    if constexpr (!kInPieces) {
      Map<kCount, kUnroll>(dst, len, op, sources...);
    } else if (len >= 1) {
      ForEndPieces<kCount>(len, run);
    }
    return;
  }
  const Block<kCount, false> last(len - kCount);
  const auto result = op(last.Load(sources)...);
  if (len <= 2 * kCount) {
    run(Block<kCount, false>());
  } else {
    const ptrdiff_t blocks = (len - 1) / kCount;
    ptrdiff_t i = 0;
    for (const ptrdiff_t end = blocks / kUnroll * kUnroll * kCount; i < end; i += kUnroll * kCount)
      Unroll<kUnroll>([&](auto k) VEK_INLINE_LAMBDA { run(Block<kCount, false>(i + k * kCount)); });
    if constexpr (kUnroll > 1) {
      ForEachBitDown<kUnroll / 2>(blocks, [&](auto bit) VEK_INLINE_LAMBDA {
        Unroll<bit>([&](auto k) VEK_INLINE_LAMBDA { run(Block<kCount, false>(i + k * kCount)); });
        i += bit * kCount;
      });
    }
  }
  last.Store(dst, result);
}

// Runs sum = step(sum, sources[n]...) on kSums independent sums, each begun as `identity`, and merges them from the
// first to the last. The lanes of the result are the caller's to fold. The order is the driver's own, so this serves
// the reductions whose result does not depend on it.
template <class Spare, int N = 0, int kSums = 4, class Sum, class Step, class Merge, class... Sources>
VEK_INLINE Sum Reduce(ptrdiff_t len, Sum identity, Step step, Merge merge, Sources... sources) {
  constexpr int kCount = N ? N : std::min({kOperandWidth<Sources>...});
  std::array<Sum, kSums> sums;
  Unroll<kSums>([&](auto i) VEK_INLINE_LAMBDA { sums[i] = identity; });
  ForEachBlock<kCount, kSums, Spare>(
      len, [&](auto block, auto slot) VEK_INLINE_LAMBDA { sums[slot] = step(sums[slot], block.Load(sources)...); });
  Unroll<kSums - 1>([&](auto i) VEK_INLINE_LAMBDA { sums[0] = merge(sums[0], sums[i + 1]); });
  return sums[0];
}

// How a head and a tail are taken: each whole, or in powers of two.
enum class Ends { kWhole, kPowersOfTwo };

// Where the groups of ForHeadGroupsTail with whole ends begin and end: [head, tail). Equal bounds mean no group.
struct GroupBounds {
  ptrdiff_t head, tail;
};
VEK_INLINE GroupBounds BoundsOfGroups(ptrdiff_t len, ptrdiff_t head, ptrdiff_t groupSize) {
  head = std::min(head, len);
  return {head, len - ptrdiff_t(size_t(len - head) % size_t(groupSize))};
}

// For the operations whose last bits depend on where an element lies: a head, then whole groups, then a tail.
// Calls single(first, count) for the head and for the tail and grouped(first, count) for all the groups together, in
// order, leaving out what is empty.
//
// Whole ends: a head of len or more makes the whole array single. In powers of two: the head is taken in pieces of
// 1, 2, 4, ... for the bits of head, each only if it fits, and the tail in pieces of groupSize/2, groupSize/4, ...,
// each only if it fits; groupSize is then a power of two.
template <Ends kEnds = Ends::kWhole, class Single, class Grouped>
VEK_INLINE void ForHeadGroupsTail(ptrdiff_t len, ptrdiff_t head, ptrdiff_t groupSize, Single single, Grouped grouped) {
  if constexpr (kEnds == Ends::kWhole) {
    const ptrdiff_t tail = BoundsOfGroups(len, head, groupSize).tail;
    head = std::min(head, len);
    if (head > 0) single(ptrdiff_t{0}, head);
    if (tail > head) grouped(head, tail - head);
    if (tail < len) single(tail, len - tail);
  } else {
    ptrdiff_t i = 0;
    for (ptrdiff_t size = 1; size <= head; size *= 2)
      if ((head & size) && i + size <= len) single(i, size), i += size;
    const ptrdiff_t tail = len - (len - i) % groupSize;
    if (tail > i) grouped(i, tail - i);
    i = tail;
#pragma GCC unroll 1
    for (ptrdiff_t size = groupSize / 2; i < len; size /= 2)
      if (i + size <= len) single(i, size), i += size;
  }
}

// Calls body(block) for each piece of a head and a tail taken in powers of two, and for each group of N between.
template <int N, class Body>
VEK_INLINE void ForEachGroup(ptrdiff_t len, ptrdiff_t head, Body body) {
  ForHeadGroupsTail<Ends::kPowersOfTwo>(
      len, head, N, [&](ptrdiff_t i, ptrdiff_t count) VEK_INLINE_LAMBDA { body(Block<N, true>(i, count)); },
      [&](ptrdiff_t first, ptrdiff_t count) VEK_INLINE_LAMBDA {
        for (ptrdiff_t i = first; i < first + count; i += N) body(Block<N, false>(i));
      });
}

// The operand that begins `count` elements further on.
template <class Operand>
VEK_INLINE Operand Advance(Operand operand, ptrdiff_t count) {
  if constexpr (std::is_pointer_v<Operand>) operand += count;
  return operand;
}

}  // namespace vek::simd

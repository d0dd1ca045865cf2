// Loads and stores. None asks for any alignment, not even that of its elements, unless it says so.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "simd/element.h"
#include "simd/shuffle.h"
#include "simd/vec.h"

namespace vek::simd {

// V is a vector, a scalar or a complex element.
template <class V>
VEK_INLINE V Load(const void* src) {
  V v;
  std::memcpy(&v, src, sizeof v);
  return v;
}
template <class V>
VEK_INLINE void Store(void* dst, V v) {
  std::memcpy(dst, &v, sizeof v);
}

// Where a pin stands. kAnywhere lets the compiler move it, merge it with another of the same value or drop it, as it
// would an operation; kWhereWritten keeps it where the source has it, after every test and branch before it.
enum class PinPlace { kAnywhere, kWhereWritten };

// v, held in a register, as a value that the compiler cannot see through: it neither loads v again for each use nor
// computes anything from what v was. Without this g++ loads a butterfly's operand again for each use, which costs an
// FFT a quarter of its time. A vector or a float goes in a vector register, an integer or a pointer in a general one.
template <PinPlace kPlace = PinPlace::kAnywhere, class V>
  requires(Vector<V> || std::is_scalar_v<V>)
VEK_INLINE V Pin(V v) {
  if constexpr (kPlace == PinPlace::kWhereWritten) {
    if constexpr (Vector<V> || std::floating_point<V>) {
      asm volatile("" : "+x"(v));
    } else {
      asm volatile("" : "+r"(v));
    }
  } else if constexpr (Vector<V> || std::floating_point<V>) {
    asm("" : "+x"(v));
  } else {
    asm("" : "+r"(v));
  }
  return v;
}
// A product that is subtracted, pinned under clang alone: clang moves the negation into a factor, which rounds the
// other way in the directed modes, where g++ keeps the order written and a pin would cost some of its loops a tenth
// of their time. DftBits.InverseTwiddlesNegateTheirRoundedProducts and
// DctChirp.InverseNegatesTheRoundedProductsThatItLoads hold it: without it clang 16 fails both, in the products of
// the single-precision inverse DFT by the twiddles that it repeats for the columns left over from whole vectors, and
// in the products that load the inverse DCT's chirp path.
template <class V>
VEK_INLINE V SubtractedProduct(V product) {
#ifdef __clang__
  return Pin(product);
#else
  return product;
#endif
}
template <class V>
VEK_INLINE V LoadPinned(const void* src) {
  return Pin(Load<V>(src));
}

// Stores past the caches, to an address that is a multiple of the vector's size. End a run with StoreFence.
template <Vector V>
VEK_INLINE void Stream(void* dst, V v) {
  if constexpr (sizeof(V) == 32) {
    _mm256_stream_si256(static_cast<__m256i*>(dst), Raw(v));
  } else {
    _mm_stream_si128(static_cast<__m128i*>(dst), Raw(v));
  }
}
VEK_INLINE void StoreFence() { _mm_sfence(); }

// The 32-bit words at base + kScale·index[i], one a lane: a table's entries of kScale bytes. Each lane reads four
// bytes, so a table of narrower entries needs room for a word after its last.
template <int kScale>
VEK_INLINE Vec<int32_t> GatherWords(const void* base, Vec<int32_t> index) {
  return As<Vec<int32_t>>(_mm256_i32gather_epi32(static_cast<const int*>(base), Raw(index), kScale));
}

// The vector that repeats one element, real or complex.
template <Vector V, class T>
VEK_INLINE V Repeat(T element) {
  if constexpr (!ComplexElement<T>) {
    return Splat<V>(element);
  } else if constexpr (sizeof(T) <= 8) {
    return As<V>(Splat<Vec<IntOfSize<sizeof(T)>, sizeof(V) / sizeof(T)>>(As<IntOfSize<sizeof(T)>>(element)));
  } else {
    return MakeVec<V>([element](int i) VEK_INLINE_LAMBDA { return i % 2 ? element.im : element.re; });
  }
}

// Repeat, for an element that is passed in registers: a constant operand. A complex element of 16 bytes arrives as
// two parts in two registers. Put together by lanes, g++ 12 stores them apart and reads them back as one, which
// cannot be forwarded from two stores, and it aligns the stack for that: a few nanoseconds in every call with such a
// constant. Moved between registers, they cost two instructions.
template <Vector V, class T>
VEK_INLINE V RepeatConstant(T element) {
  if constexpr (!ComplexElement<T> || sizeof(T) <= 8) {
    return Repeat<V>(element);
  } else {
    const Part<T> re = element.re, im = element.im;
    __m128i pair;
    if constexpr (std::floating_point<Part<T>>) {
      pair = _mm_castpd_si128(_mm_unpacklo_pd(_mm_set_sd(re), _mm_set_sd(im)));
    } else {
      pair = _mm_unpacklo_epi64(_mm_cvtsi64_si128(re), _mm_cvtsi64_si128(im));
    }
    if constexpr (sizeof(V) == 16) {
      return As<V>(pair);
    } else {
      return As<V>(_mm256_inserti128_si256(_mm256_castsi128_si256(pair), pair, 1));
    }
  }
}

namespace partial {

using Words = Vec<int32_t>;

// The first sizeof(V) bytes of words, and the reverse.
template <Vector V>
VEK_INLINE V Front(Words words) {
  return Load<V>(&words);
}
template <Vector V>
VEK_INLINE Words Padded(V v) {
  // Put together in memory, g++ 12 read the whole vector back over the narrower store of v, which cannot be
  // forwarded: the rounded quotients of 7 bytes took half as long again as clang's.
  if constexpr (sizeof(V) == sizeof(Words)) {
    return As<Words>(v);
  } else if constexpr (sizeof(V) == 16) {
    return As<Words>(_mm256_zextsi128_si256(As<__m128i>(v)));
  } else if constexpr (sizeof(V) == 8) {
    return As<Words>(_mm256_zextsi128_si256(_mm_cvtsi64_si128(As<int64_t>(v))));
  } else if constexpr (sizeof(V) == 4) {
    return As<Words>(_mm256_zextsi128_si256(_mm_cvtsi32_si128(As<int32_t>(v))));
  } else {
    Words words{};
    Store(&words, v);
    return words;
  }
}

// The masks of 0 to 8 whole words: the first k lanes of the vector at kWordMasks + 8 - k are all ones. One load
// makes a mask, where a comparison with the lane numbers takes three instructions.
alignas(64) inline constexpr int32_t kWordMasks[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};

// The masked instructions move whole words, and neither touch nor fault on the others. count elements of T make 0 to
// 32 bytes; a count outside that is cut to it, so that the table is never read outside its bounds.
template <class T>
VEK_INLINE Words WholeWords(ptrdiff_t count) {
  const ptrdiff_t words = count * ptrdiff_t{sizeof(T)} >> 2;
  return Load<Words>(kWordMasks + 8 - std::clamp<ptrdiff_t>(words, 0, 8));
}

// Lanes where mask is set from a, the others from b. g++ 12 compares a mask that it cannot see with zero before it
// blends by the intrinsic.
VEK_INLINE Words Blend(Words mask, Words a, Words b) {
  Words blended;
  asm("vblendvps %1, %2, %3, %0" : "=x"(blended) : "x"(mask), "x"(a), "x"(b));
  return blended;
}

}  // namespace partial

// What the lanes past a partial load's count hold.
namespace spare {
// Real elements, chosen by count alone, so that arithmetic on them raises no flag that the real lanes do not.
struct Real {};
// Zeros. Only here may count be 0, and the elements must be 4 bytes or more.
struct Zero {};
// One value, converted to the lane type.
template <class T>
struct Fill {
  T value;
};
// clang 16 deduces no aggregate's arguments by itself.
template <class T>
Fill(T) -> Fill<T>;
}  // namespace spare

// Loads count elements, 1 to the lanes of V, and reads no further; the lanes above hold what `spare` says.
template <Vector V, class T, class Spare = spare::Real>
VEK_INLINE V LoadPartial(const T* src, ptrdiff_t count, Spare spare = {}) {
  using partial::Words;
  if constexpr (std::same_as<Spare, spare::Zero>) {
    static_assert(sizeof(T) >= 4, "a zero-padded load moves whole words");
    // A count known when compiling makes a narrower plain load, which clears the lanes above by itself. Put
    // together in memory instead, the vector is read back whole over a narrower store, and the load waits until that
    // store has left: the sums of 100 floats took 30 ns where those of 104 took 12.
    if (__builtin_constant_p(count)) {
      const size_t bytes = count * sizeof(T);
      if (bytes == sizeof(V)) return Load<V>(src);
      if (bytes == 4 || bytes == 8 || bytes == 16) {
        const __m128i low = bytes == 4   ? _mm_cvtsi32_si128(Load<int32_t>(src))
                            : bytes == 8 ? _mm_cvtsi64_si128(Load<int64_t>(src))
                                         : Load<__m128i>(src);
        if constexpr (sizeof(V) == 16) {
          return As<V>(low);
        } else {
          return As<V>(_mm256_zextsi128_si256(low));
        }
      }
    }
    return partial::Front<V>(
        As<Words>(_mm256_maskload_epi32(reinterpret_cast<const int*>(src), Raw(partial::WholeWords<T>(count)))));
  } else {
    const Words whole = partial::WholeWords<T>(count);
    const Words loaded = As<Words>(_mm256_maskload_epi32(reinterpret_cast<const int*>(src), Raw(whole)));
    if constexpr (!std::same_as<Spare, spare::Real> && sizeof(T) >= 4 && sizeof(Lane<V>) == sizeof(T)) {
      // Whole elements: the mask that loaded them picks the fill for the others.
      const auto fill = Splat<Vec<Lane<V>>>(static_cast<Lane<V>>(spare.value));
      return partial::Front<V>(partial::Blend(whole, loaded, As<Words>(fill)));
    }
    Words rest = As<Words>(Repeat<Vec<Part<T>>>(Load<T>(src + count - 1)));
    if constexpr (sizeof(T) == 1) {
      // Up to three bytes follow the whole words. The last is in place already, and then so is the third.
      const auto byte = [=](ptrdiff_t i) { return int32_t{Load<uint8_t>(src + Min(i, count - 1))}; };
      rest = (rest & ~0xffff) | byte(count & ~3) | byte((count & ~3) + 1) << 8;
    }
    const V v = partial::Front<V>(partial::Blend(whole, loaded, rest));
    if constexpr (std::same_as<Spare, spare::Real>) {
      return v;
    } else {
      return Iota<Signed<V>>() < static_cast<Lane<Signed<V>>>(count) ? v : Splat<V>(static_cast<Lane<V>>(spare.value));
    }
  }
}

// Stores the first count elements of v, and writes no further: all of v for a count of its lanes or more, nothing
// for one below 1. The rest is written in pieces of 16, 8, 4, 2 and 1 bytes for the bits of its size, from the front,
// since a masked store costs several plain stores on some processors.
template <Vector V, class T>
VEK_INLINE void StorePartial(T* dst, V v, ptrdiff_t count) {
  if (count <= 0) return;
  const size_t bytes = size_t(count) * sizeof(T);
  if (bytes >= sizeof(V)) return Store(dst, v);
  // A piece of `size` bytes is one of the bits of a size below that of V and no finer than the elements.
  constexpr auto kMayTake = [](size_t size) { return size < sizeof(V) && size >= (sizeof(T) & -sizeof(T)); };
  char* out = reinterpret_cast<char*>(dst);
  const __m256i words = Raw(partial::Padded(v));
  __m128i rest = _mm256_castsi256_si128(words);
  if (kMayTake(16) && (bytes & 16)) {
    Store(out, rest);
    out += 16;
    rest = _mm256_extracti128_si256(words, 1);
  }
  if (kMayTake(8) && (bytes & 8)) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), rest);
    out += 8;
    rest = _mm_unpackhi_epi64(rest, rest);
  }
  // Fewer than 8 bytes are left, at the bottom of rest.
  uint64_t last = _mm_cvtsi128_si64(rest);
  if (kMayTake(4) && (bytes & 4)) {
    Store(out, static_cast<uint32_t>(last));
    out += 4;
    last >>= 32;
  }
  if (kMayTake(2) && (bytes & 2)) {
    Store(out, static_cast<uint16_t>(last));
    out += 2;
    last >>= 16;
  }
  if (kMayTake(1) && (bytes & 1)) Store(out, static_cast<uint8_t>(last));
}

// Two pieces of kBytes side by side in one register: the bytes at `first` in the low kBytes, those at `second` in the
// next, and above them those 2·kBytes again, so that every lane holds a real element. kBytes is 2, 4, 8 or 16.
template <int kBytes>
VEK_INLINE __m256i LoadTwo(const void* first, const void* second) {
  static_assert(kBytes == 2 || kBytes == 4 || kBytes == 8 || kBytes == 16);
  if constexpr (kBytes == 16) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(Load<__m128i>(first)), Load<__m128i>(second), 1);
  } else {
    using Piece = IntOfSize<kBytes>;
    const __m128i low =
        kBytes == 8 ? _mm_loadl_epi64(static_cast<const __m128i*>(first)) : _mm_cvtsi32_si128(Load<Piece>(first));
    const Piece high = Load<Piece>(second);
    if constexpr (kBytes == 8) return _mm256_broadcastsi128_si256(_mm_insert_epi64(low, high, 1));
    if constexpr (kBytes == 4) return _mm256_broadcastq_epi64(_mm_insert_epi32(low, high, 1));
    if constexpr (kBytes == 2) return _mm256_broadcastd_epi32(_mm_insert_epi16(low, high, 1));
  }
}

// The reverse: the low kBytes of v to `first`, the next kBytes to `second`.
template <int kBytes>
VEK_INLINE void StoreTwo(void* first, void* second, __m256i v) {
  const __m128i low = _mm256_castsi256_si128(v);
  if constexpr (kBytes == 16) {
    Store(first, low);
    Store(second, _mm256_extracti128_si256(v, 1));
  } else {
    using Piece = IntOfSize<kBytes>;
    if constexpr (kBytes == 8) {
      _mm_storel_epi64(static_cast<__m128i*>(first), low);
      Store(second, static_cast<Piece>(_mm_extract_epi64(low, 1)));
    }
    if constexpr (kBytes == 4) {
      Store(first, static_cast<Piece>(_mm_cvtsi128_si32(low)));
      Store(second, static_cast<Piece>(_mm_extract_epi32(low, 1)));
    }
    if constexpr (kBytes == 2) {
      Store(first, static_cast<Piece>(_mm_extract_epi16(low, 0)));
      Store(second, static_cast<Piece>(_mm_extract_epi16(low, 1)));
    }
  }
}

// Element i of an array that may lie at an address that is no multiple of the element's size.
template <class T>
VEK_INLINE std::remove_const_t<T> At(const T* array, ptrdiff_t i) {
  return Load<std::remove_const_t<T>>(array + i);
}

// How far an address lies past a multiple of alignment, and how far before the next.
VEK_INLINE ptrdiff_t Misalignment(const void* address, size_t alignment) {
  return reinterpret_cast<uintptr_t>(address) % alignment;
}
VEK_INLINE ptrdiff_t BytesToAlignment(const void* address, size_t alignment) {
  return -reinterpret_cast<uintptr_t>(address) % alignment;
}
VEK_INLINE bool IsAligned(const void* address, size_t alignment) { return Misalignment(address, alignment) == 0; }

// What the head is when an array lies at no multiple of its element size, so that no element is ever aligned.
enum class Unaligned {
  kNoHead,        // There is none.
  kAllHead,       // It never ends: the whole array is head.
  kRoundDown,     // It is that of the address rounded down to a multiple of the element size.
  kPastBoundary,  // It ends before the first element that begins past the boundary.
};

// How many elements lie before the first one at a multiple of alignment, which is a multiple of the element size.
// This may be more than the array holds.
template <Unaligned kUnaligned = Unaligned::kNoHead, class T>
VEK_INLINE ptrdiff_t HeadToAlignment(const T* array, size_t alignment = kRegisterBytes) {
  constexpr ptrdiff_t kSize = sizeof(T);
  const ptrdiff_t bytes = BytesToAlignment(array, alignment);
  // For an array at a multiple of its element size, these two are bytes / kSize as well.
  if constexpr (kUnaligned == Unaligned::kRoundDown)
    return -(reinterpret_cast<uintptr_t>(array) / kSize) % (alignment / kSize);
  if constexpr (kUnaligned == Unaligned::kPastBoundary) return (bytes + kSize - 1) / kSize;
  if (IsAligned(array, kSize)) return bytes / kSize;
  return kUnaligned == Unaligned::kNoHead ? 0 : PTRDIFF_MAX;
}

}  // namespace vek::simd

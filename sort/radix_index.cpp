// The radix sorts that leave the source alone and move indexes. Keys are not stored: each pass forms them again.
#include "core/checks.h"
#include "sort/branchless_quicksort.h"
#include "sort/radix.h"
#include "sort/radix_size.h"
#include "veks/sort.h"

namespace vek::sort {
namespace {

// The counters are as wide as the indexes, so a count of len elements cannot outgrow its cell.
// With 32-bit cells the tables take 1056 bytes for elements of 1 byte, 2112 for 2, 20576 for 4 and
// 41152 for 8.
template <class T, class Index>
using Tables = RadixTableBlock<simd::Unsigned<T>, std::make_unsigned_t<Index>>;

// Below this length (key, position) pairs are sorted by comparison in the work buffer, which gives the stable order
// of the passes, and the tables are neither cleared nor read. The lengths are where the two took the same time,
// measured on random elements; pairs of 16 bytes compare slowly, and bytes take one pass on small tables.
template <class T>
constexpr int64_t kRadixFrom = sizeof(T) == 1   ? 0
                               : sizeof(T) == 2 ? 320
                               : sizeof(T) == 4 ? 384
                                                : 256;

// A key above a position, in an unsigned integer that holds both for every length below kRadixFrom.
template <class Key>
using KeyAndPosition =
    std::conditional_t<sizeof(Key) <= 2, uint32_t, std::conditional_t<sizeof(Key) == 4, uint64_t, unsigned __int128>>;

// The position under the key breaks ties, so equal keys come out by rising position, however
// SortBranchless treats equals. KeyAt has already applied the wanted order, which is why the pairs
// are sorted ascending for descending sorts too.
template <class T, class Index, class KeyAt>
void SortIndexesByComparison(KeyAt keyAt, Index* dstIndex, int64_t len, uint8_t* buffer) {
  using Pair = KeyAndPosition<simd::Unsigned<T>>;
  // The bits left under the key: 16 for keys of 2 bytes, 32 for 4 and 64 for 8.
  constexpr int kPositionBits = 8 * (sizeof(Pair) - sizeof(T));
  // The cap of 62 keeps the shift valid in int64_t where keys of 8 bytes leave 64 position bits.
  static_assert(kRadixFrom<T> <= int64_t{1} << std::min(kPositionBits, 62));
  static_assert(kRadixFrom<T> * sizeof(Pair) <= Tables<T, Index>::Bytes() + kRadixFrom<T> * sizeof(Index),
                "the pairs fit the work buffer");
  // The pairs start at the front of the buffer, where the tables would lie, so this path and the
  // tables exclude each other. The assertion at the limit covers shorter lengths as well, since an
  // element fewer frees at least as many bytes of pairs as of indexes.
  Unaligned<Pair>* pairs = UnalignedArray<Pair>(buffer);
  // The key is widened to Pair before the shift; a 4-byte key would otherwise be shifted by its
  // own width. A 16-bit key 5 at position 3 becomes 5 << 16 | 3 = 327683.
  for (int64_t i = 0; i < len; ++i) pairs[i].value = Pair{keyAt(i)} << kPositionBits | Pair(i);
  SortBranchless<Order::kAscending>(pairs, len);
  constexpr Pair kPosition = (Pair{1} << kPositionBits) - 1;
  // The source has been read in full by now; dstIndex is first written here.
  for (int64_t i = 0; i < len; ++i)
    UnalignedArray<Index>(dstIndex)[i].value = static_cast<Index>(pairs[i].value & kPosition);
}

// Index is the type of the stride, the length, the results and, made unsigned, the counters. On
// the radix path the source is read again in every pass, so it must keep its contents until the
// return and not overlap dstIndex or the buffer.
template <Order kOrder, class T, class Index>
VekResult SortRadixIndex(const T* src, Index stride, Index* dstIndex, Index len, uint8_t* buffer) {
  if (VekResult error = CheckVectors(len, src, dstIndex, buffer)) return error;
  // The stride is in bytes and may be negative, to walk backwards from src. The minimum is tested
  // first because std::abs overflows on it. For elements of 4 bytes, strides of 0 and 3 are
  // refused, while 6 and -4 pass.
  if (stride == std::numeric_limits<Index>::min() || std::abs(stride) < Index{sizeof(T)}) return vekResultBadLength;

  using Map = RadixKeyMap<T, kOrder>;
  // Reads the element's bits as an unsigned Key and maps them, so the code below compares and
  // splits plain unsigned numbers for integers and floats in both orders.
  const auto keyAt = [elements = Strided<typename Map::Key>{src, stride}](int64_t i) {
    return Map::KeyOf(elements[i]);
  };
  // For bytes the limit is 0, and the comparison path is not even instantiated.
  if constexpr (kRadixFrom<T> > 0) {
    if (len < kRadixFrom<T>) return SortIndexesByComparison<T>(keyAt, dstIndex, len, buffer), vekResultOk;
  }
  // One reading of the source fills the tables of all passes, because how often a digit occurs
  // does not depend on the order of the items. The object is const, yet NextPlace advances the
  // cells in the buffer, so the tables serve for one sort.
  const Tables<T, Index> tables(buffer, len, keyAt);

  // The passes take turns, so that the last one writes the caller's array.
  constexpr int kPasses = Tables<T, Index>::kDigits;
  // The second index array follows the tables in the work buffer.
  Unaligned<Index>*to = UnalignedArray<Index>(dstIndex), *from = UnalignedArray<Index>(buffer + tables.Bytes());
  // With 2 or 6 passes the first must write to the buffer for the last to reach dstIndex; with 1
  // or 3 it starts at dstIndex.
  if (kPasses % 2 == 0) std::swap(from, to);
  // The digit is a compile-time constant, which lets it be a template argument of NextPlace.
  simd::Unroll<kPasses>([&](auto digit) VEK_INLINE_LAMBDA {
#pragma GCC unroll 2
    for (int64_t i = 0; i < len; ++i) {
      // Before the first pass neither array holds indexes, so the positions 0 to len - 1 are used
      // in their place.
      const Index index = digit == 0 ? i : from[i].value;
      // Items with equal digits take rising places in the order they are met, which keeps the
      // order of the lower digits. Bytes {3, 1, 3} ascending: key 1 starts at place 0 and key 3 at
      // place 1, so dstIndex becomes {1, 0, 2}.
      to[tables.template NextPlace<digit>(keyAt(index))].value = index;
    }
    // What this pass wrote is the input of the next.
    std::swap(from, to);
  });
  return vekResultOk;
}

// The layout SortRadixIndex relies on: the tables, then one Index for each element. The shorter
// comparison path fits in the same bytes.
template <class T, class Index>
constexpr RadixBuffer kBuffer = {Tables<T, Index>::Bytes(), sizeof(Index)};

// The size depends on the element's width alone, so signed and floating types share the entry of
// the unsigned type.
constexpr RadixBuffer BufferFor(VekElementType type) {
  switch (type) {
    case vekElementType8u:
      return kBuffer<uint8_t, int32_t>;
    case vekElementType16u:
    case vekElementType16s:
      return kBuffer<uint16_t, int32_t>;
    case vekElementType32u:
    case vekElementType32s:
    case vekElementType32f:
      return kBuffer<uint32_t, int32_t>;
    case vekElementType64u:
    case vekElementType64s:
    case vekElementType64f:
      return kBuffer<uint64_t, int32_t>;
    default:
      // An item size of 0 makes GetRadixBufferSize set the size to 0 and return
      // vekResultBadElementType.
      return kNoSuchSort;
  }
}

// With 64-bit indexes the cells double too: the tables take 82304 bytes, and each element adds 8.
constexpr RadixBuffer LongBufferFor(VekElementType type) {
  return type == vekElementType64u || type == vekElementType64s ? kBuffer<uint64_t, int64_t> : kNoSuchSort;
}

}  // namespace
}  // namespace vek::sort

using enum vek::sort::Order;

// For 1000 elements of 4 bytes this gives 20576 + 4000 = 24576 bytes. The sum is formed in int, so
// a length of 2^29 already returns vekResultSizeOverflow.
VekResult veksSortRadixIndexGetBufferSize(int len, VekElementType type, int* bufferSize) {
  return vek::sort::GetRadixBufferSize(len, vek::sort::BufferFor(type), bufferSize);
}
VekResult veksSortRadixIndexAscend_8u(const uint8_t* src, int srcStride, int32_t* dstIndex, int len, uint8_t* buffer) {
  return vek::sort::SortRadixIndex<kAscending>(src, srcStride, dstIndex, len, buffer);
}
VekResult veksSortRadixIndexAscend_16u(const uint16_t* src, int srcStride, int32_t* dstIndex, int len,
                                       uint8_t* buffer) {
  return vek::sort::SortRadixIndex<kAscending>(src, srcStride, dstIndex, len, buffer);
}
VekResult veksSortRadixIndexAscend_16s(const int16_t* src, int srcStride, int32_t* dstIndex, int len, uint8_t* buffer) {
  return vek::sort::SortRadixIndex<kAscending>(src, srcStride, dstIndex, len, buffer);
}
VekResult veksSortRadixIndexAscend_32u(const uint32_t* src, int srcStride, int32_t* dstIndex, int len,
                                       uint8_t* buffer) {
  return vek::sort::SortRadixIndex<kAscending>(src, srcStride, dstIndex, len, buffer);
}
VekResult veksSortRadixIndexAscend_32s(const int32_t* src, int srcStride, int32_t* dstIndex, int len, uint8_t* buffer) {
  return vek::sort::SortRadixIndex<kAscending>(src, srcStride, dstIndex, len, buffer);
}
// NaNs with the sign bit set come first and the others last.
VekResult veksSortRadixIndexAscend_32f(const float* src, int srcStride, int32_t* dstIndex, int len, uint8_t* buffer) {
  return vek::sort::SortRadixIndex<kAscending>(src, srcStride, dstIndex, len, buffer);
}
VekResult veksSortRadixIndexAscend_64u(const uint64_t* src, int srcStride, int32_t* dstIndex, int len,
                                       uint8_t* buffer) {
  return vek::sort::SortRadixIndex<kAscending>(src, srcStride, dstIndex, len, buffer);
}
VekResult veksSortRadixIndexAscend_64s(const int64_t* src, int srcStride, int32_t* dstIndex, int len, uint8_t* buffer) {
  return vek::sort::SortRadixIndex<kAscending>(src, srcStride, dstIndex, len, buffer);
}
VekResult veksSortRadixIndexAscend_64f(const double* src, int srcStride, int32_t* dstIndex, int len, uint8_t* buffer) {
  return vek::sort::SortRadixIndex<kAscending>(src, srcStride, dstIndex, len, buffer);
}
// Descending inverts the keys, not the result, so equal elements still come by rising index: {5,
// 9, 5} gives {1, 0, 2}, not the reverse of the ascending {0, 2, 1}.
VekResult veksSortRadixIndexDescend_8u(const uint8_t* src, int srcStride, int32_t* dstIndex, int len, uint8_t* buffer) {
  return vek::sort::SortRadixIndex<kDescending>(src, srcStride, dstIndex, len, buffer);
}
VekResult veksSortRadixIndexDescend_16u(const uint16_t* src, int srcStride, int32_t* dstIndex, int len,
                                        uint8_t* buffer) {
  return vek::sort::SortRadixIndex<kDescending>(src, srcStride, dstIndex, len, buffer);
}
VekResult veksSortRadixIndexDescend_16s(const int16_t* src, int srcStride, int32_t* dstIndex, int len,
                                        uint8_t* buffer) {
  return vek::sort::SortRadixIndex<kDescending>(src, srcStride, dstIndex, len, buffer);
}
VekResult veksSortRadixIndexDescend_32u(const uint32_t* src, int srcStride, int32_t* dstIndex, int len,
                                        uint8_t* buffer) {
  return vek::sort::SortRadixIndex<kDescending>(src, srcStride, dstIndex, len, buffer);
}
VekResult veksSortRadixIndexDescend_32s(const int32_t* src, int srcStride, int32_t* dstIndex, int len,
                                        uint8_t* buffer) {
  return vek::sort::SortRadixIndex<kDescending>(src, srcStride, dstIndex, len, buffer);
}
VekResult veksSortRadixIndexDescend_32f(const float* src, int srcStride, int32_t* dstIndex, int len, uint8_t* buffer) {
  return vek::sort::SortRadixIndex<kDescending>(src, srcStride, dstIndex, len, buffer);
}
VekResult veksSortRadixIndexDescend_64u(const uint64_t* src, int srcStride, int32_t* dstIndex, int len,
                                        uint8_t* buffer) {
  return vek::sort::SortRadixIndex<kDescending>(src, srcStride, dstIndex, len, buffer);
}
VekResult veksSortRadixIndexDescend_64s(const int64_t* src, int srcStride, int32_t* dstIndex, int len,
                                        uint8_t* buffer) {
  return vek::sort::SortRadixIndex<kDescending>(src, srcStride, dstIndex, len, buffer);
}
VekResult veksSortRadixIndexDescend_64f(const double* src, int srcStride, int32_t* dstIndex, int len, uint8_t* buffer) {
  return vek::sort::SortRadixIndex<kDescending>(src, srcStride, dstIndex, len, buffer);
}

VekResult veksSortRadixIndexGetBufferSize_L(int64_t len, VekElementType type, int64_t* bufferSize) {
  return vek::sort::GetRadixBufferSize(len, vek::sort::LongBufferFor(type), bufferSize);
}
// The 64-bit arguments select int64_t as Index, and with it 64-bit counters; the buffer must be
// sized by the query with the same suffix.
VekResult veksSortRadixIndexAscend_64u_L(const uint64_t* src, int64_t srcStride, int64_t* dstIndex, int64_t len,
                                         uint8_t* buffer) {
  return vek::sort::SortRadixIndex<kAscending>(src, srcStride, dstIndex, len, buffer);
}
VekResult veksSortRadixIndexAscend_64s_L(const int64_t* src, int64_t srcStride, int64_t* dstIndex, int64_t len,
                                         uint8_t* buffer) {
  return vek::sort::SortRadixIndex<kAscending>(src, srcStride, dstIndex, len, buffer);
}
VekResult veksSortRadixIndexDescend_64u_L(const uint64_t* src, int64_t srcStride, int64_t* dstIndex, int64_t len,
                                          uint8_t* buffer) {
  return vek::sort::SortRadixIndex<kDescending>(src, srcStride, dstIndex, len, buffer);
}
VekResult veksSortRadixIndexDescend_64s_L(const int64_t* src, int64_t srcStride, int64_t* dstIndex, int64_t len,
                                          uint8_t* buffer) {
  return vek::sort::SortRadixIndex<kDescending>(src, srcStride, dstIndex, len, buffer);
}

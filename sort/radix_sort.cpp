// The radix sorts of values, in place. The work buffer holds the tables, then a second array of keys.
#include "core/checks.h"
#include "core/copy.h"
#include "sort/branchless_quicksort.h"
#include "sort/counting.h"
#include "sort/radix.h"
#include "sort/radix_size.h"
#include "veks/sort.h"

namespace vek::sort {
namespace {

// The sorts of 64-bit integers always count in 64 bits.
template <class T, class Length>
using CellOf = std::conditional_t<sizeof(Length) == 8 || (std::integral<T> && sizeof(T) == 8), uint64_t, uint32_t>;

template <class T, Order kOrder, class Cell>
void SortKeys(void* srcDst, int64_t len, uint8_t* buffer) {
  using Map = RadixKeyMap<T, kOrder>;
  using Key = typename Map::Key;
  using Tables = RadixTableBlock<Key, Cell>;

  Unaligned<Key>* from = UnalignedArray<Key>(srcDst);
  Unaligned<Key>* to = UnalignedArray<Key>(buffer + Tables::Bytes());
  const Tables tables(buffer, len, [from](int64_t i) {
    const Key key = Map::KeyOf(from[i].value);
    if constexpr (!Map::kIsIdentity) from[i].value = key;
    return key;
  });
  simd::Unroll<Tables::kDigits>([&](auto digit) VEK_INLINE_LAMBDA {
#pragma GCC unroll 2
    for (int64_t i = 0; i < len; ++i) {
      const Key key = from[i].value;
      to[tables.template NextPlace<digit>(key)].value = digit == Tables::kDigits - 1 ? Map::BitsOf(key) : key;
    }
    std::swap(from, to);
  });
  if (from != srcDst) Copy(from, to, len);
}

// Below this length the keys are sorted in place by comparison, which gives the same bits as the passes since keys
// are a total order of the bits, and the tables are neither cleared nor read. The lengths are where the two took
// the same time, measured on random elements; bytes switch where the comparison sort does. Keys of 4 and 8 bytes
// sorted faster by comparison at every length measured, up to 2^25, and take the passes beyond it, where their time
// stays linear.
template <class T>
constexpr int64_t kRadixFrom = sizeof(T) == 1   ? 128
                               : sizeof(T) == 2 ? 256
                                                : int64_t{1} << 25;

// Floats are sorted as the signed integers in the order of their keys, which compare faster, and no mode changes
// that and none raises a flag; except that doubles compare more slowly so, and those without NaNs, subnormals or both
// zeros are sorted as they stand, with comparisons that also no mode changes and none of which raises a flag.
template <Order kOrder, class T>
void SortKeysByComparison(T* srcDst, int64_t len) {
  if (std::integral<T> || (sizeof(T) == 8 && EqualMeansIdentical(srcDst, len, true)))
    return SortBranchless<kOrder>(UnalignedArray<T>(srcDst), len);
  if constexpr (std::floating_point<T>) {
    using S = simd::Signed<T>;
    S* const keys = reinterpret_cast<S*>(srcDst);
    // Inverting a negative float's magnitude orders it; the map is its own inverse. In vectors with their tail: clang
    // 16 vectorised the loop of elements in steps of 32 alone, which left 23 elements to go one by one.
    const auto map = [=] {
      simd::Map(
          keys, len,
          [](auto key) VEK_INLINE_LAMBDA {
            return key ^ simd::As<decltype(key)>(simd::AsUnsigned(key >> (8 * sizeof(S) - 1)) >> 1);
          },
          keys);
    };
    map();
    SortBranchless<kOrder>(UnalignedArray<S>(keys), len);
    map();
  }
}

template <Order kOrder, class T, class Length>
VekResult SortRadix(T* srcDst, Length len, uint8_t* buffer) {
  if (VekResult error = CheckVectors(len, srcDst, buffer)) return error;
  if (len < kRadixFrom<T>) {
    SortKeysByComparison<kOrder>(srcDst, len);
  } else if constexpr (sizeof(T) == 1) {
    CountingSort<kOrder>(srcDst, len, UnalignedArray<uint32_t>(buffer));
  } else if (std::floating_point<T> && len <= int64_t{UINT32_MAX}) {
    SortKeys<T, kOrder, CellOf<T, int>>(srcDst, len, buffer);
  } else {
    SortKeys<T, kOrder, CellOf<T, Length>>(srcDst, len, buffer);
  }
  return vekResultOk;
}

template <class T, class Length>
constexpr RadixBuffer kBuffer = {RadixTableBlock<simd::Unsigned<T>, CellOf<T, Length>>::Bytes(), sizeof(T)};

template <class Length>
constexpr RadixBuffer BufferFor(VekElementType type) {
  constexpr bool kLong = sizeof(Length) == 8;
  switch (type) {
    case vekElementType8u:
      return kLong ? kNoSuchSort : RadixBuffer{kByteValues * sizeof(uint32_t), 1};
    case vekElementType16u:
    case vekElementType16s:
      return kLong ? kNoSuchSort : kBuffer<int16_t, Length>;
    case vekElementType32u:
      return kLong ? kNoSuchSort : kBuffer<uint32_t, Length>;
    case vekElementType32s:
    case vekElementType32f:
      return kBuffer<int32_t, Length>;
    case vekElementType64u:
    case vekElementType64s:
      return kBuffer<int64_t, Length>;
    case vekElementType64f:
      return kBuffer<double, Length>;
    default:
      return kNoSuchSort;
  }
}

}  // namespace
}  // namespace vek::sort

using enum vek::sort::Order;

VekResult veksSortRadixGetBufferSize(int len, VekElementType type, int* bufferSize) {
  return vek::sort::GetRadixBufferSize(len, vek::sort::BufferFor<int>(type), bufferSize);
}
VekResult veksSortRadixAscend_8u_I(uint8_t* srcDst, int len, uint8_t* buffer) {
  return vek::sort::SortRadix<kAscending>(srcDst, len, buffer);
}
VekResult veksSortRadixAscend_16u_I(uint16_t* srcDst, int len, uint8_t* buffer) {
  return vek::sort::SortRadix<kAscending>(srcDst, len, buffer);
}
VekResult veksSortRadixAscend_16s_I(int16_t* srcDst, int len, uint8_t* buffer) {
  return vek::sort::SortRadix<kAscending>(srcDst, len, buffer);
}
VekResult veksSortRadixAscend_32u_I(uint32_t* srcDst, int len, uint8_t* buffer) {
  return vek::sort::SortRadix<kAscending>(srcDst, len, buffer);
}
VekResult veksSortRadixAscend_32s_I(int32_t* srcDst, int len, uint8_t* buffer) {
  return vek::sort::SortRadix<kAscending>(srcDst, len, buffer);
}
VekResult veksSortRadixAscend_32f_I(float* srcDst, int len, uint8_t* buffer) {
  return vek::sort::SortRadix<kAscending>(srcDst, len, buffer);
}
VekResult veksSortRadixAscend_64u_I(uint64_t* srcDst, int len, uint8_t* buffer) {
  return vek::sort::SortRadix<kAscending>(srcDst, len, buffer);
}
VekResult veksSortRadixAscend_64s_I(int64_t* srcDst, int len, uint8_t* buffer) {
  return vek::sort::SortRadix<kAscending>(srcDst, len, buffer);
}
VekResult veksSortRadixAscend_64f_I(double* srcDst, int len, uint8_t* buffer) {
  return vek::sort::SortRadix<kAscending>(srcDst, len, buffer);
}
VekResult veksSortRadixDescend_8u_I(uint8_t* srcDst, int len, uint8_t* buffer) {
  return vek::sort::SortRadix<kDescending>(srcDst, len, buffer);
}
VekResult veksSortRadixDescend_16u_I(uint16_t* srcDst, int len, uint8_t* buffer) {
  return vek::sort::SortRadix<kDescending>(srcDst, len, buffer);
}
VekResult veksSortRadixDescend_16s_I(int16_t* srcDst, int len, uint8_t* buffer) {
  return vek::sort::SortRadix<kDescending>(srcDst, len, buffer);
}
VekResult veksSortRadixDescend_32u_I(uint32_t* srcDst, int len, uint8_t* buffer) {
  return vek::sort::SortRadix<kDescending>(srcDst, len, buffer);
}
VekResult veksSortRadixDescend_32s_I(int32_t* srcDst, int len, uint8_t* buffer) {
  return vek::sort::SortRadix<kDescending>(srcDst, len, buffer);
}
VekResult veksSortRadixDescend_32f_I(float* srcDst, int len, uint8_t* buffer) {
  return vek::sort::SortRadix<kDescending>(srcDst, len, buffer);
}
VekResult veksSortRadixDescend_64u_I(uint64_t* srcDst, int len, uint8_t* buffer) {
  return vek::sort::SortRadix<kDescending>(srcDst, len, buffer);
}
VekResult veksSortRadixDescend_64s_I(int64_t* srcDst, int len, uint8_t* buffer) {
  return vek::sort::SortRadix<kDescending>(srcDst, len, buffer);
}
VekResult veksSortRadixDescend_64f_I(double* srcDst, int len, uint8_t* buffer) {
  return vek::sort::SortRadix<kDescending>(srcDst, len, buffer);
}

VekResult veksSortRadixGetBufferSize_L(int64_t len, VekElementType type, int64_t* bufferSize) {
  return vek::sort::GetRadixBufferSize(len, vek::sort::BufferFor<int64_t>(type), bufferSize);
}
VekResult veksSortRadixAscend_32s_I_L(int32_t* srcDst, int64_t len, uint8_t* buffer) {
  return vek::sort::SortRadix<kAscending>(srcDst, len, buffer);
}
VekResult veksSortRadixAscend_32f_I_L(float* srcDst, int64_t len, uint8_t* buffer) {
  return vek::sort::SortRadix<kAscending>(srcDst, len, buffer);
}
VekResult veksSortRadixAscend_64u_I_L(uint64_t* srcDst, int64_t len, uint8_t* buffer) {
  return vek::sort::SortRadix<kAscending>(srcDst, len, buffer);
}
VekResult veksSortRadixAscend_64s_I_L(int64_t* srcDst, int64_t len, uint8_t* buffer) {
  return vek::sort::SortRadix<kAscending>(srcDst, len, buffer);
}
VekResult veksSortRadixAscend_64f_I_L(double* srcDst, int64_t len, uint8_t* buffer) {
  return vek::sort::SortRadix<kAscending>(srcDst, len, buffer);
}
VekResult veksSortRadixDescend_32s_I_L(int32_t* srcDst, int64_t len, uint8_t* buffer) {
  return vek::sort::SortRadix<kDescending>(srcDst, len, buffer);
}
VekResult veksSortRadixDescend_32f_I_L(float* srcDst, int64_t len, uint8_t* buffer) {
  return vek::sort::SortRadix<kDescending>(srcDst, len, buffer);
}
VekResult veksSortRadixDescend_64u_I_L(uint64_t* srcDst, int64_t len, uint8_t* buffer) {
  return vek::sort::SortRadix<kDescending>(srcDst, len, buffer);
}
VekResult veksSortRadixDescend_64s_I_L(int64_t* srcDst, int64_t len, uint8_t* buffer) {
  return vek::sort::SortRadix<kDescending>(srcDst, len, buffer);
}
VekResult veksSortRadixDescend_64f_I_L(double* srcDst, int64_t len, uint8_t* buffer) {
  return vek::sort::SortRadix<kDescending>(srcDst, len, buffer);
}

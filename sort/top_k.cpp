// The K largest values of a signal that comes in blocks: each block is ranked, and merged into the caller's list.
#include <algorithm>
#include <bit>
#include <climits>

#include "core/checks.h"
#include "core/copy.h"
#include "simd/convert.h"
#include "simd/loop.h"
#include "sort/radix.h"
#include "veks/sort.h"

namespace vek::sort {
namespace {

using Tables = RadixTableBlock<uint32_t, uint32_t, 0>;

// Either algorithm has room for two arrays of entries.
constexpr int kEntryBytes = 2 * (sizeof(uint32_t) + sizeof(int64_t));
constexpr int kDirectSpareBytes = 768;

// Values and their places in the whole signal.
template <class T>
struct Entries {
  // Two parallel arrays that the struct points into but does not own; copying an Entries copies
  // the pointers alone.
  Unaligned<T>* values;
  Unaligned<int64_t>* indexes;

  // Room for count entries at the start of buffer.
  static Entries In(uint8_t* buffer, int64_t count) {
    // The indexes follow the values without padding, hence the unaligned access: three 4-byte
    // values put the first index at byte 12, and the whole ends at byte 36.
    return {UnalignedArray<T>(buffer), UnalignedArray<int64_t>(buffer + count * sizeof(T))};
  }
  void Set(int64_t at, T value, int64_t index) const { values[at].value = value, indexes[at].value = index; }
  // Other may be this same list, which is how Merge shifts entries.
  void Take(int64_t at, Entries other, int64_t from) const {
    values[at] = other.values[from], indexes[at] = other.indexes[from];
  }
};

template <class T>
struct SignalBlock {
  // The stride is in bytes.
  Strided<T> values;
  int64_t firstIndex, len;

  // The sum is formed unsigned, so that it wraps instead of overflowing a signed integer.
  int64_t IndexOf(int64_t i) const { return static_cast<uint64_t>(firstIndex) + i; }
  // Null tells the callers to go element by element, since the vector loops need neighbours
  // without gaps.
  const T* Contiguous() const {
    return values.strideBytes == sizeof(T) ? static_cast<const T*>(values.first) : nullptr;
  }
};

// Merges ranked entries into the list, in place. An entry of the list stays ahead of those that do not outrank it.
template <class T, class Outranks>
void Merge(Entries<T> ranked, int64_t count, Entries<T> list, int64_t listLen, Outranks outranks) {
  // Must be strict: an equal entry does not enter ahead of one in the list, and that keeps earlier
  // finds in front.
  const auto enters = [=](int64_t i, int64_t j) { return outranks(ranked.values[i].value, list.values[j].value); };
  // First count how many entries of each side fill the listLen places. For the list {9, 5, 2} and
  // ranked {7, 5}, 9 stays, 7 enters and the 5 of the list stays, so entering is 1 and staying 2.
  int64_t entering = 0, staying = 0;
  while (entering + staying < listLen) entering < count&& enters(entering, staying) ? ++entering : ++staying;
  // Filling from the back never overwrites an entry still to be moved, because at is entering +
  // staying - 1. In the example 5 moves to place 2 and 7 goes to place 1, giving {9, 7, 5}. Once
  // nothing is left to enter, the remaining entries already stand where they belong.
  for (int64_t at = listLen - 1; entering > 0; --at) {
    if (staying > 0 && enters(entering - 1, staying - 1)) {
      list.Take(at, list, --staying);
    } else {
      list.Take(at, ranked, --entering);
    }
  }
}

// The start of every search for a level, and also the lowest level there can be, so reaching it
// ends TopKDirect.
template <class T>
constexpr T kBottom = std::floating_point<T> ? -std::numeric_limits<T>::infinity() : simd::kLowest<T>;

// The largest value of the block that is eligible and no NaN, or kBottom.
template <class T, class Eligible>
T FindLevel(SignalBlock<T> block, Eligible eligible) {
  using V = simd::Vec<T>;
  const auto larger = [](auto a, auto b) { return simd::Max(a, b); };
  // One expression serves vectors and single elements. A NaN fails the comparisons passed as
  // eligible, so it leaves the level as it was.
  const auto raise = [=](auto level, auto x) { return eligible(x) ? simd::Max(x, level) : level; };
  if (const T* src = block.Contiguous())
    return simd::FoldHalves(simd::Reduce<simd::spare::Real>(block.len, simd::Splat<V>(kBottom<T>), raise, larger, src),
                            larger);
  T level = kBottom<T>;
  for (int64_t i = 0; i < block.len; ++i) level = raise(level, block.values[i]);
  return level;
}

// Calls found(i) for each element that equals level, in order.
template <class T, class Found>
void ForEachEqual(SignalBlock<T> block, T level, Found found) {
  if (const T* src = block.Contiguous()) {
    // The last part may hold fewer elements than a vector, and the mask drops the lanes past
    // part.count: 3 elements keep the bits 0b111. Clearing the lowest set bit each time reports
    // the matches by rising position.
    simd::ForEachBlock<simd::kWidth<T>, 1>(block.len, [=](auto part, auto) {
      for (uint32_t equal = simd::MaskBits(part.Load(src) == level) & ((1u << part.count) - 1); equal;
           equal &= equal - 1)
        found(part.offset + std::countr_zero(equal));
    });
  } else {
    for (int64_t i = 0; i < block.len; ++i)
      if (block.values[i] == level) found(i);
  }
}

// One pass for each level, from the highest down. Zeros of both signs are one level, with the sign of the first.
template <class T>
void TopKDirect(SignalBlock<T> block, Entries<T> list, int64_t listLen, uint8_t* buffer) {
  // More entries than this could not enter the list or do not exist.
  const int64_t wanted = std::min(block.len, listLen);
  const auto ranked = Entries<T>::In(buffer, wanted);
  int64_t count = 0;
  // The first search admits everything but NaNs, the later ones what lies strictly below the last
  // level. The block is read twice for each distinct value, so the cost grows with the number of
  // levels needed.
  for (T level = FindLevel(block, [](auto x) { return x >= kBottom<T>; });;
       level = FindLevel(block, [level](auto x) { return x < level; })) {
    const int64_t first = count;
    // The value comes from the element and not from level, whose zero may have the other sign.
    // Matches beyond wanted are passed over, which leaves the earliest of equal values.
    ForEachEqual(block, level, [&](int64_t i) {
      if (count < wanted)
        ranked.Set(count, count == first ? block.values[i] : ranked.values[first].value, block.IndexOf(i)), ++count;
    });
    // At kBottom, either its elements have just been collected or nothing was left to find, so
    // count may stay below wanted, as in a block with NaNs.
    if (count == wanted || level == kBottom<T>) break;
  }
  Merge(ranked, count, list, listLen, [](T a, T b) { return a > b; });
}

// A stable sort of the list followed by the block. A block shorter than the list is sorted alone, and then merged.
template <class T>
void TopKRadix(SignalBlock<uint32_t> block, Entries<uint32_t> list, int64_t listLen, uint8_t* buffer) {
  using Map = RadixKeyMap<T, Order::kDescending>;
  // The list goes first, so that stable passes keep its entries ahead of equal ones from the
  // block. Values are handled as bits, and the key order ranks positive NaNs above infinity, where
  // TopKDirect skips them.
  const int64_t listed = block.len >= listLen ? listLen : 0, count = listed + block.len;
  auto from = Entries<uint32_t>::In(buffer + Tables::Bytes(), count);
  // Each of the two arrays takes 12 bytes an entry, half of kEntryBytes.
  auto to = Entries<uint32_t>::In(buffer + Tables::Bytes() + count * kEntryBytes / 2, count);

  // Counting also fills from with keys and indexes, so the passes need neither the block nor the
  // list again. The lambda copies from before any swap.
  const Tables tables(buffer, count, [=](int64_t i) {
    const uint32_t key = Map::KeyOf(i < listed ? list.values[i].value : block.values[i - listed]);
    from.Set(i, key, i < listed ? list.indexes[i].value : block.IndexOf(i - listed));
    return key;
  });
  simd::Unroll<Tables::kDigits>([&](auto digit) VEK_INLINE_LAMBDA {
    for (int64_t i = 0; i < count; ++i) {
      const uint32_t key = from.values[i].value;
      // The last pass turns the keys back into the bits of the values.
      to.Set(tables.NextPlace<digit>(key), digit == Tables::kDigits - 1 ? Map::BitsOf(key) : key,
             from.indexes[i].value);
    }
    std::swap(from, to);
  });

  // The values are decoded by now, so both sides are mapped again; the smaller key ranks higher.
  if (!listed)
    return Merge(from, count, list, listLen, [](uint32_t a, uint32_t b) { return Map::KeyOf(a) < Map::KeyOf(b); });
  // Here count is at least listLen, so the list is replaced whole.
  Copy(from.values, list.values, listLen);
  Copy(from.indexes, list.indexes, listLen);
}

// The lengths are to be checked before this. The test subtracts instead of adding, so that it
// cannot overflow: with dstLen 10 the radix selection takes up to 2147483637 elements.
VekResult CheckAlgorithm(VekTopKAlgorithm algorithm, int64_t srcLen, int64_t dstLen) {
  if (algorithm < vekTopKDefault || algorithm > vekTopKRadix) return vekResultBadArgument;
  // The radix selection counts in 32 bits.
  if (algorithm == vekTopKRadix && srcLen > INT_MAX - std::min(srcLen, dstLen)) return vekResultSizeOverflow;
  return vekResultOk;
}

VekResult GetBufferSize(int64_t srcLen, int64_t dstLen, VekElementType type, VekTopKAlgorithm algorithm,
                        int64_t* size) {
  if (VekResult error = CheckLength(srcLen)) return error;
  if (VekResult error = CheckVectors(dstLen, size)) return error;
  if (type != vekElementType32f && type != vekElementType32s) return vekResultBadElementType;
  if (VekResult error = CheckAlgorithm(algorithm, srcLen, dstLen)) return error;
  const int64_t taken = std::min(srcLen, dstLen);
  // Dividing the limit keeps the product below from overflowing. For 1000 elements and a list of
  // 10, the radix selection needs 24 * 1010 + 20480 = 44720 bytes, the direct one 24 * 10 + 768 =
  // 1008.
  if (taken > (INT64_MAX - kDirectSpareBytes) / kEntryBytes) return vekResultSizeOverflow;
  *size = algorithm == vekTopKRadix ? kEntryBytes * (srcLen + taken) + Tables::Bytes()
                                    : kEntryBytes * taken + kDirectSpareBytes;
  return vekResultOk;
}

// Gives the list its full length from the start, as Merge expects. Places not yet taken keep the
// index -1, and an element equal to the fill value does not displace them, since ties favour the
// list.
template <class T>
VekResult TopKInit(T* dstValue, int64_t* dstIndex, int64_t dstLen) {
  if (VekResult error = CheckVectors(dstLen, dstValue, dstIndex)) return error;
  Fill(simd::kLowest<T>, dstValue, dstLen);
  Fill(int64_t{-1}, dstIndex, dstLen);
  return vekResultOk;
}

template <class T>
VekResult TopK(const T* src, int64_t srcIndex, int64_t srcStride, int64_t srcLen, T* dstValue, int64_t* dstIndex,
               int64_t dstLen, VekTopKAlgorithm algorithm, uint8_t* buffer) {
  // The smallest of the three numbers stands for all of them in one check.
  if (VekResult error = CheckVectors(std::min({dstLen, srcStride, srcLen}), src, dstValue, dstIndex, buffer))
    return error;
  if (VekResult error = CheckAlgorithm(algorithm, srcLen, dstLen)) return error;
  Unaligned<int64_t>* const indexes = UnalignedArray<int64_t>(dstIndex);
  // Any choice but the radix one, the default included, runs the direct selection.
  if (algorithm == vekTopKRadix) {
    // The radix selection sees the values as 32-bit patterns; T picks just the key map.
    TopKRadix<T>({{src, srcStride}, srcIndex, srcLen}, {UnalignedArray<uint32_t>(dstValue), indexes}, dstLen, buffer);
  } else {
    TopKDirect<T>({{src, srcStride}, srcIndex, srcLen}, {UnalignedArray<T>(dstValue), indexes}, dstLen, buffer);
  }
  return vekResultOk;
}

}  // namespace
}  // namespace vek::sort

VekResult veksTopKGetBufferSize(int64_t srcLen, int64_t dstLen, VekElementType type, VekTopKAlgorithm algorithm,
                                int64_t* bufferSize) {
  return vek::sort::GetBufferSize(srcLen, dstLen, type, algorithm, bufferSize);
}
VekResult veksTopKInit_32s(int32_t* dstValue, int64_t* dstIndex, int64_t dstLen) {
  return vek::sort::TopKInit(dstValue, dstIndex, dstLen);
}
VekResult veksTopKInit_32f(float* dstValue, int64_t* dstIndex, int64_t dstLen) {
  return vek::sort::TopKInit(dstValue, dstIndex, dstLen);
}
// Call after veksTopKInit, once for each block, with srcIndex the place of the block's first
// element: 0, then 1000 for blocks of 1000. The list carries the result between calls, while the
// buffer is scratch.
VekResult veksTopK_32s(const int32_t* src, int64_t srcIndex, int64_t srcStride, int64_t srcLen, int32_t* dstValue,
                       int64_t* dstIndex, int64_t dstLen, VekTopKAlgorithm algorithm, uint8_t* buffer) {
  return vek::sort::TopK(src, srcIndex, srcStride, srcLen, dstValue, dstIndex, dstLen, algorithm, buffer);
}
VekResult veksTopK_32f(const float* src, int64_t srcIndex, int64_t srcStride, int64_t srcLen, float* dstValue,
                       int64_t* dstIndex, int64_t dstLen, VekTopKAlgorithm algorithm, uint8_t* buffer) {
  return vek::sort::TopK(src, srcIndex, srcStride, srcLen, dstValue, dstIndex, dstLen, algorithm, buffer);
}

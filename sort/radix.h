// The core of the radix sorts and the radix selection. Elements become unsigned keys in the order wanted; one pass
// counts all their digits; then one stable pass for each digit, the lowest first, deals the items out.
#pragma once

#include <array>
#include <limits>

#include "core/fill.h"
#include "simd/delay.h"
#include "sort/arrays.h"

namespace vek::sort {

// Between the bits of a T and its key. Floats are ordered by bit pattern: -0 before +0, and NaNs at the ends by sign.
template <class T, Order kOrder>
struct RadixKeyMap {
  using Key = simd::Unsigned<T>;

  static constexpr bool kIsIdentity = std::is_unsigned_v<T> && kOrder == Order::kAscending;

  static Key KeyOf(Key bits) { return bits ^ kFlipped ^ MagnitudeIfNegative(bits); }
  static Key BitsOf(Key key) { return key ^ kFlipped ^ MagnitudeIfNegative(key ^ kFlipped); }

 private:
  static constexpr Key kMagnitude = std::numeric_limits<simd::Signed<T>>::max();
  static constexpr Key kFlipped = (std::is_signed_v<T> ? ~kMagnitude : 0) ^ (kOrder == Order::kDescending ? ~Key{} : 0);

  // The larger a negative float's magnitude, the earlier it comes.
  static Key MagnitudeIfNegative(Key bits) {
    if constexpr (std::floating_point<T>) return simd::AsUnsigned(simd::AsSigned(bits) >> (8 * sizeof(Key) - 1)) >> 1;
    return 0;
  }
};

// One table of counters for each digit of a Key, end to end at the start of a work buffer. Bytes are the digits of
// short keys; every 32 bits of a long one make digits of 11, 11 and 10 bits.
template <class Key, class Cell, int kSpareCells = 8>
class RadixTableBlock {
 public:
  static constexpr int kDigits = sizeof(Key) < 4 ? sizeof(Key) : sizeof(Key) / 4 * 3;

  static constexpr int64_t Bytes() { return FirstCell(kDigits) * sizeof(Cell); }

  // Counts keyAt(0) to keyAt(count - 1), and turns each count into the place of the first such key.
  template <class KeyAt>
  VEK_INLINE RadixTableBlock(void* buffer, int64_t count, KeyAt keyAt) : cells_(UnalignedArray<Cell>(buffer)) {
    ZeroBytes(buffer, Bytes());
    for (int64_t i = 0; i < count; ++i) {
      const Key key = keyAt(i);
      simd::Unroll<kDigits>([&](auto digit) VEK_INLINE_LAMBDA { ++CellOf<digit>(key).value; });
    }
    for (int digit = 0; digit < kDigits; ++digit) RadixCursorScan(cells_ + FirstCell(digit), 1 << Width(digit));
  }

  // Where the next item with this key goes in the pass of kDigit.
  template <int kDigit>
  VEK_INLINE Cell NextPlace(Key key) const {
    return CellOf<kDigit>(key).value++;
  }

 private:
  static constexpr int Width(int digit) { return sizeof(Key) < 4 ? 8 : digit % 3 == 2 ? 10 : 11; }
  static constexpr int FirstBit(int digit) { return digit ? FirstBit(digit - 1) + Width(digit - 1) : 0; }
  static constexpr int FirstCell(int digit) {
    return digit ? FirstCell(digit - 1) + (1 << Width(digit - 1)) + kSpareCells : 0;
  }

  template <int kDigit>
  VEK_INLINE Unaligned<Cell>& CellOf(Key key) const {
    constexpr int kFirstCell = FirstCell(kDigit), kFirstBit = FirstBit(kDigit), kMask = (1 << Width(kDigit)) - 1;
    return cells_[kFirstCell + size_t{key >> kFirstBit & size_t{kMask}}];
  }

  // Replaces each cell by the sum of those before it.
  static void RadixCursorScan(Unaligned<Cell>* cells, int count) {
    using V = simd::Vec<Cell>;
    constexpr int N = simd::kLanes<V>;
    V before{};
    for (int i = 0; i < count; i += N) {
      const V counts = simd::Load<V>(cells + i);
      V sums = counts + simd::Delayed<1>(V{}, counts);
      sums += simd::Delayed<2>(V{}, sums);
      if constexpr (N == 8) sums += simd::Delayed<4>(V{}, sums);
      simd::Store(cells + i, before + sums - counts);
      before += simd::Splat<V>(sums[N - 1]);
    }
  }

  Unaligned<Cell>* cells_;
};

}  // namespace vek::sort

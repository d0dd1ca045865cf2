// Transposes of adjacent lines in which no 16-byte access straddles a 16-byte boundary.
//
// They work in words of 8 bytes: an element is one or two. A run of words that starts 8 bytes past a boundary is
// "shifted": its first word moves alone, and pairs follow.
#pragma once

#include <array>

#include "transform/multidim/copy/line_set.h"

namespace vek::multidim {
namespace aligned {

using Word = simd::Vec<double, 2>;  // In the low lane.
inline constexpr int kWordBytes = 8, kGroupLines = 4;

// Between a run of kCount words in memory and the registers word(0), word(1), ...
template <bool kLoad, int kCount, bool kShifted>
VEK_INLINE void MoveRun(std::byte* run, auto word) {
  simd::Unroll<kCount>([&](auto n) VEK_INLINE_LAMBDA {
    constexpr int kAt = n;
    constexpr bool kOnBoundary = kAt % 2 == kShifted;
    double* const address = reinterpret_cast<double*>(run) + kAt;
    if constexpr (kOnBoundary && kAt + 1 < kCount) {
      if constexpr (kLoad) {
        const Word pair = _mm_load_pd(address);
        word(kAt) = pair, word(kAt + 1) = simd::UnpackHigh(pair, pair);
      } else {
        _mm_store_pd(address, simd::UnpackLow(word(kAt), word(kAt + 1)));
      }
    } else if constexpr (kOnBoundary || kAt == 0) {
      if constexpr (kLoad) {
        word(kAt) = Word{simd::Load<double>(address), 0};
      } else {
        simd::Store(address, double{word(kAt)[0]});
      }
    }
  });
}

// Which runs are shifted: the array's first row; every other row relative to it; every other line of the buffer.
struct Parities {
  bool array, stride, length;
};

// kRows rows from the even row i, in groups of four lines.
template <Parities kOdd, int kRows, class E, Way kWay>
VEK_INLINE void Step(const LineSet<E, kWay>& set, int64_t i) {
  constexpr int kWords = sizeof(E) / kWordBytes;
  constexpr bool kGather = kWay == Way::kGather;
  for (int64_t j = 0; j < set.count; j += kGroupLines) {
    Word cells[kRows][kGroupLines * kWords];
    const auto row = [&](auto r) VEK_INLINE_LAMBDA {
      const auto word = [&](int n) VEK_INLINE_LAMBDA -> Word& { return cells[r][n]; };
      MoveRun<kGather, kGroupLines * kWords, kOdd.array != (kOdd.stride && r % 2)>(set.InArray(i + r, j), word);
    };
    const auto line = [&](auto c) VEK_INLINE_LAMBDA {
      const auto word = [&](int n) VEK_INLINE_LAMBDA -> Word& { return cells[n / kWords][c * kWords + n % kWords]; };
      MoveRun<!kGather, kRows * kWords, (kOdd.length && c % 2)>(set.InBuffer(i, j + c), word);
    };
    if constexpr (kGather) simd::Unroll<kRows>(row);
    simd::Unroll<kGroupLines>(line);
    if constexpr (!kGather) simd::Unroll<kRows>(row);
  }
}

template <Parities kOdd, class E, Way kWay>
void Path(LineSet<E, kWay> set) {
  int64_t i = 0;
  for (; i + 4 <= set.length; i += 4) Step<kOdd, 4>(set, i);
  if (set.length & 2) Step<kOdd, 2>(set, i);
  if (set.length & 1) Step<kOdd, 1>(set, set.length - 1);
}

}  // namespace aligned

// For a multiple of four adjacent lines, a buffer on a 16-byte boundary, and an array on an 8-byte one.
template <class E, Way kWay>
void MoveAlignedPairs(const LineSet<E, kWay>& set) {
  const auto isOdd = [](int64_t bytes) { return (bytes & aligned::kWordBytes) != 0; };
  const int path = isOdd(simd::Misalignment(set.array, 16)) + 2 * isOdd(set.rowStep) + 4 * isOdd(set.bufferStep);
  simd::Unroll<sizeof(E) == aligned::kWordBytes ? 8 : 2>([&](auto n) {
    if (path == n) aligned::Path<aligned::Parities{(n & 1) != 0, (n & 2) != 0, (n & 4) != 0}>(set);
  });
}

}  // namespace vek::multidim

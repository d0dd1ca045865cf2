// What differs between the engines of the two precisions.
#pragma once

#include <bit>
#include <cstddef>

#include "simd/vec.h"

namespace vek::fft {

template <class T>
struct Precision;

template <>
struct Precision<float> {
  static constexpr int kMaxInCacheOrder = 18;
  static constexpr int kTileBits = 6;            // A bit-reversal tile is 64 × 64 points.
  static constexpr int kTwoLevelRealOrder = 19;  // From here on the real steps' tables have a fine and a coarse part.
  static constexpr float kKernelRootHalf = std::bit_cast<float>(0x3F3504F4);  // One unit above the nearest 1/√2.
};

template <>
struct Precision<double> {
  static constexpr int kMaxInCacheOrder = 17;
  static constexpr int kTileBits = 5;
  static constexpr int kTwoLevelRealOrder = 17;
  static constexpr double kKernelRootHalf = std::bit_cast<double>(0x3FE6A09E667F3BCC);  // One unit below.
};

template <class T>
inline constexpr bool kIsSingle = sizeof(T) == sizeof(float);

// The points in a run: a register of real parts and one of imaginary parts, which make a cache line.
template <class T>
inline constexpr int kRunLength = simd::kWidth<T>;

inline constexpr int kCacheLineBytes = 64;

constexpr ptrdiff_t PointCount(int order) { return ptrdiff_t{1} << order; }
constexpr int OrderOf(ptrdiff_t count) { return std::countr_zero(static_cast<size_t>(count)); }

// index with its bits reversed, as one of count indices. For the constants of unrolled code.
constexpr int Reversed(int index, int count) {
  return count == 1 ? 0 : index % 2 * count / 2 + Reversed(index / 2, count / 2);
}

}  // namespace vek::fft

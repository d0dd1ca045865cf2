// The passes of an in-cache transform. The kernels run them, and the twiddle table is laid out by them.
#pragma once

#include <array>
#include <cstdint>

#include "transform/fft/precision.h"

namespace vek::fft {

// The early passes finish with one block of 16 KB before they touch the next.
template <class T>
inline constexpr ptrdiff_t kBlockPoints = 16384 / (2 * sizeof(T));

// A pass of radix r and span s combines r adjacent transforms of s points into one.
struct PassPlan {
  uint8_t firstRadix = 4;          // The first pass has span 1 and no twiddles.
  uint8_t count = 0;               // The passes after it,
  uint8_t inBlock = 0;             // of which so many run block by block,
  std::array<uint8_t, 8> radix{};  // and their radices.
};

// The radix of the pass that follows when the transforms have reached 2^bits points.
template <class T>
constexpr int NextRadix(int order, int bits) {
  const int left = order - bits;
  const bool odd = order % 2;
  if constexpr (kIsSingle<T>) {
    return left == 3 || (left >= 5 && bits >= 3 && order < 12) || (bits == 4 && odd) ? 8 : 4;
  } else {
    return left == 2 || left == 4 || (order > 10 && !odd) || (order == 11 && bits >= 5) || (order >= 15 && bits == 8)
               ? 4
               : 8;
  }
}

template <class T>
constexpr PassPlan MakePassPlan(int order) {
  PassPlan plan;
  if (!kIsSingle<T> && PointCount(order) <= kBlockPoints<T>) plan.firstRadix = 8;
  for (int bits = OrderOf(plan.firstRadix); bits < order; ++plan.count) {
    plan.radix[plan.count] = NextRadix<T>(order, bits);
    bits += OrderOf(plan.radix[plan.count]);
    plan.inBlock += bits < order && PointCount(bits) <= kBlockPoints<T>;
  }
  return plan;
}

// By order, from 6 in single precision and from 7 in double.
template <class T>
inline constexpr auto kPassPlans = [] {
  std::array<PassPlan, Precision<T>::kMaxInCacheOrder + 1> plans;
  for (size_t order = 6; order < plans.size(); ++order) plans[order] = MakePassPlan<T>(order);
  return plans;
}();

// How many values of a twiddle table belong to a pass: a cosine and a negated sine for every leg but the first.
constexpr ptrdiff_t SectionLength(int radix, ptrdiff_t span) { return 2 * (radix - 1) * span; }

}  // namespace vek::fft

// The passes of an in-cache transform. The kernels run them, and the twiddle table is laid out by them.
#pragma once

#include <array>

#include "transform/fft/precision.h"

namespace vek::fft {

// The early passes finish with one block of 16 KB before they touch the next.
template <class T>
inline constexpr ptrdiff_t kBlockPoints = 16384 / (2 * sizeof(T));

// A pass of radix r and span s combines r adjacent transforms of s points into one.
struct PassPlan {
  static constexpr int kMaxPasses = 8;

  struct Entry {
    int radix, span;
  };

  int firstRadix = 4;  // The first pass has span 1 and no twiddles.
  int count = 0;       // The passes after it,
  int inBlock = 0;     // of which so many run block by block.
  std::array<Entry, kMaxPasses> passes{};

  constexpr Entry Last() const { return passes[count - 1]; }

  // Where a pass finds its twiddles. Each before it has 2·(radix - 1)·span values, and that sum telescopes.
  constexpr int Section(Entry pass) const { return 2 * (pass.span - firstRadix); }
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
    const int radix = NextRadix<T>(order, bits);
    plan.passes[plan.count] = {radix, 1 << bits};
    bits += OrderOf(radix);
    plan.inBlock += bits < order && PointCount(bits) <= kBlockPoints<T>;
  }
  return plan;
}

template <class T>
inline constexpr int kMinPassOrder = kIsSingle<T> ? 6 : 7;

// By order; empty below kMinPassOrder.
template <class T>
inline constexpr auto kPassPlans = [] {
  std::array<PassPlan, Precision<T>::kMaxInCacheOrder + 1> plans;
  for (size_t order = kMinPassOrder<T>; order < plans.size(); ++order) plans[order] = MakePassPlan<T>(order);
  return plans;
}();

}  // namespace vek::fft

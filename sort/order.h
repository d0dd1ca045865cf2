// The comparisons of a sort in its order, of elements or, lane by lane, of vectors.
#pragma once

#include "simd/vec.h"
#include "sort/arrays.h"

namespace vek::sort {

template <Order kOrder>
struct InOrder {
  template <class W>
  VEK_INLINE static auto Before(W a, W b) {
    if constexpr (kOrder == Order::kAscending) return a < b;
    return b < a;
  }

  // Written as two selections on the same comparison, which the compiler turns into a minimum and a maximum.
  template <class T>
  VEK_INLINE static void CompareExchange(T& a, T& b) {
    const T first = Before(b, a) ? b : a;
    b = Before(b, a) ? a : b;
    a = first;
  }
};

}  // namespace vek::sort

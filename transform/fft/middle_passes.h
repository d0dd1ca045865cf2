// The passes between the first and the last of an in-cache transform, which work in place.
#pragma once

#include "transform/fft/passes.h"

namespace vek::fft {

// One of them, over count points. With the span a constant, one pointer reaches every leg.
template <Direction kDir, int kRadix, int kSpan, class T>
VEK_INLINE void MiddlePass(Runs<T> data, ptrdiff_t count, const T* section) {
  if constexpr (kSpan < kRunLength<T>) {
    Span4Pass<kDir>(data, count, section);
  } else {
    Pass<kDir, kRadix>(data, count, kSpan, section, kKernelForm<T>);
  }
}

// Those from `first` to before `end` in the plan of an order.
template <Direction kDir, class T>
void MiddlePasses(int order, int first, int end, Runs<T> data, ptrdiff_t count, const T* twiddles);

}  // namespace vek::fft

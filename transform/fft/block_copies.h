// Moving `cols` points of each of `rows` rows between an array and a dense block of runs.
#pragma once

#include "transform/fft/layouts.h"

namespace vek::fft {

// Viewed as Runs, an array is copied unchanged, whatever it holds.
template <class Layout, class T>
VEK_INLINE void FftBlockGather(Layout array, Runs<T> block, ptrdiff_t stride, int rows, int cols) {
  for (int row = 0; row < rows; ++row, block = block + cols)
    for (int col = 0; col < cols; col += kRunLength<T>) block.Store(col, (array + row * stride).Load(col));
}

template <class Layout, class T>
VEK_INLINE void FftBlockScatter(Layout array, Runs<T> block, ptrdiff_t stride, int rows, int cols) {
  for (int row = 0; row < rows; ++row, block = block + cols)
    for (int col = 0; col < cols; col += kRunLength<T>) (array + row * stride).Store(col, block.Load(col));
}

}  // namespace vek::fft

// The straight-line transforms of 1 to 16 points, by length. They need no plan and no alignment, and may run in place.
#pragma once

#include <array>

#include "simd/element.h"
#include "transform/dft/plan.h"
#include "transform/fft/direction.h"

namespace vek {

// Entry n - 1 is the kernel of n points. A scaled kernel multiplies by its last argument somewhere on the way, so it
// may round differently from a product taken afterwards.
template <class T, class... Arrays>
struct DftSmallKernelTable {
  std::array<void (*)(Arrays...), kMaxSmallDftLength> unscaled;
  std::array<void (*)(Arrays..., T), kMaxSmallDftLength> scaled;
};

// (src, dst)
template <class T>
using DftSmallComplexTable = DftSmallKernelTable<T, const Complex<T>*, Complex<T>*>;
// (srcRe, srcIm, dstRe, dstIm)
template <class T>
using DftSmallSplitTable = DftSmallKernelTable<T, const T*, const T*, T*, T*>;
// (src, dst), with the spectrum in Perm order.
template <class T>
using DftSmallRealTable = DftSmallKernelTable<T, const T*, T*>;

template <class T, Direction kDir>
struct DftSmallKernelTables {
  static const DftSmallComplexTable<T> kComplex;
  static const DftSmallSplitTable<T> kSplit;
  static const DftSmallRealTable<T> kReal;
};

extern template struct DftSmallKernelTables<float, kForward>;
extern template struct DftSmallKernelTables<float, kInverse>;
extern template struct DftSmallKernelTables<double, kForward>;
extern template struct DftSmallKernelTables<double, kInverse>;

}  // namespace vek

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

template <class T, Direction kDir>
struct DftSmallKernelTables {
  // (src, dst)
  static const DftSmallKernelTable<T, const Complex<T>*, Complex<T>*> kComplex;
  // (srcRe, srcIm, dstRe, dstIm)
  static const DftSmallKernelTable<T, const T*, const T*, T*, T*> kSplit;
  // (src, dst), with the spectrum in Perm order.
  static const DftSmallKernelTable<T, const T*, T*> kReal;
};

extern template struct DftSmallKernelTables<float, kForward>;
extern template struct DftSmallKernelTables<float, kInverse>;
extern template struct DftSmallKernelTables<double, kForward>;
extern template struct DftSmallKernelTables<double, kInverse>;

}  // namespace vek

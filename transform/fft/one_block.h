// An interleaved transform of one block or less is so short that working out its strides would take up to a quarter of
// its time. So each of these orders has a routine of its own, in which they are constants.
#pragma once

#include <array>
#include <cstdint>

#include "transform/fft/layouts.h"
#include "transform/fft/pass_plan.h"

namespace vek::fft {

template <class T, Direction kDir>
struct OneBlockKernels {
  using Kernel = void(Interleaved<const T> src, Runs<T> target, Interleaved<T> dst, const T* twiddles,
                      const uint32_t* bitRev);

  // From kMinPassOrder on.
  static constexpr int kCount = OrderOf(kBlockPoints<T>) - kMinPassOrder<T> + 1;
  static const std::array<Kernel*, kCount> kByOrder;
};

extern template struct OneBlockKernels<float, kForward>;
extern template struct OneBlockKernels<float, kInverse>;
extern template struct OneBlockKernels<double, kForward>;
extern template struct OneBlockKernels<double, kInverse>;

}  // namespace vek::fft

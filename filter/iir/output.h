// The last stage of a filter whose data are narrower than its taps.
#pragma once

#include <algorithm>
#include <limits>

#include "filter/iir/samples.h"

namespace vek::iir {

// Converts outputs from the taps' type T and stores them: integers scaled by 2^-scaleFactor and saturated, everything
// rounded in the caller's mode.
template <class T, class Data>
class Output {
 public:
  Output(Data* dst, int scaleFactor) : dst_(dst), scale_(Scale(scaleFactor)) {}

  template <int kCount>
  VEK_INLINE void Store(ptrdiff_t index, Samples<T, kCount> y) const {
    StoreFront<kCount * sizeof(Data)>(dst_ + index, Convert(y.v));
  }

 private:
  using Real = Part<T>;
  using Narrow = Part<Data>;

  // Built in the exponent field. At its ends the factor already makes every output zero, or saturates it.
  static Real Scale(int scaleFactor) {
    constexpr int kBias = std::numeric_limits<Real>::max_exponent - 1;
    const simd::Unsigned<Real> exponent = kBias - std::clamp(scaleFactor, -kBias, kBias);
    return simd::As<Real>(exponent << (std::numeric_limits<Real>::digits - 1));
  }

  template <class V>
  VEK_INLINE auto Convert(V y) const {
    using namespace simd;
    if constexpr (std::same_as<V, Vec<double, 2>>) {
      return Convert(Join(y, y));
    } else if constexpr (std::floating_point<Narrow>) {
      return simd::Convert<Narrow>(y);
    } else if constexpr (std::same_as<Real, float>) {
      // A NaN passes this limit, and ends as the lowest value like everything far below it.
      return simd::Narrow<Narrow>(RoundToInt32(Min(Splat<V>(kHighest<Narrow>), y * scale_)));
    } else {
      // A NaN takes the upper limit.
      const auto rounded = RoundToInt32(Max(Min(y * scale_, Splat<V>(kHighest<Narrow>)), Splat<V>(kLowest<Narrow>)));
      if constexpr (std::same_as<Narrow, int32_t>) return rounded;
      if constexpr (std::same_as<Narrow, int16_t>) return simd::Narrow<Narrow>(rounded);
    }
  }

  Data* dst_;
  Real scale_;
};

// Data of the taps' type are computed in their destination, which leaves this stage nothing to do.
template <class T>
class Output<T, T> {
 public:
  Output() = default;
  Output(T*, int) {}

  template <int kCount>
  void Store(ptrdiff_t, Samples<T, kCount>) const {}
};

}  // namespace vek::iir

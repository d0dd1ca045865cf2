// The backends for one contiguous transform, one for each kind. They take any length that an engine can plan: a power
// of two goes to the FFT, and any other to the DFT.
//
// A commit leaves the arenas' cursors at its plan, which must therefore be the last thing in them.
#pragma once

#include <cstdint>
#include <type_traits>

#include "simd/element.h"
#include "transform/descriptor.h"
#include "transform/dft/plan.h"
#include "transform/fft/direction.h"
#include "transform/fft/plan.h"
#include "transform/fft/real_format.h"

namespace vek {

enum TransformKind : uint32_t { KindComplex32 = 1, KindSplit32, KindReal32, KindComplex64, KindSplit64, KindReal64 };

// A precision, float or double, and a layout of the data.
template <class T, FftKind kLayoutOfData>
struct Kind {
  static constexpr FftKind kLayout = kLayoutOfData;
  static constexpr bool kSplit = kLayout == FftKind::kSplit, kReal = kLayout == FftKind::kReal;
  static constexpr TransformKind kTag = static_cast<TransformKind>(
      (kPrecisionOf<T> == PrecisionSingle ? KindComplex32 : KindComplex64) + static_cast<uint32_t>(kLayout));

  using Real = T;
  using Element = std::conditional_t<kSplit || kReal, T, Complex<T>>;

  template <class Plan>
  using Driver = std::conditional_t<kSplit, VekResult (*)(const T*, const T*, T*, T*, const Plan*, uint8_t*),
                                    VekResult (*)(const Element*, Element*, const Plan*, uint8_t*)>;
};

using Complex32 = Kind<float, FftKind::kComplex>;
using Split32 = Kind<float, FftKind::kSplit>;
using Real32 = Kind<float, FftKind::kReal>;
using Complex64 = Kind<double, FftKind::kComplex>;
using Split64 = Kind<double, FftKind::kSplit>;
using Real64 = Kind<double, FftKind::kReal>;

// A plan and the drivers that run it: all null, or none.
template <class K, class Plan>
struct Engine {
  const Plan* plan;
  typename K::template Driver<Plan> drivers[K::kReal ? 3 : 1][2];  // By RealFormat, and by Direction.

  // The complex kinds ignore the format.
  VekResult Run(Direction direction, RealFormat format, uint8_t* work, auto*... arrays) const {
    return drivers[K::kReal ? static_cast<int>(format) : 0][static_cast<int>(direction)](arrays..., plan, work);
  }
};

// The backend's record. The exports know it by its tag, and then go straight to a driver.
template <class K>
struct TransformHandles {
  TransformKind kind;
  Engine<K, FftPlan<typename K::Real>> fft;
  Engine<K, DftPlan<typename K::Real>> dft;

  VekResult Run(Direction direction, RealFormat format, uint8_t* work, auto*... arrays) const {
    return fft.plan ? fft.Run(direction, format, work, arrays...) : dft.Run(direction, format, work, arrays...);
  }
};

constexpr PackedFormat PackedFormatOf(RealFormat format) {
  return static_cast<PackedFormat>(PackedCcs + static_cast<uint32_t>(format));
}

// DescCreate for one dimension of kind K, with that kind's backends. It leaves `storage` to the caller.
template <class K>
DescriptorStatus DescCreateOfKind(TransformDescriptor** out, int64_t length, const DescriptorArenas* arenas);

}  // namespace vek

// The level kernels that run an engine plan, which is unscaled, and then apply the level's scale. T is float or double.
#pragma once

#include <cstdint>
#include <optional>

#include "arith/mul_float.h"
#include "simd/element.h"
#include "transform/fft/real_format.h"
#include "transform/multidim/level.h"

namespace vek::multidim {

// What the src and the dst of a split kernel point to.
template <class T>
struct SplitArrays {
  T *re, *im;
};

template <class T>
LevelKernel ComplexLevelKernel(Direction direction);
template <class T>
LevelKernel SplitLevelKernel(Direction direction);
template <class T>
LevelKernel RealLevelKernel(Direction direction, RealFormat format);

constexpr std::optional<RealFormat> RealFormatOfCode(uint64_t code) {
  if (code < PackedCcs || code > PackedPerm) return std::nullopt;
  return static_cast<RealFormat>(code - PackedCcs);
}

// The format of the lines of a real transform. A line of the complex half spectrum is in CCS order.
inline std::optional<RealFormat> PlannedFormat(const TransformLevel& level) {
  return IsPacked(level) ? RealFormatOfCode(level.options.packedFormat) : RealFormat::kCcs;
}

// Multiplies real or complex elements by a real factor, unless that is exactly 1.
template <class E>
void LevelScale(int64_t count, Part<E> factor, E* data) {
  if (factor != 1) MulCInPlace(factor, AsParts(data), count * kParts<E>);
}

}  // namespace vek::multidim

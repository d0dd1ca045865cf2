// A transform of several dimensions is a chain of levels, one descriptor for each dimension. Level 0, the top, is the
// caller's descriptor.
#pragma once

#include <type_traits>

#include "transform/descriptor.h"
#include "transform/fft/direction.h"

namespace vek::multidim {

using TransformLevel = TransformDescriptor;

// The level's slot for its complex kernel. T is float or double.
template <class T>
auto& ComplexKernelOf(auto& level, Direction direction) {
  if constexpr (std::is_same_v<T, float>) return direction == kForward ? level.fwdKernel32 : level.invKernel32;
  if constexpr (std::is_same_v<T, double>) return direction == kForward ? level.fwdKernel64 : level.invKernel64;
}

template <class T>
T ScaleOf(const TransformLevel& level, Direction direction) {
  if constexpr (std::is_same_v<T, float>) return direction == kForward ? level.levelFwdScale32 : level.levelInvScale32;
  if constexpr (std::is_same_v<T, double>) return direction == kForward ? level.levelFwdScale : level.levelInvScale;
}

inline bool IsInPlace(const TransformLevel& level) { return level.options.placement == PlacementInPlace; }
inline bool IsSplit(const TransformLevel& level) { return level.options.storage == StorageSplit; }
inline bool IsPacked(const TransformLevel& level) { return level.options.spectrumStorage == SpectrumPacked; }

inline bool HasUnitStrides(const TransformLevel& level) { return level.inStride == 1 && level.outStride == 1; }

// Whether one kernel call does all the work.
inline bool IsSingleLine(const TransformLevel& top) {
  return (top.flags & kFlagOneDimension) && top.transformCount == 1 && HasUnitStrides(top);
}

inline const TransformLevel& LastLevel(const TransformLevel& top) {
  const TransformLevel* level = &top;
  while (level->nextLevel) level = level->nextLevel;
  return *level;
}

}  // namespace vek::multidim

// The data of one transform, and sweeps over its dimensions, of which there may be any number.
#pragma once

#include <cstdint>

#include "transform/multidim/passes.h"

namespace vek::multidim {

// A layout gives each level's stride.
using Layout = int64_t (*)(const TransformLevel&);

inline int64_t InputLayout(const TransformLevel& level) { return level.inStride; }
inline int64_t OutputLayout(const TransformLevel& level) { return level.outStride; }

// A half spectrum without gaps, and the real data whose rows have room for it.
inline int64_t DenseHalfLayout(const TransformLevel& level) {
  return level.levelIndex == 0 ? 1 : level.halfRunProduct / level.length;
}
inline int64_t PaddedRealLayout(const TransformLevel& level) {
  return level.levelIndex == 0 ? 1 : 2 * DenseHalfLayout(level);
}

template <class E>
struct Volume {
  E* data;
  Layout stride;

  Volume Moved(int64_t offset) const { return {data + offset, stride}; }
  Volume<const E> ReadOnly() const { return {data, stride}; }

  // The lines of `length` elements along one level that start along another.
  Lines<E> Along(const TransformLevel& level, int64_t length, const TransformLevel& across) const {
    return {data, length, stride(level), stride(across)};
  }
};

// One compute call of a descriptor whose reals are T.
template <class T>
struct Call {
  const TransformLevel& top;
  Direction direction;
  uint8_t* work;
  WorkArena arena;

  LineKernel Kernel(LevelKernel function, const TransformLevel& level) const { return {function, &level, work, arena}; }
  LineKernel ComplexKernel(const TransformLevel& level) const {
    return Kernel(ComplexKernelOf<T>(level, direction), level);
  }
  LineKernel RealKernel(const TransformLevel& level) const {
    return Kernel(direction == kForward ? level.realFwdKernel : level.realInvKernel, level);
  }
};

// The levels from index `lowest` to `highest`, but for one.
struct LevelRange {
  int64_t lowest;
  const TransformLevel* highest;
  const TransformLevel* skipped = nullptr;
};

// Calls body(src, dst) at each combination of the levels' indices, the lowest varying fastest, until one fails.
template <class In, class Out>
DescriptorStatus Sweep(LevelRange range, Volume<In> src, Volume<Out> dst, const auto& body) {
  const TransformLevel* const level = range.highest;
  if (!level || level->levelIndex < range.lowest) return body(src, dst);
  range.highest = level->parentLevel;
  if (level == range.skipped) return Sweep(range, src, dst, body);
  const int64_t inStride = src.stride(*level), outStride = dst.stride(*level);
  return ForEach(level->length,
                 [&](int64_t i) { return Sweep(range, src.Moved(i * inStride), dst.Moved(i * outStride), body); });
}

// Calls body(src, dst) for each plane of the first two dimensions.
template <class In, class Out>
DescriptorStatus ForEachPlane(const TransformLevel& top, Volume<In> src, Volume<Out> dst, const auto& body) {
  return Sweep({2, &LastLevel(top)}, src, dst, body);
}

// The first `levels` levels, taken as one run of `columns` positions at level 0's stride.
struct ColumnRun {
  int64_t levels, columns;
};

// Transforms all the complex lines along a further level, a run of columns at a time.
template <class T>
DescriptorStatus DimensionPass(const Call<T>& call, const TransformLevel& level, Volume<const Complex<T>> src,
                               Volume<Complex<T>> dst, ColumnRun run, int width) {
  return Sweep({run.levels, &LastLevel(level), &level}, src, dst, [&](auto from, auto to) {
    return BlockPass(call.ComplexKernel(level), from.Along(level, level.length, call.top),
                     to.Along(level, level.length, call.top), run.columns, ColumnBlocks<T>(width));
  });
}

}  // namespace vek::multidim

// Running one level's kernel, which takes only contiguous data, over many lines of a strided array.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "transform/multidim/copy/line_copy.h"
#include "transform/multidim/level.h"
#include "transform/multidim/work_arena.h"

namespace vek::multidim {

// A level's kernel, with the memory for running it.
struct LineKernel {
  LevelKernel function;
  const TransformLevel* level;
  uint8_t* work;
  WorkArena arena;

  DescriptorStatus operator()(const void* src, void* dst) const { return function(src, dst, level, work); }
};

// Element i of line j is data[i·stride + j·distance].
template <class E>
struct Lines {
  using Element = std::remove_const_t<E>;

  E* data;
  int64_t length, stride, distance = 0;

  E* Line(int64_t j) const { return data + j * distance; }

  void Gather(int64_t first, int64_t count, Element* buffer, int64_t pitch) const {
    StridedGather<Element>(length, count, buffer, pitch, Line(first), stride, distance);
  }
  void Scatter(int64_t first, int64_t count, const Element* buffer, int64_t pitch) const {
    StridedScatter<Element>(length, count, buffer, pitch, Line(first), stride, distance);
  }
};

// How the lines after the last full block are taken.
enum class Remainder { kHalving, kOneBlock, kSingly };

// What a kernel's failure does to the rest of its block. Only kWriteBack scatters that block.
enum class OnFailure {
  kStop,
  kFinishBlock,  // The first status is reported.
  kCombine,      // The statuses are joined by OR.
  kWriteBack,
};

// The lines in a full block: it takes two cache lines of each row of adjacent complex lines, or one of real lines.
template <class T>
inline constexpr int kBlockWidth = 64 / sizeof(T);

struct Blocking {
  int64_t width;
  Remainder remainder = Remainder::kHalving;
  OnFailure onFailure = OnFailure::kStop;
  int lineAlignment = 1;  // In the scratch, in bytes.
};

// The blocking of the passes over complex columns.
template <class T>
constexpr Blocking ColumnBlocks(int width = kBlockWidth<T>) {
  return {width, Remainder::kHalving, std::is_same_v<T, double> ? OnFailure::kFinishBlock : OnFailure::kStop};
}

// Calls body(i) for i from 0 to count - 1, until one fails.
DescriptorStatus ForEach(int64_t count, const auto& body) {
  for (int64_t i = 0; i < count; ++i)
    if (DescriptorStatus status = body(i)) return status;
  return DescOk;
}

// Calls body(first, width) for the blocks of count lines, until one fails.
DescriptorStatus ForEachBlock(int64_t count, Blocking blocking, const auto& body) {
  for (int64_t first = 0, width = blocking.width; first < count; first += width) {
    while (width > count - first)
      width = blocking.remainder == Remainder::kHalving  ? width / 2
              : blocking.remainder == Remainder::kSingly ? 1
                                                         : count - first;
    if (DescriptorStatus status = body(first, width)) return status;
  }
  return DescOk;
}

constexpr DescriptorStatus Combined(DescriptorStatus a, DescriptorStatus b) {
  return DescriptorStatus{uint32_t{a} | b};
}

// Transforms count contiguous lines in place.
template <class E>
DescriptorStatus RunBlock(const LineKernel& kernel, E* lines, int64_t pitch, int64_t count, OnFailure onFailure) {
  DescriptorStatus result = DescOk;
  for (int64_t j = 0; j < count; ++j) {
    const DescriptorStatus status = kernel(lines + j * pitch, lines + j * pitch);
    if (status && onFailure == OnFailure::kStop) return status;
    if (!result || onFailure == OnFailure::kCombine) result = Combined(result, status);
  }
  return result;
}

// The bytes from one scratch line to the next. At a multiple of a large power of two the lines of a block would compete
// for the same sets of the cache, so there they are one cache line further apart.
constexpr int64_t ScratchPitch(int64_t lineBytes, int64_t alignment) {
  constexpr int kCrowdedPitch = 1024;
  const int64_t pitch = RoundUp(lineBytes, alignment);
  return pitch % kCrowdedPitch ? pitch : pitch + kRecordAlignment;
}

// Block by block: gathers lines into scratch, transforms them there, and scatters them. Src and Dst are like Lines,
// and may differ in their elements and lengths.
template <class Src, class Dst>
DescriptorStatus BlockPass(LineKernel kernel, Src src, Dst dst, int64_t count, Blocking blocking) {
  using In = typename Src::Element;
  using Out = typename Dst::Element;
  constexpr int64_t kIn = sizeof(In), kOut = sizeof(Out);
  if (count < 1) return DescOk;

  const int64_t pitch = ScratchPitch(std::max(src.length * kIn, dst.length * kOut),
                                     std::max<int64_t>({kIn, kOut, blocking.lineAlignment}));
  uint8_t* const scratch = kernel.arena.Take<uint8_t>(std::min(blocking.width, count) * pitch);
  if (!scratch) return DescNoMemory;

  return ForEachBlock(count, blocking, [&](int64_t first, int64_t width) {
    src.Gather(first, width, reinterpret_cast<In*>(scratch), pitch / kIn);
    const DescriptorStatus status = RunBlock(kernel, scratch, pitch, width, blocking.onFailure);
    if (!status || blocking.onFailure == OnFailure::kWriteBack)
      dst.Scatter(first, width, reinterpret_cast<Out*>(scratch), pitch / kOut);
    return status;
  });
}

// Line by line, and without a copy on a side whose stride is 1. A line of dst is its source or lies apart from it.
template <class In, class Out>
DescriptorStatus LinePass(LineKernel kernel, Lines<In> src, Lines<Out> dst, int64_t count,
                          OnFailure onFailure = OnFailure::kStop) {
  using Gathered = typename Lines<In>::Element;
  const int64_t inBytes = src.length * sizeof(In), outBytes = dst.length * sizeof(Out);
  const bool gather = src.stride != 1, scatter = dst.stride != 1;

  // The destination line serves as scratch, if the source fits it.
  void* scratch = nullptr;
  if (scatter || (gather && inBytes > outBytes)) {
    scratch = kernel.arena.Take<uint8_t>(std::max(inBytes, outBytes));
    if (!scratch) return DescNoMemory;
  }

  return ForEach(count, [&](int64_t j) {
    void* const line = scratch ? scratch : dst.Line(j);
    if (gather) src.Gather(j, 1, static_cast<Gathered*>(line), 0);
    const DescriptorStatus status =
        kernel(gather ? line : static_cast<const void*>(src.Line(j)), scatter ? line : dst.Line(j));
    if (scatter && (!status || onFailure == OnFailure::kWriteBack)) dst.Scatter(j, 1, static_cast<Out*>(line), 0);
    return status;
  });
}

}  // namespace vek::multidim

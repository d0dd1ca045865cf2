// The dimensions of a transform.
#pragma once

#include <cstdint>
#include <span>

#include "transform/arena.h"
#include "transform/status.h"

namespace vek {

// One dimension, in elements. A batch is described the same way: its count, and the distances between its transforms.
struct DimTriple {
  int64_t length, inStride, outStride;

  friend bool operator==(const DimTriple&, const DimTriple&) = default;
};

struct DimArray {
  int32_t count = 0;
  DimTriple* items = nullptr;

  std::span<DimTriple> Triples() const { return {items, static_cast<size_t>(count)}; }
};

// Gives the array count triples from the arena `spec`. The size pass only counts them: there the array must point to
// storage of the caller's already.
DescriptorStatus DimArrayAlloc(DimArray* array, int32_t count, const DescriptorArenas* arenas);

enum DimCopyOptions : uint32_t { DimCopyWhole = 0, DimCopyInStrideToBoth = 1 };

// Makes dst equal to src, with new storage if it is the shorter. When that fails, and in the size pass, which only
// counts the new storage, a shorter dst stays as it was.
DescriptorStatus DimArrayCopy(DimArray* dst, const DimArray& src, DimCopyOptions options,
                              const DescriptorArenas* arenas);

// Forgets the triples, and keeps their count.
inline void DimArrayRelease(DimArray* array) {
  if (array) array->items = nullptr;
}

}  // namespace vek

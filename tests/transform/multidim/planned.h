// A descriptor of the multi-dimensional backend, in exactly the memory that its size pass counted.
#pragma once

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "tests/transform/setup_memory.h"
#include "transform/multidim/commit.h"
#include "transform/multidim/level.h"

namespace vek::test {

using Lengths = std::vector<int64_t>;
using Configure = std::function<void(TransformDescriptor&)>;

// Ends in null. With a single entry, a refusal by this backend is the result of the commit, as
// there is no other backend to try.
template <class K>
inline constexpr const BackendMethods* kOnlyMultiDim[] = {&multidim::kMultiDimMethods<K>, nullptr};

template <class K>
DescriptorStatus CreateAndCommit(TransformDescriptor** desc, const Lengths& lengths, const Configure& configure,
                                 const DescriptorArenas* arenas) {
  EXPECT_EQ(DescCreate(desc, kPrecisionOf<typename K::Real>, K::kReal ? DomainReal : DomainComplex, lengths.size(),
                       lengths.data(), arenas),
            DescOk);
  (*desc)->backendList = kOnlyMultiDim<K>;
  if (K::kSplit) (*desc)->options.storage = StorageSplit;
  // An empty std::function would throw when called. It runs after the storage is set and before
  // the commit, so it can override any option.
  if (configure) configure(**desc);
  return DescCommit(*desc);
}

template <class K>
struct SizePassOf {
  CountingArenas arenas;
  ScratchDescriptor<10> desc;
  DescriptorStatus status;

  explicit SizePassOf(const Lengths& lengths, const Configure& configure = {}) {
    TransformDescriptor* scratch = &desc;
    status = CreateAndCommit<K>(&scratch, lengths, configure, &arenas);
  }
};

// Members are initialised in the order of declaration: the size pass must come first, because
// memory and work take their sizes from its cursors.
template <class K>
struct Planned {
  SizePassOf<K> sizes;
  SetupMemory memory{sizes.arenas.specCount.cursor, sizes.arenas.initCount.cursor};
  GuardedBytes work{sizes.arenas.workCount.cursor, kWorstAlignment};
  TransformDescriptor* desc = nullptr;

  // Configure runs once for each pass and has to make the same settings both times, or the counted
  // sizes do not fit.
  explicit Planned(const Lengths& lengths, const Configure& configure = {}) : sizes(lengths, configure) {
    EXPECT_EQ(sizes.status, DescOk);
    EXPECT_EQ(CreateAndCommit<K>(&desc, lengths, configure, &memory), DescOk);
    // The commit must use up the counted bytes exactly, neither more nor fewer.
    EXPECT_EQ(memory.Taken(), static_cast<int64_t>(memory.specBytes.size()));
  }

  // Interleaved data passes input, output and, if real, a pointer to the format code. Split data
  // passes four arrays, real before imaginary.
  DescriptorStatus Compute(Direction direction, void* arg1, void* arg2, void* arg3 = nullptr, void* arg4 = nullptr) {
    return (direction == kForward ? desc->fwdCompute : desc->invCompute)(desc, arg1, arg2, arg3, arg4, work.data());
  }
};

inline void OutOfPlace(TransformDescriptor& desc) { desc.options.placement = PlacementOutOfPlace; }

}  // namespace vek::test

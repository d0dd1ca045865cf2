// Descriptors in guarded memory, for the tests that go beneath the exports.
#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "tests/support/guarded.h"
#include "transform/descriptor_methods.h"

namespace vek::test {

// The arenas of a build pass. The arena `spec` begins where that of a setup record does.
struct SetupMemory : DescriptorArenas {
  GuardedBytes specBytes, initBytes;
  Arena specArena = Arena::Over(specBytes.data()), initArena = Arena::Over(initBytes.data());

  explicit SetupMemory(size_t specSize = 1 << 16, size_t initSize = 1 << 16)
      : DescriptorArenas{&specArena, &initArena, nullptr, BuildPass},
        specBytes(specSize, AtOffset(16)),
        initBytes(initSize, kWorstAlignment) {}

  int64_t Taken() const { return specArena.Next() - specBytes.data(); }

  // Single precision and complex, with no backends.
  TransformDescriptor* Create(std::vector<int64_t> lengths) {
    TransformDescriptor* desc = nullptr;
    EXPECT_EQ(DescCreate(&desc, PrecisionSingle, DomainComplex, lengths.size(), lengths.data(), this), DescOk);
    return desc;
  }
};

}  // namespace vek::test

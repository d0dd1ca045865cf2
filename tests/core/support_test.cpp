/*
 * Checks the library's support functions: the version record, the allocators of each type in their
 * int and 64-bit forms, and queries about alignment, CPU features and cache size. One template
 * puts every pair of allocators through the same cases, from ordinary blocks to sizes that
 * overflow.
 */
#include "veks/support.h"

#include <malloc.h>

#include <climits>

#include <gtest/gtest.h>

#include "simd/memory.h"
#include "vekcore.h"

namespace vek::test {
namespace {

TEST(Version, NumbersAndTextsAgree) {
  const VekVersionInfo& v = *veksGetLibVersion();
  char text[64];
  snprintf(text, sizeof text, "%d.%d.%d (r0x%x)", v.majorVersion, v.minorVersion, v.updateNumber, v.revision);
  EXPECT_STREQ(v.versionText, text);
  EXPECT_STREQ(v.versionText, "2020.0.1 (r0x35c5ec66)");
  EXPECT_EQ(v.productName, "vekSP AVX2 (" + std::string(v.targetCode) + ")");
}

template <class T>
void CheckAllocators(T* (*allocate)(int), T* (*allocateLarge)(int64_t)) {
  for (T* block : {allocate(1000), allocateLarge(1000)}) {
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(simd::IsAligned(block, 64));
    // malloc_usable_size accepts only a pointer that malloc's family returned, so the allocators
    // must hand out the start of the heap block itself.
    EXPECT_GE(malloc_usable_size(block), 1000 * sizeof(T));
    veksFree(block);
  }
  for (int len : {0, -5}) EXPECT_TRUE(!allocate(len) && !allocateLarge(len));
  // The first count whose bytes pass the limit: for 4-byte elements 2^29, or 2^31 bytes. With
  // one-byte elements no count can pass it.
  if constexpr (sizeof(T) > 1) {
    EXPECT_EQ(allocate(INT_MAX / sizeof(T) + 1), nullptr);
    EXPECT_EQ(allocateLarge(INT64_MAX / sizeof(T) + 1), nullptr);
  }
  // For 4-byte elements this is 2^62 + 1, whose 2^64 + 4 bytes wrap to 4. For 2-byte elements the
  // count itself would not fit int64_t.
  if constexpr (sizeof(T) > 2) {
    EXPECT_EQ(allocateLarge(UINT64_MAX / sizeof(T) + 2), nullptr);  // Wraps to one element.
  }
}

TEST(Malloc, EveryType) {
  CheckAllocators(veksMalloc_8u, veksMalloc_8u_L);
  CheckAllocators(veksMalloc_8s, veksMalloc_8s_L);
  CheckAllocators(veksMalloc_8sc, veksMalloc_8sc_L);
  CheckAllocators(veksMalloc_16u, veksMalloc_16u_L);
  CheckAllocators(veksMalloc_16s, veksMalloc_16s_L);
  CheckAllocators(veksMalloc_16sc, veksMalloc_16sc_L);
  CheckAllocators(veksMalloc_32u, veksMalloc_32u_L);
  CheckAllocators(veksMalloc_32s, veksMalloc_32s_L);
  CheckAllocators(veksMalloc_32sc, veksMalloc_32sc_L);
  CheckAllocators(veksMalloc_32f, veksMalloc_32f_L);
  CheckAllocators(veksMalloc_32fc, veksMalloc_32fc_L);
  CheckAllocators(veksMalloc_64s, veksMalloc_64s_L);
  CheckAllocators(veksMalloc_64sc, veksMalloc_64sc_L);
  CheckAllocators(veksMalloc_64f, veksMalloc_64f_L);
  CheckAllocators(veksMalloc_64fc, veksMalloc_64fc_L);
  veksFree(nullptr);
}

TEST(Vekcore, Queries) {
  alignas(64) char block[128];
  EXPECT_EQ(vekAlignPtr(block, 64), block);
  EXPECT_EQ(vekAlignPtr(block + 1, 32), block + 32);
  // This needs a processor with F16C; elsewhere the test fails.
  EXPECT_NE(ownGetFeature(VEK_FEATURE_F16C), 0);
  EXPECT_EQ(ownGetFeature(1), 0);
  // Starting from 0 lets the test pass where the size cannot be told, provided the failed call
  // leaves no positive size.
  int cache = 0;
  const bool known = vekGetMaxCacheSizeB(&cache) == 0;
  EXPECT_EQ(known, cache > 0);
}

}  // namespace
}  // namespace vek::test

// Every transform runs on the least stack that a thread may have, or the fast path's where it takes that, within the
// depth that the README gives, and gives there what it gives on the main thread.
#include "tests/support/small_stack.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/guarded.h"
#include "tests/support/values.h"
#include "tests/transform/exported_kinds.h"

namespace vek::test {
namespace {

// Arrays of any layout of `size` points, filled with values of the kind's precision.
std::vector<std::vector<uint8_t>> Arrays(const ExportedKind& kind, int points, int count) {
  const size_t bytes = 16 * (points + 2);
  std::vector<std::vector<uint8_t>> arrays(count, std::vector<uint8_t>(bytes));
  for (int i = 0; i < count; ++i) {
    if (kind.isSingle) {
      const auto values = Noise<float>(bytes / sizeof(float), i + 1);
      std::memcpy(arrays[i].data(), values.data(), bytes);
    } else {
      const auto values = Noise<double>(bytes / sizeof(double), i + 1);
      std::memcpy(arrays[i].data(), values.data(), bytes);
    }
  }
  return arrays;
}

// Run on a thread of `stack` bytes, `lower` down it, or on this one where that is 0. The depth of the thread's call
// goes to `deepest`.
std::vector<std::vector<uint8_t>> Transformed(const ExportedKind& kind, const Export& transform, int points,
                                              const void* setup, uint8_t* work, size_t stack, Deepest& deepest,
                                              size_t lower = 0) {
  auto arrays = Arrays(kind, points, transform.arrayCount);
  std::vector<void*> pointers;
  for (auto& array : arrays) pointers.push_back(array.data());
  VekResult result = vekResultBadArgument;
  const auto call = [&] { result = transform.call(pointers.data(), setup, work); };
  if (stack)
    deepest.Take(OnStackOf(stack, call, lower), kind.name + " " + transform.name + " of " + std::to_string(points));
  else
    call();
  EXPECT_EQ(result, vekResultOk) << kind.name << " " << transform.name << " of " << points;
  return arrays;
}

TEST(SmallStack, EveryTransformRunsOnIt) {
  Deepest fast, other, unused;
  for (const ExportedKind& kind : ExportedKinds()) {
    const std::vector<int> sizes = kind.isFft ? std::vector<int>{0, 1, 5, 7, 8, 9, 10, 11, 12}
                                              : std::vector<int>{7, 128, 256, 512, 1000, 1009, 1024, 2048};
    for (int size : sizes) {
      const int points = kind.isFft ? 1 << size : size;
      int spec = 0, init = 0, work = 0;
      ASSERT_EQ(kind.getSize(size, vekFftScaleNone, vekHintDefault, &spec, &init, &work), vekResultOk);
      const GuardedBytes specMem(spec, kWorstAlignment), initMem(init + 1, kWorstAlignment),
          workMem(work + 1, kWorstAlignment);
      void* setup = nullptr;
      ASSERT_EQ(kind.init(&setup, size, vekFftScaleNone, specMem.data(), initMem.data()), vekResultOk);
      // The fast path's matrix is aligned to a page, so where the caller's frame lies on its page moves the frames
      // below: those calls run from every 256th byte of one.
      const bool onFastPath = (kind.name == "FFT C_32fc" || kind.name == "DFT C_32fc") && FastPathLength(points);
      for (const Export& transform : kind.exports) {
        const auto onMain = Transformed(kind, transform, points, setup, workMem.data(), 0, unused);
        for (size_t lower = 0; lower < (onFastPath ? 4096 : 1); lower += 256)
          EXPECT_EQ(Transformed(kind, transform, points, setup, workMem.data(),
                                onFastPath ? kFastTransformStack : kSmallestStack, onFastPath ? fast : other, lower),
                    onMain)
              << kind.name << " " << transform.name << " of " << points << ", " << lower << " bytes lower";
      }
    }
  }
  ExpectDepthWithin("FFT and DFT of the fast path", fast, kFastTransformDepth);
  ExpectDepthWithin("the other FFTs and DFTs", other, kCallDepth);
}

}  // namespace
}  // namespace vek::test

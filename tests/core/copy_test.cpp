#include "core/copy.h"

#include <x86intrin.h>

#include <functional>

#include <gtest/gtest.h>

#include "tests/support/sweep.h"
#include "veks/copy.h"

namespace vek::test {
namespace {

TEST(Copy, EveryType) {
  const SweepOptions options{.anyByteOffset = true};
  const auto same = [](auto x) { return x; };
  const auto bits = Out([](auto got, auto want) { return SameBits(got, want); });
  SWEEP_WITH(options, veksCopy_8u, same, In(), bits, Len());
  SWEEP_WITH(options, veksCopy_16s, same, In(), bits, Len());
  SWEEP_WITH(options, veksCopy_16sc, same, In(), bits, Len());
  SWEEP_WITH(options, veksCopy_32s, same, In(), bits, Len());
  SWEEP_WITH(options, veksCopy_32sc, same, In(), bits, Len());
  SWEEP_WITH(options, veksCopy_32f, same, In(), bits, Len());
  SWEEP_WITH(options, veksCopy_32fc, same, In(), bits, Len());
  SWEEP_WITH(options, veksCopy_64s, same, In(), bits, Len());
  SWEEP_WITH(options, veksCopy_64sc, same, In(), bits, Len());
  SWEEP_WITH(options, veksCopy_64f, same, In(), bits, Len());
  SWEEP_WITH(options, veksCopy_64fc, same, In(), bits, Len());
  SWEEP_WITH(options, veksMove_8u, same, In(), bits, Len());
  SWEEP_WITH(options, veksMove_16s, same, In(), bits, Len());
  SWEEP_WITH(options, veksMove_16sc, same, In(), bits, Len());
  SWEEP_WITH(options, veksMove_32s, same, In(), bits, Len());
  SWEEP_WITH(options, veksMove_32sc, same, In(), bits, Len());
  SWEEP_WITH(options, veksMove_32f, same, In(), bits, Len());
  SWEEP_WITH(options, veksMove_32fc, same, In(), bits, Len());
  SWEEP_WITH(options, veksMove_64s, same, In(), bits, Len());
  SWEEP_WITH(options, veksMove_64sc, same, In(), bits, Len());
  SWEEP_WITH(options, veksMove_64f, same, In(), bits, Len());
  SWEEP_WITH(options, veksMove_64fc, same, In(), bits, Len());
}

// The distance between the arrays' offsets in a page chooses the backward loop or the unit of the string move.
TEST(Copy, EachSideOfItsThresholds) {
  for (int bytes : {255, 256, 16383, 16384, 16421, 32767, 32768, 32831, (4 << 20) + 1}) {
    const auto source = Generate<uint8_t>(bytes, Uniform<uint8_t>(0, 255));
    for (int distance : {0, 159, 160, 161, 162, 164}) {
      const GuardedArray<uint8_t> src(source, AtOffset(3)), dst(bytes, AtOffset(3 + distance));
      ASSERT_EQ(veksCopy_8u(src.data(), dst.data(), bytes), vekResultOk);
      ASSERT_TRUE(dst.Values() == source) << bytes << " bytes at distance " << distance;
    }
  }
}

TEST(Copy, Streaming) {
  for (int bytes : {64, 127, 128, 1000}) {
    const auto source = Generate<uint8_t>(bytes, Uniform<uint8_t>(0, 255));
    for (int offset = 0; offset < 64; ++offset) {
      const GuardedArray<uint8_t> src(source), dst(bytes, AtOffset(offset));
      CopyStreaming(reinterpret_cast<std::byte*>(src.data()), reinterpret_cast<std::byte*>(dst.data()), bytes);
      ASSERT_TRUE(SameValues(dst, source)) << bytes << " bytes at offset " << offset;
    }
  }
}

TEST(Move, OverlapsBothWays) {
  for (int bytes : {1, 127, 128, 300, 16383, 16384, 32767, 32768, 40001}) {
    for (int distance : {0, 1, 2, 8, 31, 255, 256, 257, 4096}) {
      for (auto [from, to] : {std::pair{0, distance}, std::pair{distance, 0}}) {
        auto want = Generate<uint8_t>(bytes + distance, Uniform<uint8_t>(0, 255));
        const GuardedArray<uint8_t> got(want, AtOffset(5));
        std::memmove(&want[to], &want[from], bytes);
        ASSERT_EQ(veksMove_8u(&got[from], &got[to], bytes), vekResultOk);
        ASSERT_TRUE(SameValues(got, want)) << bytes << " bytes from " << from << " to " << to;
      }
    }
  }
}

// Calls call() with the direction flag set, and returns whether it was still set afterwards.
template <class Call>
[[gnu::noinline]] bool WithDirectionFlagSet(const Call& call) {
  asm volatile("std" : : : "memory");
  call();
  const bool set = __readeflags() & 0x400;
  asm volatile("cld" : : : "memory");
  return set;
}

// The string instructions go upward whatever the caller's direction flag, and leave it set. Below each array lie as
// many bytes as it holds, which a downward copy or fill would overwrite, or read.
TEST(Copy, StringPathsIgnoreTheDirectionFlag) {
#ifdef __SANITIZE_ADDRESS__
  // The sanitizer clears the shadow of a frame by string stores that take the flag to be clear, as the calling
  // convention has it; the library's frames return under the caller's flag.
  GTEST_SKIP() << "needs a build without the address sanitizer";
#endif
  constexpr int kBytes = (2 << 20) + 64;
  auto memory = Generate<uint8_t>(6 * kBytes + 3 * 4096, Uniform<uint8_t>(0, 255));
  const auto pageAbove = [](uint8_t* p) { return p + (-std::bit_cast<uintptr_t>(p) & 4095); };
  // At page offsets 0 and 256, as a copy of this size by string moves needs.
  uint8_t* const low = pageAbove(memory.data() + kBytes);
  uint8_t* const high = pageAbove(low + 2 * kBytes) + 256;
  const struct {
    const char* name;
    uint8_t* dst;
    const uint8_t* src;
    std::function<VekResult()> call;
  } cases[] = {
      {"copy", high, low, [&] { return veksCopy_8u(low, high, kBytes); }},
      {"forward move", low, high, [&] { return veksMove_8u(high, low, kBytes); }},
      {"bytes zeroed", high, nullptr, [&] { return veksZero_8u(high, kBytes); }},
      {"floats zeroed", high, nullptr, [&] { return veksZero_32f(reinterpret_cast<float*>(high), kBytes / 4); }},
  };
  for (const auto& c : cases) {
    auto want = memory;
    uint8_t* const wanted = want.data() + (c.dst - memory.data());
    c.src ? std::copy_n(c.src, kBytes, wanted) : std::fill_n(wanted, kBytes, 0);
    VekResult result = vekResultNullPointer;
    EXPECT_TRUE(WithDirectionFlagSet([&] { result = c.call(); })) << c.name;
    EXPECT_EQ(result, vekResultOk) << c.name;
    EXPECT_TRUE(memory == want) << c.name;
    memory = want;
  }
}

TEST(LargeCopy, CountsBytesBeyond31Bits) {
  const int len = (1 << 27) + 3;
  const GuardedArray<Vek64sc> src(len), dst(len + 1);
  for (int i = 0; i < len; ++i) src[i] = {i, -i};
  ASSERT_EQ(veksCopy_64sc(src.data(), dst.data(), len), vekResultOk);
  ASSERT_EQ(veksMove_64sc(dst.data(), dst.data() + 1, len), vekResultOk);
  EXPECT_EQ(std::memcmp(src.data(), dst.data() + 1, len * sizeof(Vek64sc)), 0);
}

}  // namespace
}  // namespace vek::test

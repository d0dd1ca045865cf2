/*
 * Compares the set and zero functions of many element types with plain constants over many lengths
 * and byte offsets, then tests the parts beneath them. The streaming fill is called directly, so
 * that short arrays reach it too, and the decoder of CPUID cache descriptors is fed register
 * values from a table. The last test fills just over 2 GiB.
 */
#include "core/fill.h"

#include <gtest/gtest.h>

#include "core/cache_descriptors.h"
#include "tests/support/sweep.h"
#include "veks/copy.h"

namespace vek::test {
namespace {

template <class T>
void SweepFills(VekResult (*set)(T, T*, int), VekResult (*zero)(T*, int), T val) {
  SCOPED_TRACE(Describe(val));
  // Lengths count elements, so the division keeps the sizes at 32 KiB and 2 MiB for every type:
  // 2048 and 131072 elements of 16 bytes, for instance.
  constexpr int kBackward = (32 << 10) / sizeof(T), kLarge = (2 << 20) / sizeof(T);
  const SweepOptions options{.moreLengths = {kBackward, kBackward + 1, kBackward + 45, kLarge + 1},
                             .anyByteOffset = true};
  const auto constant = [=] { return val; };
  const auto zeros = [] { return T{}; };
  // Bits are compared because -0.0f equals 0 and a NaN does not equal itself.
  SWEEP_WITH(options, set, constant, val, Out(SameBits<T>), Len());
  SWEEP_WITH(options, zero, zeros, Out(), Len());
}

TEST(Fill, EveryType) {
  SweepFills(veksSet_8u, veksZero_8u, uint8_t{0x5a});
  SweepFills(veksSet_16s, veksZero_16s, int16_t{-259});
  SweepFills(veksSet_16sc, veksZero_16sc, Vek16sc{1, -2});
  SweepFills(veksSet_32s, veksZero_32s, 0x01020304);
  SweepFills(veksSet_32sc, veksZero_32sc, Vek32sc{1, -2});
  SweepFills(veksSet_32f, veksZero_32f, -0.0f);
  SweepFills(veksSet_32fc, veksZero_32fc, Vek32fc{0.1f, -2});
  SweepFills(veksSet_64s, veksZero_64s, int64_t{0x0102030405060708});
  SweepFills(veksSet_64sc, veksZero_64sc, Vek64sc{1, -2});
  SweepFills(veksSet_64f, veksZero_64f, std::nan("0x123"));
  SweepFills(veksSet_64fc, veksZero_64fc, Vek64fc{0.1, -0.3});
}

TEST(Fill, Streaming) {
  const Vek64sc val{0x0102030405060708, 0x1112131415161718};
  for (int len : {4, 5, 6, 7, 100}) {
    for (int offset = 0; offset < 64; offset += 8) {
      // At offset 8 the next 64-byte boundary lies 56 bytes on, three and a half elements, so the
      // pattern has to continue from its middle there.
      const GuardedArray<Vek64sc> dst(len, AtOffset(offset));
      FillStreaming(PatternOf(val), reinterpret_cast<std::byte*>(dst.data()), len * sizeof val);
      ASSERT_TRUE(SameValues(dst, std::vector(len, val))) << len << " at offset " << offset;
    }
  }
  for (int len = 64; len < 200; ++len) {
    // 7 is coprime to 64, so any 64 consecutive lengths meet every offset once.
    const GuardedArray<uint8_t> dst(len, AtOffset(len * 7 % 64));
    FillStreaming(PatternOf(uint8_t{7}), reinterpret_cast<std::byte*>(dst.data()), len);
    ASSERT_TRUE(SameValues(dst, std::vector<uint8_t>(len, 7))) << len;
  }
}

TEST(Fill, CacheDescriptors) {
  const struct {
    std::array<uint32_t, 4> registers;
    int64_t kibibytes;
  } cases[] = {
      {{0, 0, 0, 0}, 0},
      {{0x00004d02, 0, 0, 0}, 0},  // AL is not 1.
      {{0x00004d01, 0, 0, 0}, 16 << 10},
      {{0x00000001, 0x80ec0000, 0, 0x00000043}, 512},  // Bit 31 voids a register.
      {{0x00000001, 0x00004300, 0x00ec0000, 0}, 24 << 10},
      {{0x00000001, 0, 0, 0x48eb0000}, 18 << 10},
      {{0x00ff0101, 0x00000002, 0, 0}, 0},
  };
  // Of two descriptors the larger size counts, not the sum: 0x43 alone gives 512 KiB, and beside
  // 0xec the result is 24 MiB.
  for (const auto& c : cases) EXPECT_EQ(DecodeCacheDescriptors(c.registers), c.kibibytes << 10);
}

TEST(LargeFill, CountsBytesBeyond31Bits) {
  const int len = (1 << 28) + 3;
  const GuardedArray<int64_t> dst(len);
  // The set comes first so that the zeros counted below must have been written by the second call.
  ASSERT_EQ(veksSet_64s(5, dst.data(), len), vekResultOk);
  EXPECT_EQ(std::count(dst.begin(), dst.end(), 5), len);
  ASSERT_EQ(veksZero_64s(dst.data(), len), vekResultOk);
  EXPECT_EQ(std::count(dst.begin(), dst.end(), 0), len);
}

}  // namespace
}  // namespace vek::test

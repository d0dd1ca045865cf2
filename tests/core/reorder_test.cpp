/*
 * Checks the functions that reverse arrays, swap the bytes of elements and copy runs of bits, each
 * against a simple model written here. Flips and swaps go through the sweeps, out of place and in
 * place. The bit copies have loops of their own, because their offsets count bits and the
 * neighbouring bits of the destination must survive.
 */
#include "veks/reorder.h"

#include <gtest/gtest.h>

#include "tests/support/sweep.h"
#include "veks/copy.h"

namespace vek::test {
namespace {

template <class T>
void SweepFlip(VekResult (*flip)(const T*, T*, int), VekResult (*inPlace)(T*, int)) {
  const auto reversed = [](const T* src, T* dst, int len) {
    // The sweep puts arrays at any byte offset, where a T may be misaligned; memcpy may access it
    // there, an assignment through T* may not.
    for (int n = 0; n < len; ++n) std::memcpy(dst + n, src + len - 1 - n, sizeof(T));
  };
  const auto reverse = [](T* srcDst, int len) { std::reverse(srcDst, srcDst + len); };
  // An output element depends on the length as well as the input, so the model takes whole arrays
  // instead of single elements.
  SWEEP_WITH({.anyByteOffset = true}, flip, WholeArrays{reversed}, In(), Out(SameBits<T>), Len());
  SWEEP(inPlace, WholeArrays{reverse}, InOut(), Len());
}

TEST(Flip, EveryType) {
  SweepFlip(veksFlip_8u, veksFlip_8u_I);
  SweepFlip(veksFlip_16u, veksFlip_16u_I);
  SweepFlip(veksFlip_32f, veksFlip_32f_I);
  SweepFlip(veksFlip_64f, veksFlip_64f_I);
  SweepFlip(veksFlip_32fc, veksFlip_32fc_I);
  SweepFlip(veksFlip_64fc, veksFlip_64fc_I);
}

using Triple = std::array<uint8_t, 3>;

// The length passes through unchanged: the library counts elements of three bytes, not bytes.
VekResult SwapTriples(const Triple* src, Triple* dst, int len) {
  return veksSwapBytes_24u(reinterpret_cast<const uint8_t*>(src), reinterpret_cast<uint8_t*>(dst), len);
}
VekResult SwapTriplesInPlace(Triple* srcDst, int len) {
  return veksSwapBytes_24u_I(reinterpret_cast<uint8_t*>(srcDst), len);
}

TEST(SwapBytes, EveryType) {
  const auto swapped = []<class T>(T x) {
    auto bytes = std::bit_cast<std::array<uint8_t, sizeof x>>(x);
    std::reverse(bytes.begin(), bytes.end());
    return std::bit_cast<T>(bytes);
  };
  const SweepOptions anywhere{.anyByteOffset = true};
  SWEEP_WITH(anywhere, veksSwapBytes_16u, swapped, In(), Out(), Len());
  SWEEP_WITH(anywhere, veksSwapBytes_32u, swapped, In(), Out(), Len());
  SWEEP_WITH(anywhere, veksSwapBytes_64u, swapped, In(), Out(), Len());
  SWEEP(veksSwapBytes_16u_I, swapped, InOut(), Len());
  SWEEP(veksSwapBytes_32u_I, swapped, InOut(), Len());
  SWEEP(veksSwapBytes_64u_I, swapped, InOut(), Len());

  const auto triple = [](Random& random) { return Triple{uint8_t(random()), uint8_t(random()), uint8_t(random())}; };
  // 174763 triples are 524289 bytes, one more than 512 KiB; one triple fewer stays below that.
  SWEEP_WITH({.moreLengths = {174763}}, SwapTriples, swapped, In(triple), Out(), Len());  // The first to stream.
  SWEEP(SwapTriplesInPlace, swapped, InOut(triple), Len());
}

TEST(CopyBits, EveryPairOfOffsets) {
  for (const bool lowFirst : {true, false}) {
    // Bit 10 is bit 2 of its byte: mask 0x04 counting from the low end, 0x20 from the high end.
    const auto mask = [=](int bit) { return lowFirst ? 1 << bit % 8 : 0x80 >> bit % 8; };
    // One counter holds both offsets, each from 0 to 7: 19 means from 2 to 3.
    for (int offsets = 0; offsets < 64; ++offsets) {
      // Past 256 bits whole bytes go 32 at a time.
      for (int len = 1; len < 640; len += len < 20 ? 1 : len < 300 ? 5 : 23) {
        const int from = offsets / 8, to = offsets % 8;
        const GuardedArray<uint8_t> src(Generate((from + len + 7) / 8, Uniform<uint8_t>(0, 255), len));
        // The destination starts out random, so a copy that disturbs bits before or after the run
        // is caught.
        auto want = Generate((to + len + 7) / 8, Uniform<uint8_t>(0, 255), offsets + 640);
        const GuardedArray<uint8_t> dst(want);
        for (int i = 0; i < len; ++i) {
          want[(to + i) / 8] &= ~mask(to + i);
          if (src[(from + i) / 8] & mask(from + i)) want[(to + i) / 8] |= mask(to + i);
        }
        // BE is the form that numbers bits from the low end of each byte, LE the one that starts
        // at 0x80.
        const auto copy = lowFirst ? veksCopyBE_1u : veksCopyLE_1u;
        // The expected bits are placed by from and to alone, so the added 8 and 16 must make no
        // difference: offsets count modulo 8.
        ASSERT_EQ(copy(src.data(), from + 8, dst.data(), to + 16, len), vekResultOk);
        ASSERT_EQ(dst.Values(), want) << len << " bits from " << from << " to " << to;
      }
    }
  }
}

TEST(CopyBits, Errors) {
  uint8_t a = 0, b = 0;
  // Everything but the destination is invalid here, which fixes the order of the checks: the null
  // pointer is reported before the offset or length.
  EXPECT_EQ(veksCopyBE_1u(nullptr, -1, &b, 0, 0), vekResultNullPointer);
  EXPECT_EQ(veksCopyBE_1u(&a, -1, &b, 0, 1), vekResultBadLength);
  EXPECT_EQ(veksCopyLE_1u(&a, 0, &b, -1, 1), vekResultBadLength);
  EXPECT_EQ(veksCopyLE_1u(&a, 0, &b, 0, 0), vekResultBadLength);
}

}  // namespace
}  // namespace vek::test

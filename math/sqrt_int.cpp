// Scaled square roots of real integers, rounded exactly.
#include "arith/saturate_nonzero.h"
#include "core/checks.h"
#include "math/integer_root.h"
#include "veks/powers.h"

namespace vek {
namespace {

using namespace simd;

template <class Src, class Dst>
VekResult SqrtScaled(const Src* src, Dst* dst, int len, int scaleFactor) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  Vec<Src> signs{};
  const auto radicands = [&](Vec<Src> x) VEK_INLINE_LAMBDA {
    signs |= x;
    return AsUnsigned(Max(x, Vec<Src>{}));
  };
  WithRootScale<Dst, kLaneBits<Src> / 2>(scaleFactor, [&](auto root) VEK_INLINE_LAMBDA {
    const auto op = [&](auto x) VEK_INLINE_LAMBDA {
      if constexpr (sizeof(Src) == 2) {
        auto wide = Unpack(radicands(x));
        return Pack<Dst>(root(AsUnsigned(wide[0])), root(AsUnsigned(wide[1])));
      } else {
        return Narrow<Dst>(std::array{root(radicands(x[0])), root(radicands(x[1]))});
      }
    };
    MapEach<16, 1>(dst, len, op, src);
  });
  return std::is_signed_v<Src> && Any(signs) ? vekResultNegativeSqrtArg : vekResultOk;
}

// Bytes need no root at run time.

using ByteTable = std::array<uint8_t, 256>;

// Table n holds √x·2^n, rounded and saturated.
constexpr std::array<ByteTable, 8> SqrtTables_8u = [] {
  std::array<ByteTable, 8> tables{};
  for (int n = 0; n < 8; ++n) {
    for (int x = 0, root = 0; x < 256; ++x) {
      while (root < 255 && x << 2 * n > root * root + root) ++root;
      tables[n][x] = root;
    }
  }
  return tables;
}();

void SqrtSfsKernel_8u(const uint8_t* src, uint8_t* dst, ptrdiff_t len, const ByteTable& table) {
#pragma GCC unroll 4
  for (ptrdiff_t i = 0; i < len; ++i) dst[i] = table[src[i]];
}

// flipped > threshold in each lane, spelled as the one instruction: g++ 12 makes most such comparisons with a
// constant a minimum and a test for equality, two instructions.
VEK_INLINE Vec<int8_t> GreaterThan(Vec<int8_t> flipped, Vec<int8_t> threshold) {
  Vec<int8_t> greater;
  asm("vpcmpgtb %2, %1, %0" : "=x"(greater) : "x"(flipped), VEK_LOADABLE(threshold));
  return greater;
}

// The number of half-way points that x has passed. It passes the one above q at a tie if q is odd. Bytes have no
// unsigned comparison: x comes with its top bit flipped, which orders bytes as signed ones, so that each point takes
// one signed comparison.
template <int kScaleFactor, int q = 0>
VEK_INLINE Vec<uint8_t> RootByThresholds(Vec<int8_t> flipped) {
  constexpr int kHalfway = (2 * q + 1) << (kScaleFactor - 1), kLast = kHalfway * kHalfway - q % 2;
  if constexpr (kLast >= 255) {
    return Vec<uint8_t>{};
  } else {
    const Vec<int8_t> greater = GreaterThan(flipped, Splat<Vec<int8_t>>(static_cast<int8_t>(kLast ^ 0x80)));
    return RootByThresholds<kScaleFactor, q + 1>(flipped) - AsUnsigned(greater);
  }
}

// Out of line: inlined in the exports, g++ 12 made the root of each scale factor a call of its own, which took 23
// elements 1.2 times as long.
[[gnu::noinline]] void SqrtSfsDriver_8u(const uint8_t* src, uint8_t* dst, ptrdiff_t len, int scaleFactor) {
  constexpr int kMinScale = -7, kMaxScale = 4;
  if (scaleFactor > kMaxScale) return Zero(dst, len);
  if (scaleFactor < kMinScale) return SaturateNonzero(src, dst, len);
  if (scaleFactor <= 0) return SqrtSfsKernel_8u(src, dst, len, SqrtTables_8u[-scaleFactor]);
  Unroll<kMaxScale>([=]<int kIndex>(Index<kIndex>) {
    const auto root = [](Vec<uint8_t> x)
                          VEK_INLINE_LAMBDA { return RootByThresholds<kIndex + 1>(As<Vec<int8_t>>(x ^ 0x80)); };
    if (scaleFactor == kIndex + 1) MapEach<0, 2>(dst, len, root, src);
  });
}

VekResult SqrtScaled(const uint8_t* src, uint8_t* dst, int len, int scaleFactor) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  SqrtSfsDriver_8u(src, dst, len, scaleFactor);
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksSqrt_8u_Sfs(const uint8_t* src, uint8_t* dst, int len, int scaleFactor) {
  return vek::SqrtScaled(src, dst, len, scaleFactor);
}
VekResult veksSqrt_16s_Sfs(const int16_t* src, int16_t* dst, int len, int scaleFactor) {
  return vek::SqrtScaled(src, dst, len, scaleFactor);
}
VekResult veksSqrt_16u_Sfs(const uint16_t* src, uint16_t* dst, int len, int scaleFactor) {
  return vek::SqrtScaled(src, dst, len, scaleFactor);
}
VekResult veksSqrt_32s16s_Sfs(const int32_t* src, int16_t* dst, int len, int scaleFactor) {
  return vek::SqrtScaled(src, dst, len, scaleFactor);
}
VekResult veksSqrt_8u_ISfs(uint8_t* srcDst, int len, int scaleFactor) {
  return vek::SqrtScaled(srcDst, srcDst, len, scaleFactor);
}
VekResult veksSqrt_16s_ISfs(int16_t* srcDst, int len, int scaleFactor) {
  return vek::SqrtScaled(srcDst, srcDst, len, scaleFactor);
}
VekResult veksSqrt_16u_ISfs(uint16_t* srcDst, int len, int scaleFactor) {
  return vek::SqrtScaled(srcDst, srcDst, len, scaleFactor);
}

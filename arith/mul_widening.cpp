// Products whose result type is wider than their operands.
#include "arith/int_product.h"
#include "core/checks.h"
#include "veks/mul.h"

namespace vek {
namespace {

using namespace simd;

constexpr int kProductBits = 30;
constexpr int kBlock = kWidth<int32_t>;

// With more blocks than this the results would only push the sources out of the cache.
constexpr ptrdiff_t kMostCachedBlocks = 32768;
constexpr int kStreamAlignment = 16;

// The products of a block, finished.
template <class Finish>
VEK_INLINE auto WideProducts(Vec<int16_t, kBlock> a, Vec<int16_t, kBlock> b, Finish finish) {
  const auto pairedWithZeros = [](auto v)
                                   VEK_INLINE_LAMBDA { return As<Vec<int16_t>>(Extend<uint32_t>(AsUnsigned(v))); };
  return finish(SumOfProducts(pairedWithZeros(a), pairedWithZeros(b)));
}

// An array that may be long enough to stream. Out of line, so that a short array pays for none of its tests: computed
// before the branch on the length, as clang 16 did, they and the registers that they took cost a call of 23 elements
// a third of its time.
template <class Dst, class Finish>
[[gnu::noinline]] void MapWideMaybeLong(const int16_t* src1, const int16_t* src2, Dst* dst, ptrdiff_t len,
                                        Finish finish) {
  const auto op = [=](auto a, auto b) VEK_INLINE_LAMBDA { return WideProducts(a, b, finish); };
  const auto cached = [=](ptrdiff_t at, ptrdiff_t count) { MapEach(dst + at, count, op, src1 + at, src2 + at); };
  const auto streamed = [=](ptrdiff_t at, ptrdiff_t count) {
    for (ptrdiff_t i = at; i < at + count; i += kBlock) {
      const auto v = AsSigned(op(Load<Vec<int16_t, kBlock>>(src1 + i), Load<Vec<int16_t, kBlock>>(src2 + i)));
      Stream(dst + i, LowHalf(v));
      Stream(dst + i + kBlock / 2, HighHalf(v));
    }
    StoreFence();
  };
  const ptrdiff_t head = HeadToAlignment(dst, kStreamAlignment);
  const bool streams = (len - head) / kBlock > kMostCachedBlocks && IsAligned(dst + head, kStreamAlignment) &&
                       IsAligned(src1 + head, kStreamAlignment) && IsAligned(src2 + head, kStreamAlignment);
  ForHeadGroupsTail(len, streams ? head : len, kBlock, cached, streamed);
}

// dst = finish(src1·src2).
template <class Dst, class Finish>
VEK_INLINE void MapWide(const int16_t* src1, const int16_t* src2, Dst* dst, ptrdiff_t len, Finish finish,
                        bool mayStream = true) {
  // Below this no array streams, whatever its head.
  if (mayStream && len / kBlock > kMostCachedBlocks) return MapWideMaybeLong(src1, src2, dst, len, finish);
  MapEach(
      dst, len, [=](auto a, auto b) VEK_INLINE_LAMBDA { return WideProducts(a, b, finish); }, src1, src2);
}

VekResult MulBytes(const uint8_t* src1, const uint8_t* src2, uint16_t* dst, int len) {
  if (VekResult error = CheckVectors(len, src1, src2, dst)) return error;
  MapEach(
      dst, len, [](auto a, auto b) VEK_INLINE_LAMBDA { return Extend<uint16_t>(a) * Extend<uint16_t>(b); }, src1, src2);
  return vekResultOk;
}

VekResult MulToFloat(const int16_t* src1, const int16_t* src2, float* dst, int len) {
  if (VekResult error = CheckVectors(len, src1, src2, dst)) return error;
  MapWide(src1, src2, dst, len, [](Vec<int32_t> exact) VEK_INLINE_LAMBDA { return Convert<float>(exact); });
  return vekResultOk;
}

VekResult MulToInt32(const int16_t* src1, const int16_t* src2, int32_t* dst, int len, int scaleFactor) {
  if (VekResult error = CheckVectors(len, src1, src2, dst)) return error;
  if (scaleFactor > kProductBits) {
    Zero(dst, len);
  } else if (scaleFactor > 0) {
    MapWide(src1, src2, dst, len, ScaleDown<kProductBits>{scaleFactor});
  } else if (scaleFactor == 0) {
    MapWide(src1, src2, dst, len, ScaleByOne{});
  } else {
    const int count = -std::max(scaleFactor, 1 - kLaneBits<int32_t>);
    const auto scaleUp = [=](Vec<int32_t> exact) VEK_INLINE_LAMBDA { return ShiftLeftSaturated(exact, count); };
    MapWide(src1, src2, dst, len, scaleUp, /*mayStream=*/false);
  }
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksMul_8u16u(const uint8_t* src1, const uint8_t* src2, uint16_t* dst, int len) {
  return vek::MulBytes(src1, src2, dst, len);
}
VekResult veksMul_16s32f(const int16_t* src1, const int16_t* src2, float* dst, int len) {
  return vek::MulToFloat(src1, src2, dst, len);
}
VekResult veksMul_16s32s_Sfs(const int16_t* src1, const int16_t* src2, int32_t* dst, int len, int scaleFactor) {
  return vek::MulToInt32(src1, src2, dst, len, scaleFactor);
}

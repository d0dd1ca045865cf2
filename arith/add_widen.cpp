// Sums and differences whose result is wider than their operands, and the saturating sum of 32u.
#include "arith/scaled_sum.h"
#include "core/checks.h"
#include "simd/loop.h"
#include "veks/add.h"

namespace vek {
namespace {

using simd::Convert;
using simd::Vec;

template <class Op>
VEK_INLINE Vec<float> WidenToFloat(Vec<int16_t, 8> left, Vec<int16_t, 8> right) {
  return Convert<float>(Op{}(Convert<int32_t>(left), Convert<int32_t>(right)));
}

// For arrays beyond the caches, all aligned to 16 bytes. len is a multiple of 8.
template <class Op>
void WidenLong(const int16_t* left, const int16_t* right, float* dst, ptrdiff_t len) {
  constexpr int kAhead = 16;
  for (ptrdiff_t i = 0; i < len; i += 8) {
    __builtin_prefetch(left + i + kAhead);
    __builtin_prefetch(right + i + kAhead);
    const auto result = WidenToFloat<Op>(simd::Load<Vec<int16_t, 8>>(left + i), simd::Load<Vec<int16_t, 8>>(right + i));
    if constexpr (std::same_as<Op, Plus>) {
      simd::Stream(dst + i, simd::LowHalf(result));
      simd::Stream(dst + i + 4, simd::HighHalf(result));
    } else {
      simd::Store(dst + i, result);
    }
  }
  simd::StoreFence();
}

constexpr int kLongAboveBlocks = 32768;

template <class Op>
VEK_INLINE void WidenShort(const int16_t* left, const int16_t* right, float* dst, ptrdiff_t len) {
  simd::MapEach(
      dst, len, [](auto a, auto b) { return WidenToFloat<Op>(a, b); }, left, right);
}

// An array that may be long enough for WidenLong. Out of line and reached by a jump, so that a short array pays for
// none of its tests: computed before the branch on the length, as clang 16 did, they and the registers that they
// took cost a call of 23 elements a third of its time.
template <class Op>
[[gnu::noinline]] VekResult AddSubMaybeLong(const int16_t* left, const int16_t* right, float* dst, ptrdiff_t len) {
  const ptrdiff_t head = simd::HeadToAlignment(dst, 16);
  const bool isLong = (len - head) / 8 > kLongAboveBlocks && simd::IsAligned(dst + head, 16) &&
                      simd::IsAligned(left + head, 16) && simd::IsAligned(right + head, 16);
  simd::ForHeadGroupsTail(
      len, isLong ? head : len, 8,
      [=](ptrdiff_t i, ptrdiff_t count) { WidenShort<Op>(left + i, right + i, dst + i, count); },
      [=](ptrdiff_t i, ptrdiff_t count) { WidenLong<Op>(left + i, right + i, dst + i, count); });
  return vekResultOk;
}

template <class Op>
VekResult AddSubToFloat(const int16_t* left, const int16_t* right, float* dst, int len) {
  if (VekResult error = CheckVectors(len, left, right, dst)) return error;
  // Below this no array is long, whatever its head.
  if (len / 8 > kLongAboveBlocks) return AddSubMaybeLong<Op>(left, right, dst, len);
  WidenShort<Op>(left, right, dst, len);
  return vekResultOk;
}

// dst = left + right, saturated in the type of dst.
template <class Left, class Right, class T>
VekResult AddAs(const Left* left, const Right* right, T* dst, int len) {
  if (VekResult error = CheckVectors(len, left, right, dst)) return error;
  // Unsigned sources of half the width of the sum or less never reach its limit: they add plainly, as clang 16 found
  // by itself until the pin below hid a's range from it, and gave a saturating add that took 5 % longer over a long
  // array.
  if constexpr (std::is_unsigned_v<Left> && std::is_unsigned_v<Right> &&
                2 * std::max(sizeof(Left), sizeof(Right)) <= sizeof(T)) {
    simd::MapEach(
        dst, len, [](auto a, auto b) { return Convert<T>(a) + Convert<T>(b); }, left, right);
    return vekResultOk;
  }
  // a is widened in a register that the compiler cannot see through. The unsigned sum a + min(b, ~a) reads a twice,
  // and g++ 12 loaded it from memory for each; the signed sum takes its limit from a's sign, which clang 16 found
  // again in the narrow lanes with a compare and a second widening.
  const auto add = [](auto a, auto b) { return simd::AddSaturated(simd::Pin(Convert<T>(a)), Convert<T>(b)); };
  simd::MapEach(dst, len, add, left, right);
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksAdd_16s32f(const int16_t* src1, const int16_t* src2, float* dst, int len) {
  return vek::AddSubToFloat<vek::Plus>(src2, src1, dst, len);
}
VekResult veksSub_16s32f(const int16_t* src1, const int16_t* src2, float* dst, int len) {
  return vek::AddSubToFloat<vek::Minus>(src2, src1, dst, len);
}
VekResult veksAdd_8u16u(const uint8_t* src1, const uint8_t* src2, uint16_t* dst, int len) {
  return vek::AddAs(src1, src2, dst, len);
}
VekResult veksAdd_16s32s_I(const int16_t* src, int32_t* srcDst, int len) {
  return vek::AddAs(src, srcDst, srcDst, len);
}
VekResult veksAdd_32u(const uint32_t* src1, const uint32_t* src2, uint32_t* dst, int len) {
  return vek::AddAs(src1, src2, dst, len);
}
VekResult veksAdd_32u_I(const uint32_t* src, uint32_t* srcDst, int len) { return vek::AddAs(src, srcDst, srcDst, len); }

// Scaled and saturating sums and differences of integer vectors and constants.
#include "arith/saturate_nonzero.h"
#include "arith/scaled_sum.h"
#include "core/checks.h"
#include "core/copy.h"
#include "core/fill.h"
#include "simd/loop.h"
#include "veks/add.h"

namespace vek {
namespace {

// Reached by a jump, so that the caller calls nothing else: g++ 12 aligns the stack to 32 bytes, and restores it, on
// every call of a function that works in 32-byte vectors and calls out, even when nothing goes to the stack. Its code
// is pinned: clang 16 would otherwise call it, and then return the constant itself from a frame.
template <class T>
[[gnu::noinline]] VekResult ZeroAll(T* dst, int64_t len) {
  // len counts elements of T: real parts when the call began in AddSub, but whole complex numbers
  // when a complex AddSubC or SubCRev led here.
  Zero(dst, len);
  return simd::Pin(vekResultOk);
}

// One loop for each op, called with its operands in registers: a closure that stays out of line would pass them
// through the stack, and a short array would wait for them there. Its code is pinned, as ZeroAll's: unpinned, clang's
// AddC_16s_Sfs and Add_32s_Sfs took 1.2 to 1.35 times as long at 7 elements on an AMD EPYC of family 26. (A pin here
// was once undone for clang's AddC_64u_Sfs at 64 elements, then 1.8 times as slow; on this processor that row takes
// the same time with it and without.)
template <class Op, class Left, class Right, class T>
[[gnu::noinline]] VekResult MapSum(Op op, Left left, Right right, T* dst, int64_t len) {
  // Each of left and right is either a pointer, read along with dst, or a constant that serves
  // every element, so one body covers AddSub, AddSubC and SubCRev.
  simd::MapEach(dst, len, op, left, right);
  return simd::Pin(vekResultOk);
}

// dst = (left Op right)·2^-scaleFactor. Either operand may be a constant.
template <class Op, VekRoundingMode kMode = vekRoundingNearestEven, class Left, class Right, class T>
VekResult ScaledAddSub(Left left, Right right, T* dst, int64_t len, int scaleFactor) {
  // This is the only check of the pointers for AddSub and SubCRev; AddSubC has made its own by
  // now, as its shortcuts write earlier. A constant operand goes through the same call.
  if (VekResult error = CheckVectors(len, left, right, dst)) return error;
  // WithScaledSum turns the run-time scaleFactor into an operation on the real part type and hands
  // it to the first closure; the second serves scales that leave nothing but zeros. Whichever
  // runs, its return value becomes the result.
  return WithScaledSum<Op, Part<T>, kMode>(
      scaleFactor, [=](auto op) VEK_INLINE_LAMBDA { return MapSum(op, left, right, dst, len); },
      [=] { return ZeroAll(dst, len); });
}

// dst = (left Op right)·2^-scaleFactor, where a complex vector is handled as twice as many real
// numbers, since neither sums nor differences mix the two parts.
template <class Op, class T>
VekResult AddSub(const T* left, const T* right, T* dst, int len, int scaleFactor) {
  // The complex forms test the length first.
  if (ComplexElement<T> && len < 1) return vekResultBadLength;
  // The length is widened before it is multiplied: 1500000000 complex elements make 3000000000
  // parts, more than an int holds.
  return ScaledAddSub<Op>(AsParts(left), AsParts(right), AsParts(dst), int64_t{len} * kParts<T>, scaleFactor);
}

// Writes the result of a real constant form if that takes no arithmetic, and tells whether it did.
template <class Op, class T>
bool TryShortcut(const T* src, T val, T* dst, ptrdiff_t len, int scaleFactor) {
  // Scaling by 2^-scaleFactor then lifts even a result of 1 past the top of an unsigned type: for
  // uint8_t at -8, 1·256 exceeds 255, while at -7, 1·128 still fits. Signed types are left out, as
  // a nonzero result there can saturate at either end.
  const bool allSaturate = std::is_unsigned_v<T> && scaleFactor <= -simd::kLaneBits<T>;
  // Adding or subtracting zero without a scale changes nothing, so this holds for both operations.
  // The comma makes the return value true after the write.
  if (val == 0 && scaleFactor == 0) return Copy(src, dst, len), true;
  // With val at least 1, an unsigned sum is at least 1 whatever src holds, so src need not be
  // read. This fails for Minus, where src - val may be zero or negative: with val 3, an element 3
  // gives 0 and an element 4 gives the highest value.
  if (val != 0 && allSaturate && std::same_as<Op, Plus>) return Fill(simd::kHighest<T>, dst, len), true;
  // Here the result is src scaled, for either operation: zeros stay zero and all else reaches 255,
  // so 0, 1, 200 become 0, 255, 255. Wider unsigned types take the general loop for this case.
  if constexpr (std::same_as<T, uint8_t>)
    if (val == 0 && allSaturate) return SaturateNonzero(src, dst, len), true;
  // Nothing has been written at this point, so the caller still has to do the whole sum.
  return false;
}

// dst = (src Op val)·2^-scaleFactor. len is 64 bits wide, so that both int lengths and the
// uint32_t lengths of AddCRounded arrive unchanged.
template <class Op, VekRoundingMode kMode = vekRoundingNearestEven, class T>
VekResult AddSubC(const T* src, T val, T* dst, int64_t len, int scaleFactor) {
  // The check comes before TryShortcut, which writes to dst without testing the arguments itself.
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  // val is compared with a plain zero there, so complex constants skip it.
  if constexpr (!ComplexElement<T>)
    if (TryShortcut<Op>(src, val, dst, len, scaleFactor)) return vekResultOk;
  // Only this path needs kMode: the shortcuts apply at scaleFactor 0 or far below it, where no
  // fraction arises to be rounded.
  return ScaledAddSub<Op, kMode>(src, val, dst, len, scaleFactor);
}

// dst = (val - src)·2^-scaleFactor. For an unsigned type and val 0, each difference is zero or
// negative and saturates to 0; the largest scaleFactor stands for that outcome whatever scale the
// caller gave, and ScaledAddSub still checks the arguments before anything is written.
template <class T>
VekResult SubCRev(const T* src, T val, T* dst, int len, int scaleFactor) {
  // Nothing unsigned can be taken from zero.
  if constexpr (std::is_unsigned_v<T>)
    if (val == 0) scaleFactor = std::numeric_limits<int>::max();
  // Minus takes val on the left, so the sign is the reverse of AddSubC's: val 10 with elements 4
  // and 10 gives 6 and 0 at scaleFactor 0.
  return ScaledAddSub<Minus>(val, src, dst, len, scaleFactor);
}

// Maps the run-time mode to a template argument, so that the loop carries no test of it. The modes
// part ways only on fractions: a sum of 5 at scaleFactor 1 is 2.5, which gives 2 to nearest even,
// 2 toward zero and 3 with halves away from zero; a sum of 7 is 3.5 and gives 4, 3 and 4.
template <class T>
VekResult AddCRounded(const T* src, T val, T* dst, uint32_t len, int scaleFactor, VekRoundingMode mode) {
  // At scaleFactor 0 or less the sum is multiplied by 1 or a larger power of two, which leaves no
  // fraction, so all modes agree and share the default instantiation.
  if (mode == vekRoundingNearestEven || scaleFactor <= 0) return AddSubC<Plus>(src, val, dst, len, scaleFactor);
  if (mode == vekRoundingTowardZero) return AddSubC<Plus, vekRoundingTowardZero>(src, val, dst, len, scaleFactor);
  // Any mode other than the two tested above ends here.
  return AddSubC<Plus, vekRoundingHalfAwayFromZero>(src, val, dst, len, scaleFactor);
}

}  // namespace
}  // namespace vek

// Without a scale the sum only saturates: 30000 + 10000 gives 32767.
VekResult veksAdd_16s(const int16_t* src1, const int16_t* src2, int16_t* dst, int len) {
  return vek::AddSub<vek::Plus>(src2, src1, dst, len, 0);
}
VekResult veksAdd_16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst, int len) {
  return vek::AddSub<vek::Plus>(src2, src1, dst, len, 0);
}
VekResult veksAdd_16s_I(const int16_t* src, int16_t* srcDst, int len) {
  return vek::AddSub<vek::Plus>(srcDst, src, srcDst, len, 0);
}
// The limits apply after scaling, not before: 200 + 101 at scaleFactor 1 is 150.5, which rounds to
// the even 150.
VekResult veksAdd_8u_Sfs(const uint8_t* src1, const uint8_t* src2, uint8_t* dst, int len, int scaleFactor) {
  return vek::AddSub<vek::Plus>(src2, src1, dst, len, scaleFactor);
}
VekResult veksAdd_16u_Sfs(const uint16_t* src1, const uint16_t* src2, uint16_t* dst, int len, int scaleFactor) {
  return vek::AddSub<vek::Plus>(src2, src1, dst, len, scaleFactor);
}
VekResult veksAdd_16s_Sfs(const int16_t* src1, const int16_t* src2, int16_t* dst, int len, int scaleFactor) {
  return vek::AddSub<vek::Plus>(src2, src1, dst, len, scaleFactor);
}
// A negative scaleFactor multiplies: 3 + 4 at -2 gives 28.
VekResult veksAdd_32s_Sfs(const int32_t* src1, const int32_t* src2, int32_t* dst, int len, int scaleFactor) {
  return vek::AddSub<vek::Plus>(src2, src1, dst, len, scaleFactor);
}
VekResult veksAdd_16sc_Sfs(const Vek16sc* src1, const Vek16sc* src2, Vek16sc* dst, int len, int scaleFactor) {
  return vek::AddSub<vek::Plus>(src2, src1, dst, len, scaleFactor);
}
VekResult veksAdd_32sc_Sfs(const Vek32sc* src1, const Vek32sc* src2, Vek32sc* dst, int len, int scaleFactor) {
  return vek::AddSub<vek::Plus>(src2, src1, dst, len, scaleFactor);
}
VekResult veksAdd_64s_Sfs(const int64_t* src1, const int64_t* src2, int64_t* dst, int len, int scaleFactor) {
  return vek::AddSub<vek::Plus>(src2, src1, dst, len, scaleFactor);
}
VekResult veksAdd_8u_ISfs(const uint8_t* src, uint8_t* srcDst, int len, int scaleFactor) {
  return vek::AddSub<vek::Plus>(srcDst, src, srcDst, len, scaleFactor);
}
VekResult veksAdd_16u_ISfs(const uint16_t* src, uint16_t* srcDst, int len, int scaleFactor) {
  return vek::AddSub<vek::Plus>(srcDst, src, srcDst, len, scaleFactor);
}
VekResult veksAdd_16s_ISfs(const int16_t* src, int16_t* srcDst, int len, int scaleFactor) {
  return vek::AddSub<vek::Plus>(srcDst, src, srcDst, len, scaleFactor);
}
VekResult veksAdd_32s_ISfs(const int32_t* src, int32_t* srcDst, int len, int scaleFactor) {
  return vek::AddSub<vek::Plus>(srcDst, src, srcDst, len, scaleFactor);
}
VekResult veksAdd_16sc_ISfs(const Vek16sc* src, Vek16sc* srcDst, int len, int scaleFactor) {
  return vek::AddSub<vek::Plus>(srcDst, src, srcDst, len, scaleFactor);
}
VekResult veksAdd_32sc_ISfs(const Vek32sc* src, Vek32sc* srcDst, int len, int scaleFactor) {
  return vek::AddSub<vek::Plus>(srcDst, src, srcDst, len, scaleFactor);
}

// src2 - src1: the first source is subtracted, so src1 = 10 and src2 = 4 give -6.
VekResult veksSub_16s(const int16_t* src1, const int16_t* src2, int16_t* dst, int len) {
  return vek::AddSub<vek::Minus>(src2, src1, dst, len, 0);
}
VekResult veksSub_16s_I(const int16_t* src, int16_t* srcDst, int len) {
  return vek::AddSub<vek::Minus>(srcDst, src, srcDst, len, 0);
}
// A negative difference has no unsigned form and becomes 0, as with src1 = 5 and src2 = 3.
VekResult veksSub_8u_Sfs(const uint8_t* src1, const uint8_t* src2, uint8_t* dst, int len, int scaleFactor) {
  return vek::AddSub<vek::Minus>(src2, src1, dst, len, scaleFactor);
}
VekResult veksSub_16u_Sfs(const uint16_t* src1, const uint16_t* src2, uint16_t* dst, int len, int scaleFactor) {
  return vek::AddSub<vek::Minus>(src2, src1, dst, len, scaleFactor);
}
VekResult veksSub_16s_Sfs(const int16_t* src1, const int16_t* src2, int16_t* dst, int len, int scaleFactor) {
  return vek::AddSub<vek::Minus>(src2, src1, dst, len, scaleFactor);
}
VekResult veksSub_32s_Sfs(const int32_t* src1, const int32_t* src2, int32_t* dst, int len, int scaleFactor) {
  return vek::AddSub<vek::Minus>(src2, src1, dst, len, scaleFactor);
}
VekResult veksSub_16sc_Sfs(const Vek16sc* src1, const Vek16sc* src2, Vek16sc* dst, int len, int scaleFactor) {
  return vek::AddSub<vek::Minus>(src2, src1, dst, len, scaleFactor);
}
VekResult veksSub_32sc_Sfs(const Vek32sc* src1, const Vek32sc* src2, Vek32sc* dst, int len, int scaleFactor) {
  return vek::AddSub<vek::Minus>(src2, src1, dst, len, scaleFactor);
}
VekResult veksSub_8u_ISfs(const uint8_t* src, uint8_t* srcDst, int len, int scaleFactor) {
  return vek::AddSub<vek::Minus>(srcDst, src, srcDst, len, scaleFactor);
}
VekResult veksSub_16u_ISfs(const uint16_t* src, uint16_t* srcDst, int len, int scaleFactor) {
  return vek::AddSub<vek::Minus>(srcDst, src, srcDst, len, scaleFactor);
}
VekResult veksSub_16s_ISfs(const int16_t* src, int16_t* srcDst, int len, int scaleFactor) {
  return vek::AddSub<vek::Minus>(srcDst, src, srcDst, len, scaleFactor);
}
VekResult veksSub_32s_ISfs(const int32_t* src, int32_t* srcDst, int len, int scaleFactor) {
  return vek::AddSub<vek::Minus>(srcDst, src, srcDst, len, scaleFactor);
}
VekResult veksSub_16sc_ISfs(const Vek16sc* src, Vek16sc* srcDst, int len, int scaleFactor) {
  return vek::AddSub<vek::Minus>(srcDst, src, srcDst, len, scaleFactor);
}
VekResult veksSub_32sc_ISfs(const Vek32sc* src, Vek32sc* srcDst, int len, int scaleFactor) {
  return vek::AddSub<vek::Minus>(srcDst, src, srcDst, len, scaleFactor);
}

VekResult veksAddC_16s_I(int16_t val, int16_t* srcDst, int len) {
  return vek::AddSubC<vek::Plus>(srcDst, val, srcDst, len, 0);
}
// Of the element types here, only uint8_t can take each of TryShortcut's three exits.
VekResult veksAddC_8u_Sfs(const uint8_t* src, uint8_t val, uint8_t* dst, int len, int scaleFactor) {
  return vek::AddSubC<vek::Plus>(src, val, dst, len, scaleFactor);
}
VekResult veksAddC_16u_Sfs(const uint16_t* src, uint16_t val, uint16_t* dst, int len, int scaleFactor) {
  return vek::AddSubC<vek::Plus>(src, val, dst, len, scaleFactor);
}
VekResult veksAddC_16s_Sfs(const int16_t* src, int16_t val, int16_t* dst, int len, int scaleFactor) {
  return vek::AddSubC<vek::Plus>(src, val, dst, len, scaleFactor);
}
VekResult veksAddC_32s_Sfs(const int32_t* src, int32_t val, int32_t* dst, int len, int scaleFactor) {
  return vek::AddSubC<vek::Plus>(src, val, dst, len, scaleFactor);
}
VekResult veksAddC_16sc_Sfs(const Vek16sc* src, Vek16sc val, Vek16sc* dst, int len, int scaleFactor) {
  return vek::AddSubC<vek::Plus>(src, val, dst, len, scaleFactor);
}
VekResult veksAddC_32sc_Sfs(const Vek32sc* src, Vek32sc val, Vek32sc* dst, int len, int scaleFactor) {
  return vek::AddSubC<vek::Plus>(src, val, dst, len, scaleFactor);
}
VekResult veksAddC_8u_ISfs(uint8_t val, uint8_t* srcDst, int len, int scaleFactor) {
  return vek::AddSubC<vek::Plus>(srcDst, val, srcDst, len, scaleFactor);
}
VekResult veksAddC_16u_ISfs(uint16_t val, uint16_t* srcDst, int len, int scaleFactor) {
  return vek::AddSubC<vek::Plus>(srcDst, val, srcDst, len, scaleFactor);
}
VekResult veksAddC_16s_ISfs(int16_t val, int16_t* srcDst, int len, int scaleFactor) {
  return vek::AddSubC<vek::Plus>(srcDst, val, srcDst, len, scaleFactor);
}
VekResult veksAddC_32s_ISfs(int32_t val, int32_t* srcDst, int len, int scaleFactor) {
  return vek::AddSubC<vek::Plus>(srcDst, val, srcDst, len, scaleFactor);
}
VekResult veksAddC_16sc_ISfs(Vek16sc val, Vek16sc* srcDst, int len, int scaleFactor) {
  return vek::AddSubC<vek::Plus>(srcDst, val, srcDst, len, scaleFactor);
}
VekResult veksAddC_32sc_ISfs(Vek32sc val, Vek32sc* srcDst, int len, int scaleFactor) {
  return vek::AddSubC<vek::Plus>(srcDst, val, srcDst, len, scaleFactor);
}

VekResult veksSubC_16s_I(int16_t val, int16_t* srcDst, int len) {
  return vek::AddSubC<vek::Minus>(srcDst, val, srcDst, len, 0);
}
VekResult veksSubC_8u_Sfs(const uint8_t* src, uint8_t val, uint8_t* dst, int len, int scaleFactor) {
  return vek::AddSubC<vek::Minus>(src, val, dst, len, scaleFactor);
}
VekResult veksSubC_16u_Sfs(const uint16_t* src, uint16_t val, uint16_t* dst, int len, int scaleFactor) {
  return vek::AddSubC<vek::Minus>(src, val, dst, len, scaleFactor);
}
VekResult veksSubC_16s_Sfs(const int16_t* src, int16_t val, int16_t* dst, int len, int scaleFactor) {
  return vek::AddSubC<vek::Minus>(src, val, dst, len, scaleFactor);
}
// Adding -val could not replace this subtraction, since the lowest int32_t has no opposite in its
// type.
VekResult veksSubC_32s_Sfs(const int32_t* src, int32_t val, int32_t* dst, int len, int scaleFactor) {
  return vek::AddSubC<vek::Minus>(src, val, dst, len, scaleFactor);
}
VekResult veksSubC_16sc_Sfs(const Vek16sc* src, Vek16sc val, Vek16sc* dst, int len, int scaleFactor) {
  return vek::AddSubC<vek::Minus>(src, val, dst, len, scaleFactor);
}
VekResult veksSubC_32sc_Sfs(const Vek32sc* src, Vek32sc val, Vek32sc* dst, int len, int scaleFactor) {
  return vek::AddSubC<vek::Minus>(src, val, dst, len, scaleFactor);
}
VekResult veksSubC_8u_ISfs(uint8_t val, uint8_t* srcDst, int len, int scaleFactor) {
  return vek::AddSubC<vek::Minus>(srcDst, val, srcDst, len, scaleFactor);
}
VekResult veksSubC_16u_ISfs(uint16_t val, uint16_t* srcDst, int len, int scaleFactor) {
  return vek::AddSubC<vek::Minus>(srcDst, val, srcDst, len, scaleFactor);
}
VekResult veksSubC_16s_ISfs(int16_t val, int16_t* srcDst, int len, int scaleFactor) {
  return vek::AddSubC<vek::Minus>(srcDst, val, srcDst, len, scaleFactor);
}
VekResult veksSubC_32s_ISfs(int32_t val, int32_t* srcDst, int len, int scaleFactor) {
  return vek::AddSubC<vek::Minus>(srcDst, val, srcDst, len, scaleFactor);
}
VekResult veksSubC_16sc_ISfs(Vek16sc val, Vek16sc* srcDst, int len, int scaleFactor) {
  return vek::AddSubC<vek::Minus>(srcDst, val, srcDst, len, scaleFactor);
}
VekResult veksSubC_32sc_ISfs(Vek32sc val, Vek32sc* srcDst, int len, int scaleFactor) {
  return vek::AddSubC<vek::Minus>(srcDst, val, srcDst, len, scaleFactor);
}

VekResult veksSubCRev_8u_Sfs(const uint8_t* src, uint8_t val, uint8_t* dst, int len, int scaleFactor) {
  return vek::SubCRev(src, val, dst, len, scaleFactor);
}
VekResult veksSubCRev_16u_Sfs(const uint16_t* src, uint16_t val, uint16_t* dst, int len, int scaleFactor) {
  return vek::SubCRev(src, val, dst, len, scaleFactor);
}
// A zero val negates a signed vector, and -32768 then saturates to 32767 at scaleFactor 0.
VekResult veksSubCRev_16s_Sfs(const int16_t* src, int16_t val, int16_t* dst, int len, int scaleFactor) {
  return vek::SubCRev(src, val, dst, len, scaleFactor);
}
VekResult veksSubCRev_32s_Sfs(const int32_t* src, int32_t val, int32_t* dst, int len, int scaleFactor) {
  return vek::SubCRev(src, val, dst, len, scaleFactor);
}
VekResult veksSubCRev_16sc_Sfs(const Vek16sc* src, Vek16sc val, Vek16sc* dst, int len, int scaleFactor) {
  return vek::SubCRev(src, val, dst, len, scaleFactor);
}
VekResult veksSubCRev_32sc_Sfs(const Vek32sc* src, Vek32sc val, Vek32sc* dst, int len, int scaleFactor) {
  return vek::SubCRev(src, val, dst, len, scaleFactor);
}
VekResult veksSubCRev_8u_ISfs(uint8_t val, uint8_t* srcDst, int len, int scaleFactor) {
  return vek::SubCRev(srcDst, val, srcDst, len, scaleFactor);
}
VekResult veksSubCRev_16u_ISfs(uint16_t val, uint16_t* srcDst, int len, int scaleFactor) {
  return vek::SubCRev(srcDst, val, srcDst, len, scaleFactor);
}
VekResult veksSubCRev_16s_ISfs(int16_t val, int16_t* srcDst, int len, int scaleFactor) {
  return vek::SubCRev(srcDst, val, srcDst, len, scaleFactor);
}
VekResult veksSubCRev_32s_ISfs(int32_t val, int32_t* srcDst, int len, int scaleFactor) {
  return vek::SubCRev(srcDst, val, srcDst, len, scaleFactor);
}
VekResult veksSubCRev_16sc_ISfs(Vek16sc val, Vek16sc* srcDst, int len, int scaleFactor) {
  return vek::SubCRev(srcDst, val, srcDst, len, scaleFactor);
}
VekResult veksSubCRev_32sc_ISfs(Vek32sc val, Vek32sc* srcDst, int len, int scaleFactor) {
  return vek::SubCRev(srcDst, val, srcDst, len, scaleFactor);
}

// The length is unsigned and the rounding mode is the caller's, unlike in the forms above, which
// round to nearest even.
VekResult veksAddC_64s_Sfs(const int64_t* src, int64_t val, int64_t* dst, uint32_t len, int scaleFactor,
                           VekRoundingMode mode) {
  return vek::AddCRounded(src, val, dst, len, scaleFactor, mode);
}
// With a nonzero val and a scaleFactor of -64 or below, TryShortcut fills dst with the highest
// uint64_t.
VekResult veksAddC_64u_Sfs(const uint64_t* src, uint64_t val, uint64_t* dst, uint32_t len, int scaleFactor,
                           VekRoundingMode mode) {
  return vek::AddCRounded(src, val, dst, len, scaleFactor, mode);
}

// Bitwise operations. They see no element boundaries, so every type runs as bytes.
#include "veks/logic.h"

#include <functional>

#include "core/checks.h"
#include "core/copy.h"
#include "core/fill.h"
#include "simd/loop.h"

namespace vek {
namespace {

using And = std::bit_and<>;
using Or = std::bit_or<>;
using Xor = std::bit_xor<>;

// uint8_t is an unsigned char here, which may alias an object of any type, so reading the elements
// through this pointer breaks no aliasing rule. Nothing is copied or converted.
template <class T>
const uint8_t* Bytes(const T* array) {
  return reinterpret_cast<const uint8_t*>(array);
}

// One instantiation for each operation serves the 8-, 16- and 32-bit elements alike, which is why
// the length is in bytes and not in elements. The in-place exports pass the same array as src2 and
// dst.
template <class Op>
void LogicKernel(const uint8_t* src1, const uint8_t* src2, void* dst, ptrdiff_t bytes) {
  simd::MapEach(static_cast<uint8_t*>(dst), bytes, Op{}, src1, src2);
}

// The pattern comes as half a register, as FillDriver takes it: passed whole, it made clang 16 clear the upper halves
// of the registers (vzeroupper) in each export as well as here, where g++'s exports clear nothing.
template <class Op>
void LogicConstKernel(const uint8_t* src, HalfPattern half, void* dst, ptrdiff_t bytes) {
  // Both halves hold the constant repeated at its own width, 16-bit 0xFF00 as the bytes 00 FF 00
  // FF and so on. The pattern is applied unshifted, so a vector has to begin at an element
  // boundary: one byte off, 0xFF00 would act as 0x00FF.
  const FillPattern pattern = simd::Join(half, half);
  const auto combine = [pattern](FillPattern x) { return Op{}(x, pattern); };
  simd::MapEach(static_cast<uint8_t*>(dst), bytes, combine, src);
}

template <class Op, class T>
VekResult Logic(const T* src1, const T* src2, T* dst, int len) {
  // The check comes before any access to the arrays, and a nonzero result goes straight back to
  // the caller with dst untouched.
  if (VekResult error = CheckVectors(len, src1, src2, dst)) return error;
  // sizeof makes this product a size_t, so on a 64-bit target it does not overflow as an int
  // would: 2^30 elements of 32 bits give 2^32 bytes.
  LogicKernel<Op>(Bytes(src1), Bytes(src2), dst, len * sizeof(T));
  return vekResultOk;
}

// Treats a zero constant apart, since its result is known without combining anything: x & 0 is 0,
// while x | 0 and x ^ 0 are x. The last branch relies on Op being Or or Xor there; an operation
// for which zero is not neutral would need a branch of its own, as And has.
template <class Op, class T>
VekResult LogicC(const T* src, T val, T* dst, int len) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  if (val != 0) {
    // The pattern is built from val while its type still tells the element's width. Past this call
    // the loop knows bytes alone.
    LogicConstKernel<Op>(Bytes(src), HalfPatternOf(val), dst, len * sizeof(T));
  } else if (std::same_as<Op, And>) {
    // Zero and Copy take the typed array and count elements, unlike the kernel above, which counts
    // bytes.
    Zero(dst, len);
  } else if (src != dst) {
    // Reached for Or and Xor with zero. In place, the array already holds the result, so the call
    // writes nothing and still returns vekResultOk.
    Copy(src, dst, len);
  }
  return vekResultOk;
}

template <class T>
VekResult Not(const T* src, T* dst, int len) {
  // The operator ~ promotes a narrow T to int, so ~T{} is -1 for uint8_t, and the cast takes it
  // back to 0xFF. x ^ 0xFF flips each bit, 0x5A to 0xA5. The constant is nonzero for each T, so
  // LogicC runs its pattern loop even when src equals dst.
  return LogicC<Xor>(src, static_cast<T>(~T{}), dst, len);
}

}  // namespace
}  // namespace vek

// The exports pick the operation, and the element type follows from the pointers.
VekResult veksAnd_8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst, int len) {
  return vek::Logic<vek::And>(src1, src2, dst, len);
}
VekResult veksAnd_16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst, int len) {
  return vek::Logic<vek::And>(src1, src2, dst, len);
}
VekResult veksAnd_32u(const uint32_t* src1, const uint32_t* src2, uint32_t* dst, int len) {
  return vek::Logic<vek::And>(src1, src2, dst, len);
}
// srcDst is the second source as well as the destination. And, Or and Xor commute, so the result
// does not depend on which operand it is.
VekResult veksAnd_8u_I(const uint8_t* src, uint8_t* srcDst, int len) {
  return vek::Logic<vek::And>(src, srcDst, srcDst, len);
}
VekResult veksAnd_16u_I(const uint16_t* src, uint16_t* srcDst, int len) {
  return vek::Logic<vek::And>(src, srcDst, srcDst, len);
}
VekResult veksAnd_32u_I(const uint32_t* src, uint32_t* srcDst, int len) {
  return vek::Logic<vek::And>(src, srcDst, srcDst, len);
}
VekResult veksOr_8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst, int len) {
  return vek::Logic<vek::Or>(src1, src2, dst, len);
}
VekResult veksOr_16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst, int len) {
  return vek::Logic<vek::Or>(src1, src2, dst, len);
}
VekResult veksOr_32u(const uint32_t* src1, const uint32_t* src2, uint32_t* dst, int len) {
  return vek::Logic<vek::Or>(src1, src2, dst, len);
}
VekResult veksOr_8u_I(const uint8_t* src, uint8_t* srcDst, int len) {
  return vek::Logic<vek::Or>(src, srcDst, srcDst, len);
}
VekResult veksOr_16u_I(const uint16_t* src, uint16_t* srcDst, int len) {
  return vek::Logic<vek::Or>(src, srcDst, srcDst, len);
}
VekResult veksOr_32u_I(const uint32_t* src, uint32_t* srcDst, int len) {
  return vek::Logic<vek::Or>(src, srcDst, srcDst, len);
}
// With src1 equal to src2 the results are zero, as x ^ x is 0.
VekResult veksXor_8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst, int len) {
  return vek::Logic<vek::Xor>(src1, src2, dst, len);
}
VekResult veksXor_16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst, int len) {
  return vek::Logic<vek::Xor>(src1, src2, dst, len);
}
VekResult veksXor_32u(const uint32_t* src1, const uint32_t* src2, uint32_t* dst, int len) {
  return vek::Logic<vek::Xor>(src1, src2, dst, len);
}
VekResult veksXor_8u_I(const uint8_t* src, uint8_t* srcDst, int len) {
  return vek::Logic<vek::Xor>(src, srcDst, srcDst, len);
}
VekResult veksXor_16u_I(const uint16_t* src, uint16_t* srcDst, int len) {
  return vek::Logic<vek::Xor>(src, srcDst, srcDst, len);
}
VekResult veksXor_32u_I(const uint32_t* src, uint32_t* srcDst, int len) {
  return vek::Logic<vek::Xor>(src, srcDst, srcDst, len);
}

VekResult veksAndC_8u(const uint8_t* src, uint8_t val, uint8_t* dst, int len) {
  return vek::LogicC<vek::And>(src, val, dst, len);
}
// With val 0xFF00, an element 0x1234 becomes 0x1200: its bytes 34 12 in memory meet the pattern's
// 00 FF.
VekResult veksAndC_16u(const uint16_t* src, uint16_t val, uint16_t* dst, int len) {
  return vek::LogicC<vek::And>(src, val, dst, len);
}
VekResult veksAndC_32u(const uint32_t* src, uint32_t val, uint32_t* dst, int len) {
  return vek::LogicC<vek::And>(src, val, dst, len);
}
VekResult veksAndC_8u_I(uint8_t val, uint8_t* srcDst, int len) {
  return vek::LogicC<vek::And>(srcDst, val, srcDst, len);
}
VekResult veksAndC_16u_I(uint16_t val, uint16_t* srcDst, int len) {
  return vek::LogicC<vek::And>(srcDst, val, srcDst, len);
}
VekResult veksAndC_32u_I(uint32_t val, uint32_t* srcDst, int len) {
  return vek::LogicC<vek::And>(srcDst, val, srcDst, len);
}
// A zero val makes this a plain copy of src to dst.
VekResult veksOrC_8u(const uint8_t* src, uint8_t val, uint8_t* dst, int len) {
  return vek::LogicC<vek::Or>(src, val, dst, len);
}
VekResult veksOrC_16u(const uint16_t* src, uint16_t val, uint16_t* dst, int len) {
  return vek::LogicC<vek::Or>(src, val, dst, len);
}
VekResult veksOrC_32u(const uint32_t* src, uint32_t val, uint32_t* dst, int len) {
  return vek::LogicC<vek::Or>(src, val, dst, len);
}
VekResult veksOrC_8u_I(uint8_t val, uint8_t* srcDst, int len) { return vek::LogicC<vek::Or>(srcDst, val, srcDst, len); }
VekResult veksOrC_16u_I(uint16_t val, uint16_t* srcDst, int len) {
  return vek::LogicC<vek::Or>(srcDst, val, srcDst, len);
}
VekResult veksOrC_32u_I(uint32_t val, uint32_t* srcDst, int len) {
  return vek::LogicC<vek::Or>(srcDst, val, srcDst, len);
}
VekResult veksXorC_8u(const uint8_t* src, uint8_t val, uint8_t* dst, int len) {
  return vek::LogicC<vek::Xor>(src, val, dst, len);
}
VekResult veksXorC_16u(const uint16_t* src, uint16_t val, uint16_t* dst, int len) {
  return vek::LogicC<vek::Xor>(src, val, dst, len);
}
VekResult veksXorC_32u(const uint32_t* src, uint32_t val, uint32_t* dst, int len) {
  return vek::LogicC<vek::Xor>(src, val, dst, len);
}
// A second call with the same val restores the array, since (x ^ val) ^ val is x.
VekResult veksXorC_8u_I(uint8_t val, uint8_t* srcDst, int len) {
  return vek::LogicC<vek::Xor>(srcDst, val, srcDst, len);
}
VekResult veksXorC_16u_I(uint16_t val, uint16_t* srcDst, int len) {
  return vek::LogicC<vek::Xor>(srcDst, val, srcDst, len);
}
VekResult veksXorC_32u_I(uint32_t val, uint32_t* srcDst, int len) {
  return vek::LogicC<vek::Xor>(srcDst, val, srcDst, len);
}

VekResult veksNot_8u(const uint8_t* src, uint8_t* dst, int len) { return vek::Not(src, dst, len); }
VekResult veksNot_16u(const uint16_t* src, uint16_t* dst, int len) { return vek::Not(src, dst, len); }
VekResult veksNot_32u(const uint32_t* src, uint32_t* dst, int len) { return vek::Not(src, dst, len); }
// Equal pointers do not make this a call without effect: LogicC skips its work for a zero
// constant, and here the constant is all ones.
VekResult veksNot_8u_I(uint8_t* srcDst, int len) { return vek::Not(srcDst, srcDst, len); }
VekResult veksNot_16u_I(uint16_t* srcDst, int len) { return vek::Not(srcDst, srcDst, len); }
VekResult veksNot_32u_I(uint32_t* srcDst, int len) { return vek::Not(srcDst, srcDst, len); }

/*
 * Checks the bitwise operations and the shifts by a constant, each out of place and in place,
 * against the standard operators. SweepLogic feeds one operator to all four forms of a binary
 * operation, binding the constant as its first operand. SweepShift computes its reference in a
 * wider type, so that counts at or above the element width have a defined result.
 */
#include "veks/logic.h"

#include <gtest/gtest.h>

#include "tests/support/exact.h"
#include "tests/support/sweep.h"

namespace vek::test {
namespace {

const SweepOptions kAnyByte{.anyByteOffset = true};

template <class Op, class T>
void SweepLogic(Op op, VekResult (*vectors)(const T*, const T*, T*, int),
                VekResult (*vectorsInPlace)(const T*, T*, int), VekResult (*constant)(const T*, T, T*, int),
                VekResult (*constantInPlace)(T, T*, int)) {
  SWEEP_WITH(kAnyByte, vectors, op, In(), In(), Out(), Len());
  SWEEP_WITH(kAnyByte, vectorsInPlace, op, In(), InOut(), Len());
  // Zero clears everything under AND and changes nothing under OR and XOR. The other pattern is
  // cut to the element width, 0x9a for 8 bits and 0x569a for 16. Binding it first is harmless
  // because all three operators commute.
  for (T val : {T{0}, static_cast<T>(0x12f4569a)}) {
    SWEEP_WITH(kAnyByte, constant, std::bind_front(op, val), In(), val, Out(), Len());
    SWEEP_WITH(kAnyByte, constantInPlace, std::bind_front(op, val), val, InOut(), Len());
  }
}

TEST(Logic, EveryForm) {
  SweepLogic(std::bit_and{}, veksAnd_8u, veksAnd_8u_I, veksAndC_8u, veksAndC_8u_I);
  SweepLogic(std::bit_and{}, veksAnd_16u, veksAnd_16u_I, veksAndC_16u, veksAndC_16u_I);
  SweepLogic(std::bit_and{}, veksAnd_32u, veksAnd_32u_I, veksAndC_32u, veksAndC_32u_I);
  SweepLogic(std::bit_or{}, veksOr_8u, veksOr_8u_I, veksOrC_8u, veksOrC_8u_I);
  SweepLogic(std::bit_or{}, veksOr_16u, veksOr_16u_I, veksOrC_16u, veksOrC_16u_I);
  SweepLogic(std::bit_or{}, veksOr_32u, veksOr_32u_I, veksOrC_32u, veksOrC_32u_I);
  SweepLogic(std::bit_xor{}, veksXor_8u, veksXor_8u_I, veksXorC_8u, veksXorC_8u_I);
  SweepLogic(std::bit_xor{}, veksXor_16u, veksXor_16u_I, veksXorC_16u, veksXorC_16u_I);
  SweepLogic(std::bit_xor{}, veksXor_32u, veksXor_32u_I, veksXorC_32u, veksXorC_32u_I);
  SWEEP(veksNot_8u, std::bit_not{}, In(), Out(), Len());
  SWEEP(veksNot_8u_I, std::bit_not{}, InOut(), Len());
  SWEEP(veksNot_16u, std::bit_not{}, In(), Out(), Len());
  SWEEP(veksNot_16u_I, std::bit_not{}, InOut(), Len());
  SWEEP(veksNot_32u, std::bit_not{}, In(), Out(), Len());
  SWEEP(veksNot_32u_I, std::bit_not{}, InOut(), Len());
}

template <class T>
void SweepShift(bool left, VekResult (*outOfPlace)(const T*, int, T*, int), VekResult (*inPlace)(int, T*, int)) {
  constexpr int kBits = 8 * sizeof(T);
  for (int count : {0, 1, 3, kBits - 1, kBits, INT_MAX}) {
    SCOPED_TRACE(testing::Message() << kBits << " bits, " << (left ? "left" : "right") << " by " << count);
    // Shifting a 32-bit value by INT_MAX would be undefined, so the count is capped at 64 and
    // applied to an Exact. That is enough to push out every bit: a left shift then leaves 0 after
    // the cast, and a right shift leaves 0, or -1 for a negative element.
    const auto oracle = [=, n = std::min(count, 64)](Exact x) { return static_cast<T>(left ? x << n : x >> n); };
    SWEEP_WITH(kAnyByte, outOfPlace, oracle, In(), count, Out(), Len());
    SWEEP_WITH(kAnyByte, inPlace, oracle, count, InOut(), Len());
  }
  T x = 1;
  // With both arguments bad the length error wins; the negative count is reported only for a
  // usable length.
  EXPECT_EQ(inPlace(-1, &x, 0), vekResultBadLength);
  EXPECT_EQ(inPlace(-1, &x, 1), vekResultNegativeShift);
}

TEST(Shift, EveryForm) {
  SweepShift(true, veksLShiftC_8u, veksLShiftC_8u_I);
  SweepShift(true, veksLShiftC_16u, veksLShiftC_16u_I);
  SweepShift(true, veksLShiftC_16s, veksLShiftC_16s_I);
  SweepShift(true, veksLShiftC_32s, veksLShiftC_32s_I);
  SweepShift(false, veksRShiftC_8u, veksRShiftC_8u_I);
  SweepShift(false, veksRShiftC_16u, veksRShiftC_16u_I);
  SweepShift(false, veksRShiftC_16s, veksRShiftC_16s_I);
  SweepShift(false, veksRShiftC_32s, veksRShiftC_32s_I);
}

}  // namespace
}  // namespace vek::test

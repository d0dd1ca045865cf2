// Arithmetic that passes on the same NaN wherever it runs.
//
// Where more than one operand of an instruction is a NaN, the processor passes on one of them, chosen by its place in
// the instruction. g++ puts the operands of a commutative or a fused operation in whichever places suit the registers
// and memory operands around it, and those differ between a loop and its tail and from one build to the next: the
// same data then gave one operand's NaN in the body of an array and another's in its last elements. The operations
// here fix the places. Each takes its operands in the order in which their NaNs come through: where several are
// NaNs, the result is the first of them, quieted. Values are those of the plain operations, bit for bit.
//
// Every operand is a register, except that under g++ the last of a product and b of a fused one may come from
// memory, as they would otherwise: g++ then folds the load of an array's element into the instruction (see
// VEK_LOADABLE). The operations take whole vectors only, for an instruction computes all the lanes of its register, and
// a scalar's register holds whatever lies beside it.
#pragma once

#include <concepts>

#include "simd/vec.h"

namespace vek::simd::nan_order {

template <class V>
concept FloatVector = Vector<V> && Floating<V>;

template <FloatVector V>
VEK_INLINE V Mul(V a, V b) {
  V product;
  if constexpr (std::same_as<Lane<V>, float>) {
    asm("vmulps %2, %1, %0" : "=x"(product) : "x"(a), VEK_LOADABLE(b));
  } else {
    asm("vmulpd %2, %1, %0" : "=x"(product) : "x"(a), VEK_LOADABLE(b));
  }
  return product;
}

template <FloatVector V>
VEK_INLINE V Add(V a, V b) {
  V sum;
  if constexpr (std::same_as<Lane<V>, float>) {
    asm("vaddps %2, %1, %0" : "=x"(sum) : "x"(a), VEK_LOADABLE(b));
  } else {
    asm("vaddpd %2, %1, %0" : "=x"(sum) : "x"(a), VEK_LOADABLE(b));
  }
  return sum;
}

// The fused forms write over c, the form 231 of each instruction, whose NaN order is a, b, c.

// a·b + c.
template <FloatVector V>
VEK_INLINE V MulAdd(V a, V b, V c) {
  if constexpr (std::same_as<Lane<V>, float>) {
    asm("vfmadd231ps %2, %1, %0" : "+x"(c) : "x"(a), VEK_LOADABLE(b));
  } else {
    asm("vfmadd231pd %2, %1, %0" : "+x"(c) : "x"(a), VEK_LOADABLE(b));
  }
  return c;
}

// a·b - c in the real lanes and a·b + c in the imaginary ones, as simd::MulSubAdd.
template <FloatVector V>
VEK_INLINE V MulSubAdd(V a, V b, V c) {
  if constexpr (std::same_as<Lane<V>, float>) {
    asm("vfmaddsub231ps %2, %1, %0" : "+x"(c) : "x"(a), VEK_LOADABLE(b));
  } else {
    asm("vfmaddsub231pd %2, %1, %0" : "+x"(c) : "x"(a), VEK_LOADABLE(b));
  }
  return c;
}

}  // namespace vek::simd::nan_order

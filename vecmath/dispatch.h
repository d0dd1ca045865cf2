// The way into the core. Each entry is bound to one function at one accuracy, and adds nothing to its routine.
#pragma once

#include <array>

#include "vecmath/routines.h"

namespace vek {

// Forwards vector math calls to routines picked by function and accuracy while compiling. An
// accuracy is a plain index into a row of three function pointers, a pointer to member of
// VecMathVariants names the row, and kVecMathSlot joins the two into a reference that a wrapper
// calls. The wrappers hand their arguments on unchanged and return the routine's VekResult, so
// they hold no state and check neither pointers nor length. The values 0, 1 and 2 must stay in
// step with the Std, Hi, Fast order of the table's rows.
enum VecMathAccuracy { kVecMathStd, kVecMathHi, kVecMathFast };

// Routine is a function type, so Routine* is an ordinary function pointer. The 3 matches the
// enumerators: a fourth accuracy needs a longer array and a fourth routine per row, since a
// position left out becomes null, and a slot that reads a null does not compile.
template <class Routine>
using VecMathVariantEntry = std::array<Routine*, 3>;

// Many members share a type, so the compiler rejects a float routine in a double row but accepts a
// cosine in the sine row. The designated initializers of the table must follow this order, so a
// member moved here has to move there too.
struct VecMathVariants {
  VecMathVariantEntry<VecMathBinary<double>> atan2_64f;
  VecMathVariantEntry<VecMathUnary<float>> cbrt_32f;
  VecMathVariantEntry<VecMathUnary<double>> sinh_64f;
  VecMathVariantEntry<VecMathUnary<float>> sin_32f;
  VecMathVariantEntry<VecMathUnary<float>> atan_32f;
  VecMathVariantEntry<VecMathUnary<double>> sin_64f;
  VecMathVariantEntry<VecMathPaired<double>> sinCos_64f;
  VecMathVariantEntry<VecMathMagnitude> abs_64fc;
  VecMathVariantEntry<VecMathUnary<double>> cos_64f;
  VecMathVariantEntry<VecMathUnary<float>> ln_32f;
  VecMathVariantEntry<VecMathUnary<float>> cos_32f;
  VecMathVariantEntry<VecMathUnary<double>> sqrt_64f;
  VecMathVariantEntry<VecMathUnary<double>> ln_64f;
  VecMathVariantEntry<VecMathUnary<double>> atan_64f;
  VecMathVariantEntry<VecMathPaired<float>> sinCos_32f;
  VecMathVariantEntry<VecMathUnary<float>> exp_32f;
  VecMathVariantEntry<VecMathUnary<double>> exp_64f;
  VecMathVariantEntry<VecMathBinary<float>> atan2_32f;
  VecMathVariantEntry<VecMathPower> powx_64f;
  VecMathVariantEntry<VecMathUnary<double>> cosh_64f;
};

// This has to be constexpr, because kVecMathSlot dereferences its pointers in a constant
// expression. Routines swapped within a row have the same type and still compile, and callers
// would then silently get another accuracy.
inline constexpr VecMathVariants VecMathVariantTable = {
    .atan2_64f = {VecMathAtan2Std_64f, VecMathAtan2Hi_64f, VecMathAtan2Fast_64f},
    .cbrt_32f = {VecMathCbrtStd_32f, VecMathCbrtHi_32f, VecMathCbrtFast_32f},
    .sinh_64f = {VecMathSinhStd_64f, VecMathSinhHi_64f, VecMathSinhFast_64f},
    .sin_32f = {VecMathSinStd_32f, VecMathSinHi_32f, VecMathSinFast_32f},
    .atan_32f = {VecMathAtanStd_32f, VecMathAtanHi_32f, VecMathAtanFast_32f},
    .sin_64f = {VecMathSinStd_64f, VecMathSinHi_64f, VecMathSinFast_64f},
    .sinCos_64f = {VecMathSinCosStd_64f, VecMathSinCosHi_64f, VecMathSinCosFast_64f},
    .abs_64fc = {VecMathAbsStd_64fc, VecMathAbsHi_64fc, VecMathAbsFast_64fc},
    .cos_64f = {VecMathCosStd_64f, VecMathCosHi_64f, VecMathCosFast_64f},
    .ln_32f = {VecMathLnStd_32f, VecMathLnHi_32f, VecMathLnFast_32f},
    .cos_32f = {VecMathCosStd_32f, VecMathCosHi_32f, VecMathCosFast_32f},
    .sqrt_64f = {VecMathSqrtStd_64f, VecMathSqrtHi_64f, VecMathSqrtFast_64f},
    .ln_64f = {VecMathLnStd_64f, VecMathLnHi_64f, VecMathLnFast_64f},
    .atan_64f = {VecMathAtanStd_64f, VecMathAtanHi_64f, VecMathAtanFast_64f},
    .sinCos_32f = {VecMathSinCosStd_32f, VecMathSinCosHi_32f, VecMathSinCosFast_32f},
    .exp_32f = {VecMathExpStd_32f, VecMathExpHi_32f, VecMathExpFast_32f},
    .exp_64f = {VecMathExpStd_64f, VecMathExpHi_64f, VecMathExpFast_64f},
    .atan2_32f = {VecMathAtan2Std_32f, VecMathAtan2Hi_32f, VecMathAtan2Fast_32f},
    .powx_64f = {VecMathPowxStd_64f, VecMathPowxHi_64f, VecMathPowxFast_64f},
    .cosh_64f = {VecMathCoshStd_64f, VecMathCoshHi_64f, VecMathCoshFast_64f},
};

// A slot is read at compile time, so an entry is a direct call and draws in no routine but its own.
template <auto kFunction, VecMathAccuracy kAccuracy>
inline constexpr auto& kVecMathSlot = *(VecMathVariantTable.*kFunction)[kAccuracy];

// The slot takes row atan2_64f at index 0, which is VecMathAtan2Std_64f. The order is y, then x,
// as in std::atan2; both are const double*, so swapped arguments compile and give the wrong angle.
inline VekResult VecMathDispatchAtan2Std_64f(const double* y, const double* x, double* dst, int len) {
  return kVecMathSlot<&VecMathVariants::atan2_64f, kVecMathStd>(y, x, dst, len);
}
inline VekResult VecMathDispatchCbrtStd_32f(const float* src, float* dst, int len) {
  return kVecMathSlot<&VecMathVariants::cbrt_32f, kVecMathStd>(src, dst, len);
}
inline VekResult VecMathDispatchSinhHi_64f(const double* src, double* dst, int len) {
  return kVecMathSlot<&VecMathVariants::sinh_64f, kVecMathHi>(src, dst, len);
}
inline VekResult VecMathDispatchSinStd_32f(const float* src, float* dst, int len) {
  return kVecMathSlot<&VecMathVariants::sin_32f, kVecMathStd>(src, dst, len);
}
inline VekResult VecMathDispatchSinHi_32f(const float* src, float* dst, int len) {
  return kVecMathSlot<&VecMathVariants::sin_32f, kVecMathHi>(src, dst, len);
}
inline VekResult VecMathDispatchAtanStd_32f(const float* src, float* dst, int len) {
  return kVecMathSlot<&VecMathVariants::atan_32f, kVecMathStd>(src, dst, len);
}
inline VekResult VecMathDispatchSinStd_64f(const double* src, double* dst, int len) {
  return kVecMathSlot<&VecMathVariants::sin_64f, kVecMathStd>(src, dst, len);
}
inline VekResult VecMathDispatchSinHi_64f(const double* src, double* dst, int len) {
  return kVecMathSlot<&VecMathVariants::sin_64f, kVecMathHi>(src, dst, len);
}
// The sine's destination comes before the cosine's here and in the slot's call. Both have the same
// type, so a swap in either place goes unnoticed by the compiler.
inline VekResult VecMathDispatchSinCosStd_64f(const double* src, double* sinDst, double* cosDst, int len) {
  return kVecMathSlot<&VecMathVariants::sinCos_64f, kVecMathStd>(src, sinDst, cosDst, len);
}
inline VekResult VecMathDispatchSinCosHi_64f(const double* src, double* sinDst, double* cosDst, int len) {
  return kVecMathSlot<&VecMathVariants::sinCos_64f, kVecMathHi>(src, sinDst, cosDst, len);
}
inline VekResult VecMathDispatchSinCosFast_64f(const double* src, double* sinDst, double* cosDst, int len) {
  return kVecMathSlot<&VecMathVariants::sinCos_64f, kVecMathFast>(src, sinDst, cosDst, len);
}
// Source and destination differ in element type, complex in and real out, so this row has a
// function type of its own instead of VecMathUnary.
inline VekResult VecMathDispatchAbsStd_64fc(const Vek64fc* src, double* dst, int len) {
  return kVecMathSlot<&VecMathVariants::abs_64fc, kVecMathStd>(src, dst, len);
}
inline VekResult VecMathDispatchCosStd_64f(const double* src, double* dst, int len) {
  return kVecMathSlot<&VecMathVariants::cos_64f, kVecMathStd>(src, dst, len);
}
inline VekResult VecMathDispatchCosHi_64f(const double* src, double* dst, int len) {
  return kVecMathSlot<&VecMathVariants::cos_64f, kVecMathHi>(src, dst, len);
}
inline VekResult VecMathDispatchCosFast_64f(const double* src, double* dst, int len) {
  return kVecMathSlot<&VecMathVariants::cos_64f, kVecMathFast>(src, dst, len);
}
inline VekResult VecMathDispatchLnStd_32f(const float* src, float* dst, int len) {
  return kVecMathSlot<&VecMathVariants::ln_32f, kVecMathStd>(src, dst, len);
}
inline VekResult VecMathDispatchCosHi_32f(const float* src, float* dst, int len) {
  return kVecMathSlot<&VecMathVariants::cos_32f, kVecMathHi>(src, dst, len);
}
inline VekResult VecMathDispatchSqrtHi_64f(const double* src, double* dst, int len) {
  return kVecMathSlot<&VecMathVariants::sqrt_64f, kVecMathHi>(src, dst, len);
}
inline VekResult VecMathDispatchLnStd_64f(const double* src, double* dst, int len) {
  return kVecMathSlot<&VecMathVariants::ln_64f, kVecMathStd>(src, dst, len);
}
inline VekResult VecMathDispatchLnHi_64f(const double* src, double* dst, int len) {
  return kVecMathSlot<&VecMathVariants::ln_64f, kVecMathHi>(src, dst, len);
}
inline VekResult VecMathDispatchAtanStd_64f(const double* src, double* dst, int len) {
  return kVecMathSlot<&VecMathVariants::atan_64f, kVecMathStd>(src, dst, len);
}
inline VekResult VecMathDispatchSinCosStd_32f(const float* src, float* sinDst, float* cosDst, int len) {
  return kVecMathSlot<&VecMathVariants::sinCos_32f, kVecMathStd>(src, sinDst, cosDst, len);
}
// For x = 1 the kernel takes n = 1 and r = 1 - ln 2, about 0.307, and doubles e^r, about 1.359.
// Above about 88.72 the result is infinity with an overflow; below about -87.34 it is subnormal,
// and below about -103.97 zero, both reported as underflow.
inline VekResult VecMathDispatchExpStd_32f(const float* src, float* dst, int len) {
  return kVecMathSlot<&VecMathVariants::exp_32f, kVecMathStd>(src, dst, len);
}
// Here N is 1024: x = 1 gives n = 1477, so table entry 453 is multiplied by e^r and the exponent
// goes up by 1. Overflow starts above about 709.78, subnormal results below about -708.40, and
// zeros below about -745.13.
inline VekResult VecMathDispatchExpStd_64f(const double* src, double* dst, int len) {
  return kVecMathSlot<&VecMathVariants::exp_64f, kVecMathStd>(src, dst, len);
}
inline VekResult VecMathDispatchAtan2Std_32f(const float* y, const float* x, float* dst, int len) {
  return kVecMathSlot<&VecMathVariants::atan2_32f, kVecMathStd>(y, x, dst, len);
}
// One exponent c serves the whole array, and it comes after len. An int and a double convert to
// each other implicitly, so a call with the two swapped can still compile.
inline VekResult VecMathDispatchPowxHi_64f(const double* src, double* dst, int len, double c) {
  return kVecMathSlot<&VecMathVariants::powx_64f, kVecMathHi>(src, dst, len, c);
}
// The sinh and cosh rows have the same type, so only the member named here keeps this entry on the
// right function.
inline VekResult VecMathDispatchCoshHi_64f(const double* src, double* dst, int len) {
  return kVecMathSlot<&VecMathVariants::cosh_64f, kVecMathHi>(src, dst, len);
}

}  // namespace vek

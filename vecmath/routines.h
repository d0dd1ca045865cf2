// The routines of the core: twenty functions, each at standard accuracy (a few ulp), at high accuracy (under one) and
// fast (about half the digits). Callers outside the core go through vecmath/dispatch.h.
//
// A routine checks len and then its pointers. It writes every element, under its own floating-point environment, and
// returns the VecMathErrorClass of the last element that had one. A destination may be a source of the same type.
#pragma once

#include "vecmath/error_class.h"
#include "veks/types.h"

namespace vek {

template <class T>
using VecMathUnary = VekResult(const T* src, T* dst, int len);
template <class T>
using VecMathBinary = VekResult(const T* y, const T* x, T* dst, int len);
template <class T>
using VecMathPaired = VekResult(const T* src, T* sinDst, T* cosDst, int len);
using VecMathMagnitude = VekResult(const Vek64fc* src, double* dst, int len);
using VecMathPower = VekResult(const double* src, double* dst, int len, double c);

VecMathUnary<float> VecMathExpStd_32f, VecMathExpHi_32f, VecMathExpFast_32f;
VecMathUnary<double> VecMathExpStd_64f, VecMathExpHi_64f, VecMathExpFast_64f;
VecMathUnary<float> VecMathLnStd_32f, VecMathLnHi_32f, VecMathLnFast_32f;
VecMathUnary<double> VecMathLnStd_64f, VecMathLnHi_64f, VecMathLnFast_64f;
VecMathUnary<double> VecMathSqrtStd_64f, VecMathSqrtHi_64f, VecMathSqrtFast_64f;
VecMathUnary<float> VecMathCbrtStd_32f, VecMathCbrtHi_32f, VecMathCbrtFast_32f;
VecMathPower VecMathPowxStd_64f, VecMathPowxHi_64f, VecMathPowxFast_64f;
VecMathUnary<float> VecMathSinStd_32f, VecMathSinHi_32f, VecMathSinFast_32f;
VecMathUnary<double> VecMathSinStd_64f, VecMathSinHi_64f, VecMathSinFast_64f;
VecMathUnary<float> VecMathCosStd_32f, VecMathCosHi_32f, VecMathCosFast_32f;
VecMathUnary<double> VecMathCosStd_64f, VecMathCosHi_64f, VecMathCosFast_64f;
VecMathPaired<float> VecMathSinCosStd_32f, VecMathSinCosHi_32f, VecMathSinCosFast_32f;
VecMathPaired<double> VecMathSinCosStd_64f, VecMathSinCosHi_64f, VecMathSinCosFast_64f;
VecMathUnary<float> VecMathAtanStd_32f, VecMathAtanHi_32f, VecMathAtanFast_32f;
VecMathUnary<double> VecMathAtanStd_64f, VecMathAtanHi_64f, VecMathAtanFast_64f;
VecMathBinary<float> VecMathAtan2Std_32f, VecMathAtan2Hi_32f, VecMathAtan2Fast_32f;
VecMathBinary<double> VecMathAtan2Std_64f, VecMathAtan2Hi_64f, VecMathAtan2Fast_64f;
VecMathUnary<double> VecMathSinhStd_64f, VecMathSinhHi_64f, VecMathSinhFast_64f;
VecMathUnary<double> VecMathCoshStd_64f, VecMathCoshHi_64f, VecMathCoshFast_64f;
VecMathMagnitude VecMathAbsStd_64fc, VecMathAbsHi_64fc, VecMathAbsFast_64fc;

// x^c hands these exponents over: -1, -1/2, 3/2, and in its fast variant 1/3, -1/3 and 2/3.
VecMathUnary<double> VecMathInvStd_64f, VecMathInvHi_64f, VecMathInvFast_64f;
VecMathUnary<double> VecMathInvSqrtStd_64f, VecMathInvSqrtHi_64f, VecMathInvSqrtFast_64f;
VecMathUnary<double> VecMathPow3o2Std_64f, VecMathPow3o2Hi_64f, VecMathPow3o2Fast_64f;
VecMathUnary<double> VecMathCbrtFast_64f, VecMathInvCbrtFast_64f, VecMathPow2o3Fast_64f;

}  // namespace vek

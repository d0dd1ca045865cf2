// The exports that the vector math core computes: arc tangent, exponential, logarithm and cube root.
#include "veks/transcendental.h"

#include "core/checks.h"
#include "core/convert.h"
#include "math/chunks.h"
#include "vecmath/dispatch.h"
#include "veks/powers.h"

namespace vek {
namespace {

// Runs one core routine over a whole array and returns its status unchanged. The routine is a
// template argument, so each instantiation calls its own directly, and T is deduced from the
// pointers.
template <auto kRoutine, class T>
VekResult ByCore(const T* src, T* dst, int len) {
  // Any nonzero result ends the call here, before the core reads or writes an element.
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  return kRoutine(src, dst, len);
}

// Only a negative element is outside the domain, so the core's class tells all, and no scan of the source is needed.
template <auto kRoutine, class T>
VekResult Ln(const T* src, T* dst, int len) {
  // An argument error found by ByCore comes back through this same value and matches neither test
  // below, so the caller receives it as it is.
  const VekResult result = ByCore<kRoutine>(src, dst, len);
  if (result == VecMathErrorSingularity) return vekResultLogOfZero;
  return result == VecMathErrorDomain ? vekResultLogOfNegative : result;
}

// Source and destination differ in type, so the roots are computed as floats in a stack buffer,
// one chunk at a time, which needs no heap allocation whatever len is.
VekResult CubrtScaled(const int32_t* src, int16_t* dst, int len, int scaleFactor) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  constexpr int kBlock = 256;
  alignas(32) float roots[kBlock];
  ForEachChunk(len, kBlock, [&](ptrdiff_t i, int count) {
    // A float has 24 significant bits, so a source beyond 2^24 in magnitude may be rounded here,
    // before its root is taken.
    ConvertToFloat(src + i, +roots, count);
    // Works in place. The status is dropped, since a cube root exists for every finite number,
    // negative ones and zero included.
    VecMathDispatchCbrtStd_32f(roots, roots, count);
    // The root of an int32_t is at most about 1290 in magnitude, so before scaling each one fits
    // int16_t.
    ConvertToInteger(+roots, dst + i, count, vekRoundingNearestEven, scaleFactor);
  });
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksArctan_32f(const float* src, float* dst, int len) {
  return vek::ByCore<vek::VecMathDispatchAtanStd_32f>(src, dst, len);
}
VekResult veksArctan_64f(const double* src, double* dst, int len) {
  return vek::ByCore<vek::VecMathDispatchAtanStd_64f>(src, dst, len);
}
// The in-place forms pass one pointer as both source and destination, so the core routine must
// accept arrays that coincide exactly.
VekResult veksArctan_32f_I(float* srcDst, int len) {
  return vek::ByCore<vek::VecMathDispatchAtanStd_32f>(srcDst, srcDst, len);
}
VekResult veksArctan_64f_I(double* srcDst, int len) {
  return vek::ByCore<vek::VecMathDispatchAtanStd_64f>(srcDst, srcDst, len);
}

VekResult veksExp_32f(const float* src, float* dst, int len) {
  return vek::ByCore<vek::VecMathDispatchExpStd_32f>(src, dst, len);
}
VekResult veksExp_64f(const double* src, double* dst, int len) {
  return vek::ByCore<vek::VecMathDispatchExpStd_64f>(src, dst, len);
}
VekResult veksExp_32f_I(float* srcDst, int len) {
  return vek::ByCore<vek::VecMathDispatchExpStd_32f>(srcDst, srcDst, len);
}
VekResult veksExp_64f_I(double* srcDst, int len) {
  return vek::ByCore<vek::VecMathDispatchExpStd_64f>(srcDst, srcDst, len);
}

// The logarithms go through Ln instead of ByCore, to have the core's codes translated into the
// library's own.
VekResult veksLn_32f(const float* src, float* dst, int len) {
  return vek::Ln<vek::VecMathDispatchLnStd_32f>(src, dst, len);
}
VekResult veksLn_64f(const double* src, double* dst, int len) {
  return vek::Ln<vek::VecMathDispatchLnStd_64f>(src, dst, len);
}
VekResult veksLn_32f_I(float* srcDst, int len) { return vek::Ln<vek::VecMathDispatchLnStd_32f>(srcDst, srcDst, len); }
VekResult veksLn_64f_I(double* srcDst, int len) { return vek::Ln<vek::VecMathDispatchLnStd_64f>(srcDst, srcDst, len); }

VekResult veksCubrt_32f(const float* src, float* dst, int len) {
  return vek::ByCore<vek::VecMathDispatchCbrtStd_32f>(src, dst, len);
}
VekResult veksCubrt_32s16s_Sfs(const int32_t* src, int16_t* dst, int len, int scaleFactor) {
  return vek::CubrtScaled(src, dst, len, scaleFactor);
}

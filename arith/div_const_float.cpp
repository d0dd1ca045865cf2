// Floating-point vectors over a constant: one reciprocal, and then a product.
#include "arith/mul_float.h"
#include "core/checks.h"
#include "core/normal_range.h"
#include "simd/convert.h"
#include "simd/loop.h"
#include "veks/div.h"

namespace vek {
namespace {

template <std::floating_point T>
VekResult DivC(const T* src, T val, T* dst, int len) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  if (val == 0) return vekResultZeroDivisor;
  const T reciprocal = 1 / val;
  // The reciprocal of a tiny subnormal overflows: to infinity or, in a directed rounding mode, to the largest number.
  // That of a finite val beyond 2^126 (2^1022 in double) lies below the normal range, where a flush writes it or reads
  // it as zero, and the product would be 0 for every element, however large. Such elements are divided. The reciprocal
  // is found by its bits, since a NaN val is taken and a compare would raise invalid on its reciprocal.
  constexpr auto kLargest = MagnitudeBits(simd::kHighest<T>),
                 kInfinite = MagnitudeBits(std::numeric_limits<T>::infinity()),
                 kLeastNormal = MagnitudeBits(std::numeric_limits<T>::min());
  const auto magnitude = MagnitudeBits(reciprocal);
  const bool overflows = magnitude == kLargest || magnitude == kInfinite;
  if (overflows || (magnitude < kLeastNormal && IsFiniteArgument(val) && CallerFlushes())) [[unlikely]] {
    simd::MapEach<0, 1>(
        dst, len, [](auto a, auto b) VEK_INLINE_LAMBDA { return a / b; }, src, val);
  } else {
    MulC(src, reciprocal, dst, len);
  }
  return vekResultOk;
}

template <ComplexElement T>
VekResult DivC(const T* src, T val, T* dst, int len) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  // The imaginary part is squared alone: clang squared both parts in one vector, and a subnormal real part raised
  // underflow where the product is not formed.
  const Part<T> im = AfterChecks(val.im), squaredMagnitude = simd::MulAdd(val.re, val.re, im * im);
  if (squaredMagnitude == 0) return vekResultZeroDivisor;
  const Part<T> r = 1 / squaredMagnitude;
  // The product is rounded before it is negated: clang would otherwise multiply -r, which rounds the other way in
  // the directed modes.
  T reciprocal{r * val.re, -simd::Pin(r * val.im)};
  // Where the square reaches the top of the range, r is subnormal, and a flush takes the whole reciprocal to zero
  // though its parts are normal: they are divided then. No other mode meets this, for they are never both zero.
  if (reciprocal.re == 0 && reciprocal.im == 0) [[unlikely]]
    reciprocal = {val.re / squaredMagnitude, -simd::Pin(val.im / squaredMagnitude)};
  MulC(src, reciprocal, dst, len);
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksDivC_32f(const float* src, float val, float* dst, int len) { return vek::DivC(src, val, dst, len); }
VekResult veksDivC_64f(const double* src, double val, double* dst, int len) { return vek::DivC(src, val, dst, len); }
VekResult veksDivC_32fc(const Vek32fc* src, Vek32fc val, Vek32fc* dst, int len) {
  return vek::DivC(src, val, dst, len);
}
VekResult veksDivC_64fc(const Vek64fc* src, Vek64fc val, Vek64fc* dst, int len) {
  return vek::DivC(src, val, dst, len);
}
VekResult veksDivC_32f_I(float val, float* srcDst, int len) { return vek::DivC(srcDst, val, srcDst, len); }
VekResult veksDivC_64f_I(double val, double* srcDst, int len) { return vek::DivC(srcDst, val, srcDst, len); }
VekResult veksDivC_32fc_I(Vek32fc val, Vek32fc* srcDst, int len) { return vek::DivC(srcDst, val, srcDst, len); }
VekResult veksDivC_64fc_I(Vek64fc val, Vek64fc* srcDst, int len) { return vek::DivC(srcDst, val, srcDst, len); }

/*
 * Writes the magnitude of each element of a 16-bit or 32-bit integer, float or double vector, with
 * one checked template behind both the out-of-place and the in-place entry points.
 */
#include "core/checks.h"
#include "simd/convert.h"
#include "simd/loop.h"
#include "veks/normalize.h"

namespace vek {
namespace {

template <class T>
VekResult Abs(const T* src, T* dst, int len) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  const auto magnitude = [](simd::Vec<T> x) {
    if constexpr (std::floating_point<T>) {
      return simd::Abs(x);
    } else {
      // The lowest value has no opposite, so it counts as the next one up.
      x = simd::Max(x, simd::Splat<simd::Vec<T>>(-simd::kHighest<T>));
      // For int16_t, -32768 was raised to -32767 above and gives 32767; negated as it stood, it
      // would not fit the type.
      return x < 0 ? -x : x;
    }
  };
  simd::MapEach(dst, len, magnitude, src);
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksAbs_16s(const int16_t* src, int16_t* dst, int len) { return vek::Abs(src, dst, len); }
VekResult veksAbs_32s(const int32_t* src, int32_t* dst, int len) { return vek::Abs(src, dst, len); }
VekResult veksAbs_32f(const float* src, float* dst, int len) { return vek::Abs(src, dst, len); }
VekResult veksAbs_64f(const double* src, double* dst, int len) { return vek::Abs(src, dst, len); }
// In place, one pointer is both source and destination, as each result depends on its own element
// alone.
VekResult veksAbs_16s_I(int16_t* srcDst, int len) { return vek::Abs(srcDst, srcDst, len); }
VekResult veksAbs_32s_I(int32_t* srcDst, int len) { return vek::Abs(srcDst, srcDst, len); }
VekResult veksAbs_32f_I(float* srcDst, int len) { return vek::Abs(srcDst, srcDst, len); }
VekResult veksAbs_64f_I(double* srcDst, int len) { return vek::Abs(srcDst, srcDst, len); }

// Replacing NaNs. The test is on the bits, so that even a signalling NaN raises no flag.
#include "veks/replace_nan.h"

#include "core/checks.h"
#include "simd/loop.h"

namespace vek {
namespace {

template <class T>
VekResult ReplaceNan(T* srcDst, int len, T value) {
  if (VekResult error = CheckVectors(len, srcDst)) return error;
  using V = simd::Vec<T>;
  simd::ForEachBlock<simd::kWidth<T>>(len, [=](auto block, auto) VEK_INLINE_LAMBDA {
    const V x = block.Load(srcDst);
    const auto isNan = simd::AsSigned(simd::Abs(x)) > simd::AsSigned(std::numeric_limits<T>::infinity());
    if (simd::Any(isNan)) [[unlikely]]
      block.Store(srcDst, isNan ? simd::Splat<V>(value) : x);
  });
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksReplaceNAN_32f_I(float* srcDst, int len, float value) { return vek::ReplaceNan(srcDst, len, value); }
VekResult veksReplaceNAN_64f_I(double* srcDst, int len, double value) { return vek::ReplaceNan(srcDst, len, value); }

// Floats times a constant, stored as 16-bit integers.
#include "core/checks.h"
#include "core/convert_scaling.h"
#include "core/fp_env.h"
#include "simd/loop.h"
#include "simd/scale.h"
#include "veks/mul.h"

namespace vek {
namespace {

using namespace simd;
using Floats = Vec<float>;

// The scale factors whose power of two is a normal float.
constexpr int kMinScaleFactor = -127, kMaxScaleFactor = 126;

template <class Product>
VEK_INLINE void MapRounded(const float* src, int16_t* dst, ptrdiff_t len, Product product) {
  const auto op = [=](std::array<Floats, 2> x) VEK_INLINE_LAMBDA {
    return Narrow<int16_t>(std::array{RoundToInt32(product(x[0])), RoundToInt32(product(x[1]))});
  };
  MapEach<kWidth<int16_t>, 2>(dst, len, op, src);
}

// A NaN gives the upper bound.
VEK_INLINE Floats Limited(Floats x) { return Max(Min(x, Splat<Floats>(INT16_MAX)), Splat<Floats>(INT16_MIN)); }

VekResult MulCSfs(const float* src, float val, int16_t* dst, int len, int scaleFactor) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  const float scale = NormalPowerOfTwo<float>(-std::clamp(scaleFactor, kMinScaleFactor, kMaxScaleFactor));
  // This product alone is rounded in the caller's mode.
  const float factor = scaleFactor == 0 ? val : RunFenced([=] { return val * scale; });
  const bool overflowed = IsFinite(val) && !IsFinite(factor);
  RunGuarded<Restore::kControl>(mxcsr::kNearest, mxcsr::kRounding, [=] {
    if (!overflowed) return MapRounded(src, dst, len, [=](Floats x) VEK_INLINE_LAMBDA { return Limited(x * factor); });
    // The infinity stands for a finite number, whose product with zero is zero.
    MapRounded(src, dst, len, [=](Floats x) VEK_INLINE_LAMBDA { return Limited(x * (x == 0 ? x : factor)); });
  });
  return vekResultOk;
}

VekResult MulCLow(const float* src, float val, int16_t* dst, int len) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  MapRounded(src, dst, len, [=](Floats x) VEK_INLINE_LAMBDA { return x * val; });
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksMulC_32f16s_Sfs(const float* src, float val, int16_t* dst, int len, int scaleFactor) {
  return vek::MulCSfs(src, val, dst, len, scaleFactor);
}
VekResult veksMulC_Low_32f16s(const float* src, float val, int16_t* dst, int len) {
  return vek::MulCLow(src, val, dst, len);
}

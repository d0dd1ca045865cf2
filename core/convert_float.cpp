// Conversions to floating point, in the caller's environment.
#include <cfloat>

#include "core/checks.h"
#include "core/convert.h"
#include "core/convert_scaling.h"
#include "simd/convert.h"
#include "simd/loop.h"
#include "veks/convert.h"

namespace vek {
namespace {

using namespace simd;

// A double beyond the range of a float, an infinity included, ends at the nearer of ±FLT_MAX:
// 1e300 gives FLT_MAX. Other source types skip the clamp, since their values lie within the range
// of Dst.
template <class Dst, Vector V>
VEK_INLINE auto FloatLanes(V x) {
  // The bounds come first, so that a NaN passes.
  if constexpr (std::same_as<Lane<V>, double>) x = Max(Splat<V>(-FLT_MAX), Min(Splat<V>(FLT_MAX), x));
  return Convert<Dst>(x);
}

// Serves both ConvertToFloat and the unscaled exports, so a change here reaches the two alike.
template <class Src, class Dst>
VEK_INLINE void MapToFloat(const Src* src, Dst* dst, ptrdiff_t count) {
  // A shorter loop runs up to a third slower, depending on where it falls among the lines of the instruction cache.
  MapEach<0, 8>(
      dst, count, [](auto x) VEK_INLINE_LAMBDA { return FloatLanes<Dst>(x); }, src);
}

}  // namespace

// The header only declares this template, so other files link against the instantiations below. A
// new pair of types needs its own line there, or linking fails.
template <class Src, class Dst>
void ConvertToFloat(const Src* src, Dst* dst, ptrdiff_t count) {
  MapToFloat(src, dst, count);
}

// The conversions that the rest of the library uses.
template void ConvertToFloat(const uint8_t*, float*, ptrdiff_t);
template void ConvertToFloat(const uint16_t*, float*, ptrdiff_t);
template void ConvertToFloat(const int16_t*, float*, ptrdiff_t);
template void ConvertToFloat(const int32_t*, float*, ptrdiff_t);
template void ConvertToFloat(const int32_t*, double*, ptrdiff_t);
template void ConvertToFloat(const double*, float*, ptrdiff_t);

namespace {

template <class Src, class Dst>
VekResult ToFloat(const Src* src, Dst* dst, int len) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  // The loop here rather than behind a call, which a short array would feel.
  MapToFloat(src, dst, len);
  return vekResultOk;
}

// The factor is a power of two with the sign of scaleFactor turned, so that a positive scale
// factor divides.
template <class Src, class Dst>
Dst FactorOf(int scaleFactor) {
  if constexpr (std::same_as<Src, int16_t> && std::same_as<Dst, float>) {
    return ConvertScaleFactor<float>(scaleFactor);
  } else {
    // Within these bounds every product is zero or normal.
    using Limits = std::numeric_limits<Dst>;
    // From int32_t to float the scale factor is held between 32 - 128 = -96 and 1 + 125 = 126. At
    // one end 2^31 · 2^96 = 2^127 still fits, at the other 1 · 2^-126 is the smallest normal
    // float. A scale factor of 200 therefore acts as 126.
    constexpr int kSourceBits = 8 * sizeof(Src);
    return NormalPowerOfTwo<Dst>(
        -std::clamp(scaleFactor, kSourceBits - Limits::max_exponent, 1 - Limits::min_exponent));
  }
}

template <class Src, class Dst>
VekResult ToFloatScaled(const Src* src, Dst* dst, int len, int scaleFactor) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  // Converting first leaves the rounding to the conversion. Multiplying by a power of two is then
  // exact as long as the product is zero or normal.
  WithFactor(FactorOf<Src, Dst>(scaleFactor), [=](auto scale) {
    MapEach(
        dst, len, [=](auto x) VEK_INLINE_LAMBDA { return scale(Convert<Dst>(x)); }, src);
  });
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksConvert_8s32f(const int8_t* src, float* dst, int len) { return vek::ToFloat(src, dst, len); }
VekResult veksConvert_8u32f(const uint8_t* src, float* dst, int len) { return vek::ToFloat(src, dst, len); }
VekResult veksConvert_16s32f(const int16_t* src, float* dst, int len) { return vek::ToFloat(src, dst, len); }
VekResult veksConvert_16u32f(const uint16_t* src, float* dst, int len) { return vek::ToFloat(src, dst, len); }
// A float has 24 significant bits, so larger integers may be rounded: to nearest, 16777217 gives
// 16777216.
VekResult veksConvert_32s32f(const int32_t* src, float* dst, int len) { return vek::ToFloat(src, dst, len); }
VekResult veksConvert_32s64f(const int32_t* src, double* dst, int len) { return vek::ToFloat(src, dst, len); }
// Exact up to a magnitude of 2^53; beyond it the caller's rounding mode can decide the last bit.
VekResult veksConvert_64s64f(const int64_t* src, double* dst, int len) { return vek::ToFloat(src, dst, len); }
VekResult veksConvert_32f64f(const float* src, double* dst, int len) { return vek::ToFloat(src, dst, len); }
// The one export here that passes through the clamp in FloatLanes.
VekResult veksConvert_64f32f(const double* src, float* dst, int len) { return vek::ToFloat(src, dst, len); }

VekResult veksConvert_16s32f_Sfs(const int16_t* src, float* dst, int len, int scaleFactor) {
  return vek::ToFloatScaled(src, dst, len, scaleFactor);
}
// Scale factor 3 turns 40 into 5, and -3 turns it into 320.
VekResult veksConvert_32s32f_Sfs(const int32_t* src, float* dst, int len, int scaleFactor) {
  return vek::ToFloatScaled(src, dst, len, scaleFactor);
}
VekResult veksConvert_16s64f_Sfs(const int16_t* src, double* dst, int len, int scaleFactor) {
  return vek::ToFloatScaled(src, dst, len, scaleFactor);
}
VekResult veksConvert_32s64f_Sfs(const int32_t* src, double* dst, int len, int scaleFactor) {
  return vek::ToFloatScaled(src, dst, len, scaleFactor);
}

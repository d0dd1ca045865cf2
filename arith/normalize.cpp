// (x - vSub)/vDiv, by a reciprocal that is formed once.
#include "arith/normalize.h"

#include "core/checks.h"
#include "core/fill.h"
#include "core/fp_env.h"
#include "simd/convert.h"
#include "simd/nan_order.h"
#include "veks/normalize.h"

namespace vek {
namespace {

using namespace simd;

// Single-precision vectors shorter than this subtract first; all others take the fused formula.
template <class T>
constexpr int kFusedFrom = sizeof(Part<T>) == 8 ? 0 : 64 * kParts<T>;

template <class T>
VekResult Normalize(const T* src, T* dst, int len, T vSub, Part<T> vDiv) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  // Tested by its bits: a compare would raise the denormal flag on a subnormal, which is refused, and invalid on a
  // NaN, which is taken.
  if (MagnitudeBits(vDiv) < MagnitudeBits(std::numeric_limits<Part<T>>::min())) return vekResultZeroDivisor;

  using V = Vec<Part<T>>;
  const Part<T> reciprocal = 1 / vDiv;
  if (len < kFusedFrom<T>) {
    SubtractThenMultiply(src, dst, len, vSub, reciprocal);
  } else {
    // r·x + (-q), so that a NaN q always comes out negated: g++ makes either form of r·x - q. q is rounded before it
    // is negated: clang would otherwise divide -vSub, which differs from -q in the directed modes.
    const auto fused = [r = Splat<V>(reciprocal), minusQ = -Pin(RepeatConstant<V>(vSub) / vDiv)](V x) {
      return nan_order::MulAdd(r, x, minusQ);
    };
    MapEach(dst, len, fused, src);
  }
  return vekResultOk;
}

// dst = formula(src), which takes 32-bit integers to floats; rounded in the caller's mode and saturated.
template <class T, class Formula>
VEK_INLINE void MapThroughFloat(const T* src, T* dst, ptrdiff_t len, Formula formula) {
  const auto op = [formula](Vec<int16_t> x) {
    const auto wide = Unpack(x);
    return Pack<int16_t>(RoundToInt32(formula(wide[0])), RoundToInt32(formula(wide[1])));
  };
  MapEach(dst, len, op, src);
}

template <class T>
VekResult Normalize(const T* src, T* dst, int len, T vSub, int vDiv, int scaleFactor) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  if (vDiv == 0) return vekResultZeroDivisor;

  const float divisor = vDiv, reciprocal = 1 / divisor;
  const float power = As<float>((127 - std::clamp(scaleFactor, -127, 127)) << 23);  // 2^-scaleFactor, or 0.
  const double gain = Abs(double{power} * reciprocal);
  const Vec<int32_t> offset = Unpack(Repeat<Vec<int16_t>>(vSub))[0];

  // |x - vSub| < 2^16: below the first gain every result is under one half, and below the second it fits 32 bits.
  if (gain < 0x1p-17) {
    Zero(dst, len);
  } else if (gain < 0x1p15 - 0x1p-16 && scaleFactor >= -16) {
    const Vec<float> a = Splat<Vec<float>>(reciprocal * power), b = Convert<float>(offset) / divisor * power;
    MapThroughFloat(src, dst, len, [=](Vec<int32_t> x) { return MulSub(a, Convert<float>(x), b); });
  } else {
    const auto saturating = [=](Vec<int32_t> x) {
      return Clamp(Convert<float>(x - offset) * reciprocal * power, -0x1p31f, 0x1.fffffep30f);
    };
    RunGuarded<Restore::kWholeWord>(0, 0, [=] { MapThroughFloat(src, dst, len, saturating); });
  }
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksNormalize_32f(const float* src, float* dst, int len, float vSub, float vDiv) {
  return vek::Normalize(src, dst, len, vSub, vDiv);
}
VekResult veksNormalize_64f(const double* src, double* dst, int len, double vSub, double vDiv) {
  return vek::Normalize(src, dst, len, vSub, vDiv);
}
VekResult veksNormalize_32fc(const Vek32fc* src, Vek32fc* dst, int len, Vek32fc vSub, float vDiv) {
  return vek::Normalize(src, dst, len, vSub, vDiv);
}
VekResult veksNormalize_64fc(const Vek64fc* src, Vek64fc* dst, int len, Vek64fc vSub, double vDiv) {
  return vek::Normalize(src, dst, len, vSub, vDiv);
}
VekResult veksNormalize_32f_I(float* srcDst, int len, float vSub, float vDiv) {
  return vek::Normalize(srcDst, srcDst, len, vSub, vDiv);
}
VekResult veksNormalize_64f_I(double* srcDst, int len, double vSub, double vDiv) {
  return vek::Normalize(srcDst, srcDst, len, vSub, vDiv);
}
VekResult veksNormalize_32fc_I(Vek32fc* srcDst, int len, Vek32fc vSub, float vDiv) {
  return vek::Normalize(srcDst, srcDst, len, vSub, vDiv);
}
VekResult veksNormalize_64fc_I(Vek64fc* srcDst, int len, Vek64fc vSub, double vDiv) {
  return vek::Normalize(srcDst, srcDst, len, vSub, vDiv);
}

VekResult veksNormalize_16s_Sfs(const int16_t* src, int16_t* dst, int len, int16_t vSub, int vDiv, int scaleFactor) {
  return vek::Normalize(src, dst, len, vSub, vDiv, scaleFactor);
}
VekResult veksNormalize_16sc_Sfs(const Vek16sc* src, Vek16sc* dst, int len, Vek16sc vSub, int vDiv, int scaleFactor) {
  return vek::Normalize(src, dst, len, vSub, vDiv, scaleFactor);
}
VekResult veksNormalize_16s_ISfs(int16_t* srcDst, int len, int16_t vSub, int vDiv, int scaleFactor) {
  return vek::Normalize(srcDst, srcDst, len, vSub, vDiv, scaleFactor);
}
VekResult veksNormalize_16sc_ISfs(Vek16sc* srcDst, int len, Vek16sc vSub, int vDiv, int scaleFactor) {
  return vek::Normalize(srcDst, srcDst, len, vSub, vDiv, scaleFactor);
}

// Phases of 16-bit data, in single precision with nothing fused, and with reciprocals from the processor's estimate.
#include <cmath>
#include <numbers>

#include "core/checks.h"
#include "core/convert_scaling.h"
#include "math/complex_lanes.h"
#include "veks/polar.h"

namespace vek {
namespace {

using namespace simd;
using Floats = Vec<float>;

constexpr float kPi = std::numbers::pi_v<float>;

VEK_INLINE Floats Reciprocal(Floats v) {
  const Floats estimate = ReciprocalEstimate(v);
  return (2 - v * estimate) * estimate;
}

// atan(t) for t from 0 to 1.
VEK_INLINE Floats RationalArctan(Floats t) {
  constexpr float kP1 = As<float>(0x3f8f63d4), kP2 = As<float>(0x3e8f9e4b), kP3 = As<float>(0x3c0c443b);
  constexpr float kQ1 = As<float>(0x3fba0e7d), kQ2 = As<float>(0x3f10a5df), kQ3 = As<float>(0x3d48c6ab);
  const Floats s = t * t;
  return Reciprocal(((kQ3 * s + kQ2) * s + kQ1) * s + 1) * ((((kP3 * s + kP2) * s + kP1) * s + 1) * t);
}

// Gives an angle of the upper half plane the sign of im, and takes rightAngle for it on the imaginary axis.
VEK_INLINE Floats SignedPhase(Split<Floats> z, Floats angle, float rightAngle) {
  const Floats onAxis = z.im == 0 ? Floats{} : Splat<Floats>(rightAngle);
  return Xor(z.re == 0 ? onAxis : angle, SignBit(z.im));
}

// Within 1e-6, relative. The lanes whose reciprocal is not used take that of 1, so none raises a flag.
VEK_INLINE Floats RationalPhase(ShortPairs pairs) {
  auto z = FloatPartsOf(pairs);
  const Floats one = Splat<Floats>(1), slope = Reciprocal(Max(Abs(z.re), one)) * Abs(z.im);
  const auto steep = slope > 1;
  const Floats octant = RationalArctan(steep ? Reciprocal(Max(slope, one)) : slope);
  const Floats quadrant = steep ? kPi / 2 - octant : octant;
  return SignedPhase(z, z.re < 0 ? kPi - quadrant : quadrant, kPi / 2);
}

// π/4·(1 - (|re| - |im|)/(|re| + |im|)) in the first quadrant: within 0.08, for a result in whole radians.
VEK_INLINE Floats CoarsePhase(ShortPairs pairs) {
  constexpr float kZeroGuard = 1e-10f, kThreeQuartersPi = As<float>(0x4016cbe4);
  auto z = FloatPartsOf(pairs);
  const Floats a = Abs(z.re), b = Abs(z.im) + kZeroGuard;
  const Floats offset = (Reciprocal(b + a) * Xor(a - b, SignBit(z.re))) * (kPi / 4);
  return SignedPhase(z, (z.re < 0 ? Splat<Floats>(kThreeQuartersPi) : Splat<Floats>(kPi / 4)) - offset, 2);
}

Vek16sc ElementAt(ptrdiff_t i, const Vek16sc* src) { return Load<Vek16sc>(src + i); }
Vek16sc ElementAt(ptrdiff_t i, const int16_t* re, const int16_t* im) {
  return {Load<int16_t>(re + i), Load<int16_t>(im + i)};
}

// For the factors at which the product would not fit 32 bits. Halves round away from zero.
int16_t SaturatingPhase(Vek16sc z, float factor) {
  const float phase = static_cast<float>(std::atan2(z.im, z.re)) * factor;
  return static_cast<int16_t>(Clamp<float>(phase + (phase < 0 ? -0.5f : 0.5f), INT16_MIN, INT16_MAX));
}

template <class... Sources>
VekResult Phase(float* dst, int len, Sources... sources) {
  if (VekResult error = CheckVectors(len, sources..., dst)) return error;
  const auto phase = [](ShortPairs z) VEK_INLINE_LAMBDA { return RationalPhase(z); };
  MapPairs<Walk::kInOrder>(dst, len, phase, sources...);
  // Callers may rely on finding the invalid-operation flag clear; the underflow flag goes with it.
  constexpr uint32_t kUnderflowFlag = 0x0010;
  if (const uint32_t word = GetMxcsr(); word & mxcsr::kInvalidFlag)
    RestoreMxcsr(word & ~(mxcsr::kInvalidFlag | kUnderflowFlag));
  return vekResultOk;
}

template <class... Sources>
VekResult PhaseScaled(int16_t* dst, int len, int scaleFactor, Sources... sources) {
  if (VekResult error = CheckVectors(len, sources..., dst)) return error;
  constexpr int kFirstAllZero = 2, kMinVectorScale = -28, kAllSaturated = -32;
  const float factor = NormalPowerOfTwo<float>(-std::clamp(scaleFactor, kAllSaturated, kFirstAllZero));
  if (scaleFactor >= kFirstAllZero) {
    Zero(dst, len);
  } else if (scaleFactor == 0) {
    const auto coarse = [](ShortPairs z) VEK_INLINE_LAMBDA { return RoundToInt32(CoarsePhase(z)); };
    MapPairs(dst, len, coarse, sources...);
  } else if (scaleFactor >= kMinVectorScale) {
    const auto scaled = [=](ShortPairs z) VEK_INLINE_LAMBDA { return RoundToInt32(RationalPhase(z) * factor); };
    MapPairs(dst, len, scaled, sources...);
  } else {
    for (int i = 0; i < len; ++i) Store(dst + i, SaturatingPhase(ElementAt(i, sources...), factor));
  }
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksPhase_16s32f(const int16_t* srcRe, const int16_t* srcIm, float* dst, int len) {
  return vek::Phase(dst, len, srcRe, srcIm);
}
VekResult veksPhase_16sc32f(const Vek16sc* src, float* dst, int len) { return vek::Phase(dst, len, src); }

VekResult veksPhase_16s_Sfs(const int16_t* srcRe, const int16_t* srcIm, int16_t* dst, int len, int scaleFactor) {
  return vek::PhaseScaled(dst, len, scaleFactor, srcRe, srcIm);
}
VekResult veksPhase_16sc_Sfs(const Vek16sc* src, int16_t* dst, int len, int scaleFactor) {
  return vek::PhaseScaled(dst, len, scaleFactor, src);
}

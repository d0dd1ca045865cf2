// Squared magnitudes.
#include "core/checks.h"
#include "math/complex_lanes.h"
#include "veks/polar.h"

namespace vek {
namespace {

using namespace simd;

// Computes re² + im² for each complex element, read either from two separate arrays or from one
// interleaved array. The exports at the end forward to PowerSpectr or, where there is a scale
// factor, to PowerSpectrScaled, and both return a failed check before a kernel runs. PowerSpectr
// lets the types of dst and the sources choose the kernel overload, while PowerSpectrScaled
// chooses its arithmetic by the range of the scale factor.
void PowerSpectrKernel(float* dst, ptrdiff_t len, const float* re, const float* im) {
  MapEach(dst, len, FusedPower{}, re, im);
}
void PowerSpectrKernel(double* dst, ptrdiff_t len, const double* re, const double* im) {
  MapEach(dst, len, RoundedPower{}, re, im);
}
void PowerSpectrKernel(double* dst, ptrdiff_t len, const Vek64fc* src) { MapEach<4>(dst, len, RoundedPower{}, src); }

// The results before the first aligned one are fused.
void PowerSpectrKernel(float* dst, ptrdiff_t len, const Vek32fc* src) {
  // Capped at len, so that an array ending before the aligned address leaves the second call 0
  // elements, not a negative count.
  const ptrdiff_t head = std::min(len, HeadToAlignment<Unaligned::kAllHead>(dst));
  MapEach<8, 1>(dst, head, FusedPower{}, src);
  MapEach<8>(dst + head, len - head, RoundedPower{}, src + head);
}

template <class... Sources>
  requires(std::same_as<Part<Sources>, int16_t> && ...)
void PowerSpectrKernel(float* dst, ptrdiff_t len, const Sources*... sources) {
  // With both parts -32768 the power is 2^31, one more than int32_t holds, so it must be treated
  // as unsigned until it is a float.
  const auto power = [](ShortPairs z) VEK_INLINE_LAMBDA { return PowerToFloat(ExactPower(z)); };
  MapPairs(dst, len, power, sources...);
}

template <class Dst, class... Sources>
VekResult PowerSpectr(Dst* dst, int len, Sources... sources) {
  if (VekResult error = CheckVectors(len, sources..., dst)) return error;
  PowerSpectrKernel(dst, len, sources...);
  return vekResultOk;
}

// The shift down truncates.
template <class... Sources>
VekResult PowerSpectrScaled(int16_t* dst, int len, int scaleFactor, Sources... sources) {
  if (VekResult error = CheckVectors(len, sources..., dst)) return error;
  // The largest power is 2^31, which a shift by 32 already takes to 0.
  if (scaleFactor >= 32) {
    Zero(dst, len);
  } else if (scaleFactor > 0) {
    // A power of 29 at scale factor 3 gives 3, though 29/8 is 3.625. Shifting by at least 1 brings
    // even 2^31 into signed range.
    const auto down = [=](ShortPairs z) VEK_INLINE_LAMBDA { return AsSigned(ShiftRight(ExactPower(z), scaleFactor)); };
    MapPairs(dst, len, down, sources...);
  } else {
    // At 15 places any nonzero power already exceeds INT16_MAX, so larger counts add nothing.
    // Clamping before the negation also keeps INT_MIN from overflowing.
    const int count = -std::max(scaleFactor, -15);
    const auto up = [=](ShortPairs z) VEK_INLINE_LAMBDA {
      // The minimum comes first so that the shift cannot reach the sign bit: 32767 << 15 is still
      // below 2^31.
      return AsSigned(ShiftLeft(Min(ExactPower(z), Splat<Vec<uint32_t>>(INT16_MAX)), count));
    };
    MapPairs(dst, len, up, sources...);
  }
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksPowerSpectr_32f(const float* srcRe, const float* srcIm, float* dst, int len) {
  return vek::PowerSpectr(dst, len, srcRe, srcIm);
}
VekResult veksPowerSpectr_64f(const double* srcRe, const double* srcIm, double* dst, int len) {
  return vek::PowerSpectr(dst, len, srcRe, srcIm);
}
VekResult veksPowerSpectr_32fc(const Vek32fc* src, float* dst, int len) { return vek::PowerSpectr(dst, len, src); }
VekResult veksPowerSpectr_64fc(const Vek64fc* src, double* dst, int len) { return vek::PowerSpectr(dst, len, src); }
VekResult veksPowerSpectr_16s32f(const int16_t* srcRe, const int16_t* srcIm, float* dst, int len) {
  return vek::PowerSpectr(dst, len, srcRe, srcIm);
}
VekResult veksPowerSpectr_16sc32f(const Vek16sc* src, float* dst, int len) { return vek::PowerSpectr(dst, len, src); }

VekResult veksPowerSpectr_16s_Sfs(const int16_t* srcRe, const int16_t* srcIm, int16_t* dst, int len, int scaleFactor) {
  return vek::PowerSpectrScaled(dst, len, scaleFactor, srcRe, srcIm);
}
VekResult veksPowerSpectr_16sc_Sfs(const Vek16sc* src, int16_t* dst, int len, int scaleFactor) {
  return vek::PowerSpectrScaled(dst, len, scaleFactor, src);
}

// Thresholds of absolute values.
#include "core/threshold_abs.h"

#include "core/copy.h"
#include "core/threshold_frame.h"
#include "veks/threshold.h"

namespace vek {
namespace {

using namespace simd;

// The sign bits and the magnitude of x under them, with the mask held in a register. Made from a constant each time,
// as Abs and SignBit make it, g++ builds the mask again in each straight run of blocks after MapEach's loop, three
// instructions a run, which cost 64 doubles a twelfth of their time.
template <class T>
struct SignMask {
  Vec<T> bits = Pin(Splat<Vec<T>>(T{-0.0}));

  VEK_INLINE Vec<T> Sign(Vec<T> x) const { return And(x, bits); }
  VEK_INLINE Vec<T> Magnitude(Vec<T> x) const { return As<Vec<T>>(AsSigned(x) & ~AsSigned(bits)); }
};

// Lanes where the mask, all ones or all zeros in each, is set from a, the others from b. Written out, since clang 16
// negated both comparisons of a range and its selection, two instructions more a vector, and g++ 12 compares a mask
// that it cannot see with zero before it blends by the intrinsic.
template <Vector V>
VEK_INLINE V ByteBlend(V mask, V a, V b) {
  V blended;
  asm("vpblendvb %1, %2, %3, %0" : "=x"(blended) : "x"(mask), "x"(a), "x"(b));
  return blended;
}

template <class T>
VekResult LimitAbs(const T* src, T* dst, int len, T level) {
  if (VekResult error = CheckMagnitudeLevel(src, dst, len, level)) return error;
  const auto limit = [](Vec<T> x, Vec<T> high) VEK_INLINE_LAMBDA {
    // The order of the operands keeps a NaN in double precision, and replaces it in single.
    return std::same_as<T, double> ? Min(high, Max(-high, x)) : Max(Min(x, high), -high);
  };
  MapEach<0, kThresholdUnroll>(dst, len, limit, src, level);
  return vekResultOk;
}

template <class T>
VekResult RaiseAbs(const T* src, T* dst, int len, T level) {
  if (VekResult error = CheckMagnitudeLevel(src, dst, len, level)) return error;
  if constexpr (std::floating_point<T>) {
    // Comparing the bits keeps a NaN, and does not heed denormals-are-zero.
    const auto raise = [sign = SignMask<T>()](Vec<T> x, Vec<T> at) VEK_INLINE_LAMBDA {
      return Or(As<Vec<T>>(Max(AsSigned(sign.Magnitude(x)), AsSigned(at))), sign.Sign(x));
    };
    MapEach<0, kThresholdUnroll>(dst, len, raise, src, level);
  } else if constexpr (std::same_as<T, int32_t>) {
    ThresholdLTAbsKernel(src, dst, len, level);
  } else if (level > 0) {
    // Read as unsigned, the values to keep are the one range from level to -level.
    const auto raise = [=](Vec<T> x) VEK_INLINE_LAMBDA { return AsSigned(Clamp(AsUnsigned(x), level, -level)); };
    MapEach<0, kThresholdUnroll>(dst, len, raise, src);
  } else if (src != dst) {
    Copy(src, dst, len);
  }
  return vekResultOk;
}

template <class T>
VekResult ReplaceSmall(const T* src, T* dst, int len, T level, T value) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  if constexpr (std::floating_point<T>) {
    // x is pinned, where g++ folded its load into the magnitude's mask and loaded it again for the blend, which took
    // its build 1.25 to 1.5 times as long as clang's on an AMD EPYC of family 26.
    const auto replace = [=, sign = SignMask<T>()](Vec<T> x) VEK_INLINE_LAMBDA {
      x = Pin(x);
      return sign.Magnitude(x) < level ? value : x;
    };
    MapEach<0, kThresholdUnroll>(dst, len, replace, src);
  } else {
    // Two comparisons, for the lowest integer has no absolute value.
    const T high = std::max<T>(level, 0), low = -high;
    MapEach<0, kThresholdUnroll>(
        dst, len,
        [=](Vec<T> x) VEK_INLINE_LAMBDA { return ByteBlend((x > low) & (x < high), Splat<Vec<T>>(value), x); }, src);
  }
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksThreshold_GTAbs_16s(const int16_t* src, int16_t* dst, int len, int16_t level) {
  return vek::LimitAbs(src, dst, len, level);
}
VekResult veksThreshold_GTAbs_32s(const int32_t* src, int32_t* dst, int len, int32_t level) {
  return vek::LimitAbs(src, dst, len, level);
}
VekResult veksThreshold_GTAbs_32f(const float* src, float* dst, int len, float level) {
  return vek::LimitAbs(src, dst, len, level);
}
VekResult veksThreshold_GTAbs_64f(const double* src, double* dst, int len, double level) {
  return vek::LimitAbs(src, dst, len, level);
}
VekResult veksThreshold_GTAbs_16s_I(int16_t* srcDst, int len, int16_t level) {
  return vek::LimitAbs(srcDst, srcDst, len, level);
}
VekResult veksThreshold_GTAbs_32s_I(int32_t* srcDst, int len, int32_t level) {
  return vek::LimitAbs(srcDst, srcDst, len, level);
}
VekResult veksThreshold_GTAbs_32f_I(float* srcDst, int len, float level) {
  return vek::LimitAbs(srcDst, srcDst, len, level);
}
VekResult veksThreshold_GTAbs_64f_I(double* srcDst, int len, double level) {
  return vek::LimitAbs(srcDst, srcDst, len, level);
}

VekResult veksThreshold_LTAbs_16s(const int16_t* src, int16_t* dst, int len, int16_t level) {
  return vek::RaiseAbs(src, dst, len, level);
}
VekResult veksThreshold_LTAbs_32s(const int32_t* src, int32_t* dst, int len, int32_t level) {
  return vek::RaiseAbs(src, dst, len, level);
}
VekResult veksThreshold_LTAbs_32f(const float* src, float* dst, int len, float level) {
  return vek::RaiseAbs(src, dst, len, level);
}
VekResult veksThreshold_LTAbs_64f(const double* src, double* dst, int len, double level) {
  return vek::RaiseAbs(src, dst, len, level);
}
VekResult veksThreshold_LTAbs_16s_I(int16_t* srcDst, int len, int16_t level) {
  return vek::RaiseAbs(srcDst, srcDst, len, level);
}
VekResult veksThreshold_LTAbs_32s_I(int32_t* srcDst, int len, int32_t level) {
  return vek::RaiseAbs(srcDst, srcDst, len, level);
}
VekResult veksThreshold_LTAbs_32f_I(float* srcDst, int len, float level) {
  return vek::RaiseAbs(srcDst, srcDst, len, level);
}
VekResult veksThreshold_LTAbs_64f_I(double* srcDst, int len, double level) {
  return vek::RaiseAbs(srcDst, srcDst, len, level);
}

VekResult veksThreshold_LTAbsVal_16s(const int16_t* src, int16_t* dst, int len, int16_t level, int16_t value) {
  return vek::ReplaceSmall(src, dst, len, level, value);
}
VekResult veksThreshold_LTAbsVal_32s(const int32_t* src, int32_t* dst, int len, int32_t level, int32_t value) {
  return vek::ReplaceSmall(src, dst, len, level, value);
}
VekResult veksThreshold_LTAbsVal_32f(const float* src, float* dst, int len, float level, float value) {
  return vek::ReplaceSmall(src, dst, len, level, value);
}
VekResult veksThreshold_LTAbsVal_64f(const double* src, double* dst, int len, double level, double value) {
  return vek::ReplaceSmall(src, dst, len, level, value);
}
VekResult veksThreshold_LTAbsVal_16s_I(int16_t* srcDst, int len, int16_t level, int16_t value) {
  return vek::ReplaceSmall(srcDst, srcDst, len, level, value);
}
VekResult veksThreshold_LTAbsVal_32s_I(int32_t* srcDst, int len, int32_t level, int32_t value) {
  return vek::ReplaceSmall(srcDst, srcDst, len, level, value);
}
VekResult veksThreshold_LTAbsVal_32f_I(float* srcDst, int len, float level, float value) {
  return vek::ReplaceSmall(srcDst, srcDst, len, level, value);
}
VekResult veksThreshold_LTAbsVal_64f_I(double* srcDst, int len, double level, double value) {
  return vek::ReplaceSmall(srcDst, srcDst, len, level, value);
}

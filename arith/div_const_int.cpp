// Real integers over a constant: each is multiplied by the one float 2^-scaleFactor/val.
#include "arith/int_quotient.h"
#include "arith/mul_int.h"
#include "core/checks.h"
#include "core/fill.h"
#include "veks/div.h"

namespace vek::quotient {
namespace {

using namespace simd;

// x·factor, rounded in the current mode and saturated to the lanes' type.
template <Vector V>
VEK_INLINE V TimesFactor(V x, float factor) {
  if constexpr (std::same_as<V, Ints>) {
    // This is 2^31 - 128, the greatest float below 2^31. INT32_MAX itself would round up to 2^31
    // as a float, which an int32 cannot hold.
    constexpr float kLargestConvertible = 2147483520.0f;
    return RoundToInt32(Clamp(Convert<float>(x) * factor, INT32_MIN, kLargestConvertible));
  } else {
    // Narrower lanes are widened, by recursion, until they are Ints. The product is then rounded
    // once, there, and the packing on the way back only saturates.
    const auto wide = Unpack(x);
    return Pack<Lane<V>>(TimesFactor(wide[0], factor), TimesFactor(wide[1], factor));
  }
}

// Every tie of bytes at which the product lands on the wrong side. A short list repeats its last dividend.
struct TieCorrection {
  uint8_t divisor;  // val·2^scaleFactor.
  uint8_t dividends[3];
  int8_t step;
};
// For example, 91/14 is 6.5, which rounds half to even to 6. The float product gives 7, so the
// step is -1. For 183/122 = 1.5 the product gives 1 where 2 is due, so the step is 1.
constexpr TieCorrection kTieCorrections[] = {{14, {91, 175, 203}, -1},  {26, {169, 169, 169}, -1},
                                             {28, {182, 182, 182}, -1}, {30, {75, 195, 195}, -1},
                                             {60, {150, 150, 150}, -1}, {122, {183, 183, 183}, 1}};

void DivCorrectingTies(const uint8_t* src, float factor, TieCorrection ties, uint8_t* dst, ptrdiff_t len) {
  const auto op = [=](Vec<uint8_t> x) VEK_INLINE_LAMBDA {
    const auto listed = (x == ties.dividends[0]) | (x == ties.dividends[1]) | (x == ties.dividends[2]);
    // The sum wraps modulo 256, so a step of -1 is added as 255: 7 + 255 leaves 6. Lanes not
    // listed add 0.
    return TimesFactor(x, factor) + (AsUnsigned(listed) & static_cast<uint8_t>(ties.step));
  };
  MapEach<0, 1>(dst, len, op, src);
}

// Needs a nonzero val, which DivC ensures: the factor would otherwise be infinite.
template <class T>
void DivCKernel(const T* src, T val, T* dst, ptrdiff_t len, int scaleFactor) {
  if (scaleFactor > kScaleRange<T>.max) return Zero(dst, len);
  if (scaleFactor < kScaleRange<T>.min)
    return MapEach(
        dst, len, [](auto n, auto d) VEK_INLINE_LAMBDA { return SaturatedBySign(n, d); }, src, val);
  if constexpr (std::same_as<T, uint16_t>) {
    // Over 1 only the scaling by 2^-scaleFactor is left, which a product with 1 shares.
    if (val == 1) return MulCSfsKernel_16u(src, val, dst, len, scaleFactor);
  }
  // The power of two and val are both exact as floats, so the factor is rounded only once, by this
  // division.
  const float factor = NormalPowerOfTwo<float>(-scaleFactor) / val;
  if constexpr (std::same_as<T, uint8_t>) {
    // This product is exact, so equality is a sound test. A val of 7 with scaleFactor 1 finds the
    // entry for 14, as its factor is the same float.
    const float divisor = val * NormalPowerOfTwo<float>(scaleFactor);
    for (const TieCorrection& ties : kTieCorrections)
      if (divisor == ties.divisor) return DivCorrectingTies(src, factor, ties, dst, len);
  }
  MapEach<0, 2>(
      dst, len, [=](auto x) VEK_INLINE_LAMBDA { return TimesFactor(x, factor); }, src);
}

template <class T>
VekResult DivC(const T* src, T val, T* dst, int len, int scaleFactor) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  // A zero constant returns before anything is written, so dst keeps its contents.
  if (val == 0) return vekResultZeroDivisor;
  DivCKernel(src, val, dst, len, scaleFactor);
  return vekResultOk;
}

}  // namespace
}  // namespace vek::quotient

VekResult veksDivC_8u_Sfs(const uint8_t* src, uint8_t val, uint8_t* dst, int len, int scaleFactor) {
  return vek::quotient::DivC(src, val, dst, len, scaleFactor);
}
VekResult veksDivC_16u_Sfs(const uint16_t* src, uint16_t val, uint16_t* dst, int len, int scaleFactor) {
  return vek::quotient::DivC(src, val, dst, len, scaleFactor);
}
VekResult veksDivC_16s_Sfs(const int16_t* src, int16_t val, int16_t* dst, int len, int scaleFactor) {
  return vek::quotient::DivC(src, val, dst, len, scaleFactor);
}
VekResult veksDivC_8u_ISfs(uint8_t val, uint8_t* srcDst, int len, int scaleFactor) {
  return vek::quotient::DivC(srcDst, val, srcDst, len, scaleFactor);
}
VekResult veksDivC_16u_ISfs(uint16_t val, uint16_t* srcDst, int len, int scaleFactor) {
  return vek::quotient::DivC(srcDst, val, srcDst, len, scaleFactor);
}
VekResult veksDivC_16s_ISfs(int16_t val, int16_t* srcDst, int len, int scaleFactor) {
  return vek::quotient::DivC(srcDst, val, srcDst, len, scaleFactor);
}

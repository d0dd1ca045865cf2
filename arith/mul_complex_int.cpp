// Scaled products of complex integers. Each part is exact until its one rounding.
#include "arith/int_product.h"
#include "core/checks.h"
#include "veks/mul.h"

namespace vek {
namespace {

using namespace simd;

// The exact products of two vectors, interleaved, in lanes of twice the size and in the order of Unpack.
struct ExactProduct {
  VEK_INLINE auto operator()(Vec<int16_t> a, Vec<int16_t> b) const {
    // Swapping b's parts pairs a.re with b.im and a.im with b.re. Four parts of -2^15 sum to 2^31,
    // which wraps to -2^31, and Unwrapped makes that 2^31 - 1. No true sum is as low as -2^31, so
    // no other value changes.
    const auto re = DifferenceOfProducts(a, b), im = Unwrapped(SumOfProducts(a, SwapParts(b)));
    return std::array{UnpackLow(re, im), UnpackHigh(re, im)};
  }
  VEK_INLINE auto operator()(Vec<int32_t> a, Vec<int32_t> b) const {
    // ProductOfEvenLanes reads the lanes of the real parts, so the swap moves the imaginary parts
    // there.
    const Vec<int32_t> aIm = SwapParts(a), bIm = SwapParts(b);
    // This cannot overflow: the magnitude is at most 2^62 + 2^31·(2^31 - 1) = 2^63 - 2^31.
    const auto re = ProductOfEvenLanes(a, b) - ProductOfEvenLanes(aIm, bIm);
    // Added as unsigned, because 2^62 + 2^62 has to wrap for Unwrapped to recognize it.
    const auto im =
        Unwrapped(AsSigned(AsUnsigned(ProductOfEvenLanes(a, bIm)) + AsUnsigned(ProductOfEvenLanes(aIm, b))));
    return std::array{UnpackLow(re, im), UnpackHigh(re, im)};
  }
};

// factor is an array or a constant.
template <class T, class Operand>
VekResult MulSfs(const T* src, Operand factor, T* dst, int len, int scaleFactor) {
  if (VekResult error = CheckVectors(len, src, factor, dst)) return error;
  // Gives 31 for 16-bit parts and 63 for 32-bit ones. Neither leaves a spare bit in the wider
  // lane, so MulScaled scales down through ScaleDownHalved.
  constexpr int kSumBits = 2 * std::numeric_limits<Part<T>>::digits + 1;
  MulScaled<kSumBits>(dst, len, scaleFactor, ExactProduct{}, src, factor);
  return vekResultOk;
}

}  // namespace
}  // namespace vek

// (1 + 2i)·(3 + 4i) is -5 + 10i; at scale factor 1 the real part, -2.5, rounds to the even -2, and
// the imaginary part is 5.
VekResult veksMul_16sc_Sfs(const Vek16sc* src1, const Vek16sc* src2, Vek16sc* dst, int len, int scaleFactor) {
  return vek::MulSfs(src1, src2, dst, len, scaleFactor);
}
VekResult veksMul_32sc_Sfs(const Vek32sc* src1, const Vek32sc* src2, Vek32sc* dst, int len, int scaleFactor) {
  return vek::MulSfs(src1, src2, dst, len, scaleFactor);
}
VekResult veksMul_16sc_ISfs(const Vek16sc* src, Vek16sc* srcDst, int len, int scaleFactor) {
  return vek::MulSfs(src, srcDst, srcDst, len, scaleFactor);
}
VekResult veksMul_32sc_ISfs(const Vek32sc* src, Vek32sc* srcDst, int len, int scaleFactor) {
  return vek::MulSfs(src, srcDst, srcDst, len, scaleFactor);
}

VekResult veksMulC_16sc_Sfs(const Vek16sc* src, Vek16sc val, Vek16sc* dst, int len, int scaleFactor) {
  return vek::MulSfs(src, val, dst, len, scaleFactor);
}
VekResult veksMulC_32sc_Sfs(const Vek32sc* src, Vek32sc val, Vek32sc* dst, int len, int scaleFactor) {
  return vek::MulSfs(src, val, dst, len, scaleFactor);
}
VekResult veksMulC_16sc_ISfs(Vek16sc val, Vek16sc* srcDst, int len, int scaleFactor) {
  return vek::MulSfs(srcDst, val, srcDst, len, scaleFactor);
}
VekResult veksMulC_32sc_ISfs(Vek32sc val, Vek32sc* srcDst, int len, int scaleFactor) {
  return vek::MulSfs(srcDst, val, srcDst, len, scaleFactor);
}
